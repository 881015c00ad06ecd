// The near layers (which draws make them and when they are used again: draw3d_gl): framebuffer
// objects of the drawable's size and kinds that the near models are drawn into, then copied over
// the drawable. Without framebuffer objects, blits and framebuffer objects turned upside down, with
// several samples a pixel or with a stencil (which the frame's clear leaves as it was), there are
// none.
//
// The framebuffer objects are turned upside down as the window is (GL_MESA_framebuffer_flip_y):
// the software rasterizer lays their rows top first like the window's and runs over them the same
// way, so a model drawn into one leaves the very colour and depth it would leave in the window,
// and the copy over the window is one plain copy of the memory. Their colour has an alpha that the
// window's lacks; no blend of the engine reads the alpha under it.
#include "engine/gl_layer.h"

namespace {

constexpr GLenum DepthAttachment = 0x8D00, Bgra = 0x80E1, UnsignedInt8888Rev = 0x8367, Depth16 = 0x81A5,
                 Depth24 = 0x81A6, Depth32 = 0x81A7, SampleBuffers = 0x80A8, FramebufferFlipY = 0x8BBB;

struct TLayerBuffers {
  GLuint Fbo = 0, Colour = 0, Depth = 0;
};

struct TNearLayers {
  bool Failed = false;  // the drawable's buffers cannot be made alike
  TLayerBuffers Layers[2];
  GLint Width = 0, Height = 0;
  uint32_t Made = 0;  // times the buffers were made
};

TNearLayers N;

void Drop() {
  for (TLayerBuffers& l : N.Layers) {
    if (l.Fbo != 0) FramebufferProcs()->Delete(1, &l.Fbo);
    if (l.Colour != 0) glDeleteTextures(1, &l.Colour);
    if (l.Depth != 0) glDeleteTextures(1, &l.Depth);
    l = {};
  }
  N.Width = N.Height = 0;
}

GLuint NewTexture() {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  return texture;
}

// One layer's buffers, laid out as the window's (blue, green, red, alpha in memory; the depth in
// its own format), bound to its framebuffer object; false when it is not complete.
bool Make(TLayerBuffers& Layer, GLint Width, GLint Height, GLenum DepthFormat) {
  Layer.Colour = NewTexture();
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, Width, Height, 0, Bgra, UnsignedInt8888Rev, nullptr);
  Layer.Depth = NewTexture();
  glTexImage2D(GL_TEXTURE_2D, 0, DepthFormat, Width, Height, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  glBindTexture(GL_TEXTURE_2D, 0);
  const TFramebufferProcs& f = *FramebufferProcs();
  f.Gen(1, &Layer.Fbo);
  f.Bind(GlFramebuffer, Layer.Fbo);
  f.Texture2D(GlFramebuffer, GlColourAttachment0, GL_TEXTURE_2D, Layer.Colour, 0);
  f.Texture2D(GlFramebuffer, DepthAttachment, GL_TEXTURE_2D, Layer.Depth, 0);
  f.FlipY(GlFramebuffer, FramebufferFlipY, GL_TRUE);
  const bool complete = f.Check(GlFramebuffer) == GlFramebufferComplete && glGetError() == GL_NO_ERROR;
  f.Bind(GlFramebuffer, 0);
  return complete;
}

// Both layers of the drawable's size and kinds; false when they cannot be made alike.
bool Target(GLint Width, GLint Height) {
  if (N.Layers[0].Fbo != 0 && N.Width == Width && N.Height == Height) return true;
  Drop();
  GLint red = 0, green = 0, blue = 0, depth = 0, stencil = 0, samples = 0;
  glGetIntegerv(GL_RED_BITS, &red);
  glGetIntegerv(GL_GREEN_BITS, &green);
  glGetIntegerv(GL_BLUE_BITS, &blue);
  glGetIntegerv(GL_DEPTH_BITS, &depth);
  glGetIntegerv(GL_STENCIL_BITS, &stencil);
  glGetIntegerv(SampleBuffers, &samples);
  // Eight bits a colour at most come out of the copy unchanged; so does a depth of its own width.
  const GLenum depthFormat = depth == 16 ? Depth16 : depth == 24 ? Depth24 : depth == 32 ? Depth32 : 0;
  if (red > 8 || green > 8 || blue > 8 || samples != 0 || stencil != 0 || depthFormat == 0) return false;
  // Errors left by earlier calls, which Make would take for its own (a few at most).
  for (int i = 0; i < 64 && glGetError() != GL_NO_ERROR; ++i) {
  }
  for (TLayerBuffers& l : N.Layers)
    if (!Make(l, Width, Height, depthFormat)) {
      Drop();
      return false;
    }
  N.Width = Width;
  N.Height = Height;
  ++N.Made;
  return true;
}

// From one framebuffer to another (0: the drawable), every pixel, whatever the scissor.
void Copy(GLuint From, GLuint To) {
  glPushAttrib(GL_SCISSOR_BIT);
  glDisable(GL_SCISSOR_TEST);
  const TFramebufferProcs& f = *FramebufferProcs();
  f.Bind(GlReadFramebuffer, From);
  f.Bind(GlDrawFramebuffer, To);
  f.Blit(0, 0, N.Width, N.Height, 0, 0, N.Width, N.Height, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, GL_NEAREST);
  f.Bind(GlFramebuffer, To);
  glPopAttrib();
}

}  // namespace

bool NearLayersReady(int32_t Width, int32_t Height) {
  if (N.Failed || Width <= 0 || Height <= 0) return false;
  const TFramebufferProcs* f = FramebufferProcs();
  if (f == nullptr || f->FlipY == nullptr || !Target(Width, Height)) {
    N.Failed = true;
    return false;
  }
  return true;
}

uint32_t NearLayersMade() { return N.Made; }

void DrawIntoNearLayer(int Slot, TNearStart Start, const GLfloat (&ClearColour)[4], GLfloat ClearDepth) {
  const GLuint fbo = N.Layers[Slot].Fbo;
  if (Start == TNearStart::SteadyCopied) return Copy(N.Layers[SteadyNearLayer].Fbo, fbo);
  FramebufferProcs()->Bind(GlFramebuffer, fbo);
  if (Start != TNearStart::Cleared) return;
  glPushAttrib(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_SCISSOR_BIT);
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glClearColor(ClearColour[0], ClearColour[1], ClearColour[2], ClearColour[3]);
  glClearDepth(ClearDepth);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glPopAttrib();
}

void DrawIntoDrawable() { FramebufferProcs()->Bind(GlFramebuffer, 0); }

void PutNearLayer(int Slot) { Copy(N.Layers[Slot].Fbo, 0); }

void ReleaseNearLayer() {
  if (FramebufferProcs() != nullptr) Drop();
  N.Failed = false;
}
