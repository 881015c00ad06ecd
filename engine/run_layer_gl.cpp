// The 2D layer's kept run: a long run of opaque untextured triangles (a schematic sheet's wires,
// boxes and circles) that comes unchanged frame after frame is drawn once into a picture of the
// drawable's size and from then on put on the screen as one quad. Called from draw2d_gl on the
// engine thread. The picture holds each covered pixel in its final colour at full alpha and the rest
// fully transparent, and is laid 1:1 over the drawable with nearest sampling, so the screen gets
// exactly the pixels the triangles would have given. Without framebuffer objects nothing is kept.
#include <SDL.h>

#include "engine/gl_layer.h"
#include "engine/platform.h"

namespace {

struct TRunLayer {
  GLuint Fbo = 0, Texture = 0;
  GLint Width = 0, Height = 0;
  uint64_t Key = 0;          // the run the picture holds; 0: none
  uint64_t SeenLastTime = 0;  // the long run drawn in the last frame
};

TRunLayer L;

template <typename T>
void Find(T& proc, const char* name) {
  proc = reinterpret_cast<T>(SDL_GL_GetProcAddress(name));
}

// A picture of the viewport's size bound to the framebuffer object; false when it cannot be made.
bool Target(GLint width, GLint height) {
  if (L.Fbo != 0 && L.Width == width && L.Height == height) return true;
  ReleaseRunLayer();
  glGenTextures(1, &L.Texture);
  glBindTexture(GL_TEXTURE_2D, L.Texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  const TFramebufferProcs& f = *FramebufferProcs();
  f.Gen(1, &L.Fbo);
  f.Bind(GlFramebuffer, L.Fbo);
  f.Texture2D(GlFramebuffer, GlColourAttachment0, GL_TEXTURE_2D, L.Texture, 0);
  const bool complete = f.Check(GlFramebuffer) == GlFramebufferComplete;
  f.Bind(GlFramebuffer, 0);
  if (!complete) {
    ReleaseRunLayer();
    return false;
  }
  L.Width = width;
  L.Height = height;
  return true;
}

// The picture over the whole 2D screen: its bottom row (the framebuffer's first) at the bottom.
void DrawPicture(bool covering) {
  ClearDrawableIfPending();
  const GLfloat w = static_cast<GLfloat>(ScreenWidth()), h = static_cast<GLfloat>(ScreenHeight());
  const GLfloat corners[] = {0, 0, 0, 1, w, 0, 1, 1, w, h, 1, 0, 0, 0, 0, 1, w, h, 1, 0, 0, h, 0, 0};
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, L.Texture);
  // The batch's arrays and the blending stay as the 2D layer set them.
  glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
  glPushAttrib(GL_COLOR_BUFFER_BIT | GL_ENABLE_BIT | GL_CURRENT_BIT);
  glColor4ub(255, 255, 255, 255);
  // Its pixels are either fully opaque or fully clear: a test on alpha lays it as blending would;
  // covering, all are opaque.
  glDisable(GL_BLEND);
  if (!covering) {
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.5f);
  }
  glDisableClientState(GL_COLOR_ARRAY);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glVertexPointer(2, GL_FLOAT, 4 * sizeof(GLfloat), corners);
  glTexCoordPointer(2, GL_FLOAT, 4 * sizeof(GLfloat), corners + 2);
  glDrawArrays(GL_TRIANGLES, 0, 6);
  glPopAttrib();
  glPopClientAttrib();
}

}  // namespace

bool DrawKeptRun(uint64_t key, void (*drawRun)(), bool covering) {
  GLint viewport[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, viewport);
  const TFramebufferProcs* f = FramebufferProcs();
  if (key == 0 || viewport[0] != 0 || viewport[1] != 0 || f == nullptr) return false;
  if (key != L.Key || L.Width != viewport[2] || L.Height != viewport[3]) {
    // A run is kept only once it comes a second time: a run that changes every frame is drawn
    // straight and costs nothing more.
    const bool again = key == L.SeenLastTime;
    L.SeenLastTime = key;
    if (!again || !Target(viewport[2], viewport[3])) return false;
    GLfloat clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    f->Bind(GlFramebuffer, L.Fbo);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    drawRun();
    f->Bind(GlFramebuffer, 0);
    L.Key = key;
  }
  L.SeenLastTime = key;
  DrawPicture(covering);
  return true;
}

void ForgetKeptRun() { L.Key = L.SeenLastTime = 0; }

void ReleaseRunLayer() {
  if (L.Fbo != 0) FramebufferProcs()->Delete(1, &L.Fbo);
  if (L.Texture != 0) glDeleteTextures(1, &L.Texture);
  L.Fbo = L.Texture = 0;
  L.Width = L.Height = 0;
  L.Key = L.SeenLastTime = 0;
}

const TFramebufferProcs* FramebufferProcs() {
  static TFramebufferProcs procs;
  static bool looked = false;
  if (!looked && SDL_GL_GetCurrentContext() != nullptr) {
    looked = true;
    if (SDL_GL_ExtensionSupported("GL_ARB_framebuffer_object")) {
      Find(procs.Gen, "glGenFramebuffers");
      Find(procs.Bind, "glBindFramebuffer");
      Find(procs.Texture2D, "glFramebufferTexture2D");
      Find(procs.Check, "glCheckFramebufferStatus");
      Find(procs.Delete, "glDeleteFramebuffers");
      Find(procs.Blit, "glBlitFramebuffer");
    }
    // Optional: framebuffer objects turned upside down as the window is (the enum of the extension
    // through the core entry point; the extension's own is for OpenGL ES).
    if (SDL_GL_ExtensionSupported("GL_MESA_framebuffer_flip_y")) Find(procs.FlipY, "glFramebufferParameteri");
  }
  const bool all = procs.Gen && procs.Bind && procs.Texture2D && procs.Check && procs.Delete && procs.Blit;
  return all ? &procs : nullptr;
}
