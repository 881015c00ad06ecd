// The OpenGL 2.1 fixed-function layer of the real library, shared by its drawing modules.
#pragma once

#include <GL/gl.h>

#include <cstdint>

#include "engine/fonts.h"

// Once after the context is made: the state every frame starts from.
void InitGlState();
void BeginFrameGl(int32_t drawableWidth, int32_t drawableHeight);
void EndFrameGl();
// The frame's clear is laid when the first draw into the drawable comes (BeginFrameGl leaves it
// waiting): every draw into it calls this first.
void ClearDrawableIfPending();
// The last frame, where its showing was put off to the next (window_sdl), is shown now. Called
// before the next frame draws into the drawable or reads from it, and before it draws its near
// layers (the swap waits for everything sent, and would wait for them too).
void ShowPendingFrame();
// The frame's background (a sky round the eye, first drawn), held back to be shaded only where
// nothing covers it, is laid now: before anything 2D.
void LayBackground();
// Before the context goes: forget every name it gave.
void ReleaseGlResources();

// The GL texture of a handle, uploaded on first use; 0 for none. Repeat: tile (models) or clamp
// to the edge (2D pictures). A tiled picture is read through its mipmaps, or from its full-size
// level alone (FullSizeOnly: where the draw takes less than a texel a pixel, the same pixels).
GLuint TextureForDraw(uint32_t handle, bool repeat, bool FullSizeOnly = false);
// Every pixel of the handle's picture is fully opaque (known once it is uploaded).
bool GpuTextureOpaque(uint32_t handle);
// The share of the handle's picture at alpha 254 or 255 (0 before the upload).
float GpuTextureCovering(uint32_t handle);
// The size of the handle's picture on the GPU (0 x 0 before the upload).
void GpuTextureSize(uint32_t handle, int32_t& width, int32_t& height);

// A glyph of a font size placed in the size's atlas; nullptr when it has no picture (a blank).
const TGlyph* AtlasGlyph(uint32_t font, TFontSize& size, char32_t codePoint);
GLuint AtlasPage(const TFontSize& size, int32_t page);

// A whole line of text at a size as one picture in the text atlas: its box from the first pen
// position (whole pixels) and the baseline (Top: downwards). Made the second time the line is
// drawn; nullptr while it is not (the first time, or its glyphs' pixels meet): draw it glyph by glyph.
struct TTextPicture {
  GLuint Page = 0;
  int32_t Left = 0, Top = 0, Width = 0, Height = 0;
  float U0 = 0, V0 = 0, U1 = 0, V1 = 0;
};
const TTextPicture* TextPicture(uint32_t font, TFontSize& size, const char* text);

// The 2D layer flushes its batch before any 3D call changes the state under it.
void Flush2D();
// Between Begin2D and End2D: a 3D draw there goes out at once, in its place among the 2D ones.
bool Inside2D();

// The framebuffer-object entry points (GL_ARB_framebuffer_object), looked up once the context is
// made; nullptr when the context has not all of them.
struct TFramebufferProcs {
  void (*Gen)(GLsizei, GLuint*) = nullptr;
  void (*Bind)(GLenum, GLuint) = nullptr;
  void (*Texture2D)(GLenum, GLenum, GLenum, GLuint, GLint) = nullptr;
  GLenum (*Check)(GLenum) = nullptr;
  void (*Delete)(GLsizei, const GLuint*) = nullptr;
  void (*Blit)(GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLbitfield, GLenum) = nullptr;
  void (*FlipY)(GLenum, GLenum, GLint) = nullptr;  // glFramebufferParameteri with the flip's enum; may be missing
};
constexpr GLenum GlFramebuffer = 0x8D40, GlReadFramebuffer = 0x8CA8, GlDrawFramebuffer = 0x8CA9,
                 GlColourAttachment0 = 0x8CE0, GlFramebufferComplete = 0x8CD5, GlDrawFramebufferBinding = 0x8CA6;
const TFramebufferProcs* FramebufferProcs();

// A long opaque untextured run of the 2D layer, identified by Key, drawn through its kept picture:
// made with DrawRun when the run comes a second frame in a row, laid as one quad after. Covering:
// the run covers every pixel (it starts with an opaque picture over the screen), so the kept
// picture replaces what is under it. False: not kept, draw it straight.
bool DrawKeptRun(uint64_t Key, void (*DrawRun)(), bool Covering);
// A texture went: a kept picture made with its name is not used again.
void ForgetKeptRun();
void ReleaseRunLayer();

// The near layer: the colour and depth the near models drawn first leave over the cleared frame,
// drawn into one of two framebuffer objects of the drawable's size and kinds (the steady one: the
// first models that stay alike; the whole one: all of them as last drawn) and copied over the
// drawable from there, so that a layer that comes again is copied instead of drawn.
constexpr int SteadyNearLayer = 0, WholeNearLayer = 1;
// What a layer is drawn over: what it holds, the frame's clear, or a copy of the steady layer.
enum class TNearStart { AsItHolds, Cleared, SteadyCopied };
// Near layers of the drawable's size can be drawn into (made on first use).
bool NearLayersReady(int32_t Width, int32_t Height);
// How many times the layers' buffers were made: what they held before is gone with each.
uint32_t NearLayersMade();
// The draws from now on go into layer Slot, which starts as Start (ClearColour and ClearDepth
// for Cleared).
void DrawIntoNearLayer(int Slot, TNearStart Start, const GLfloat (&ClearColour)[4], GLfloat ClearDepth);
// The draws from now on go to the drawable again.
void DrawIntoDrawable();
// Layer Slot copied over the whole drawable, colour and depth.
void PutNearLayer(int Slot);
void ReleaseNearLayer();
