// The near layer kept (which draws make it and when it is kept: draw3d_gl): the drawable's colour
// and depth copied into a framebuffer object as they stand, and copied back instead of drawn again.
// Both copies take every pixel as it is (same size, nearest, the depth in its own number of bits),
// so the screen gets exactly the pixels the draws would have given. Without framebuffer objects
// and blits, with several samples a pixel or with a stencil beside a depth other than 24 bits,
// nothing is kept.
//
// The copies go upside down both ways: the window's rows lie top first in the software rasterizer
// and a framebuffer object's bottom first, so a copy the right way up turns every row over pixel by
// pixel; the other way up it is one plain copy of the memory. Put back upside down again, the
// picture stands the right way up. The kept colour has an alpha that the window's lacks: putting
// it back is a plain copy, keeping it goes pixel by pixel (a few milliseconds in software).
#include "engine/gl_layer.h"

namespace {

constexpr GLenum DepthAttachment = 0x8D00, DepthStencilAttachment = 0x821A, Bgra = 0x80E1,
                 UnsignedInt8888Rev = 0x8367, Depth16 = 0x81A5, Depth24 = 0x81A6, Depth32 = 0x81A7,
                 Depth24Stencil8 = 0x88F0, DepthStencil = 0x84F9, UnsignedInt248 = 0x84FA, SampleBuffers = 0x80A8;

struct TNearLayer {
  bool Failed = false;  // the drawable's buffers cannot be kept as they are
  GLuint Fbo = 0, Colour = 0, Depth = 0;
  GLint Width = 0, Height = 0;
  GLbitfield DepthBits = 0;  // what the depth copy takes: the depth, with the stencil beside it
  bool Kept = false;  // the buffers hold a layer
};

TNearLayer N;

void Drop() {
  if (N.Fbo != 0) FramebufferProcs()->Delete(1, &N.Fbo);
  if (N.Colour != 0) glDeleteTextures(1, &N.Colour);
  if (N.Depth != 0) glDeleteTextures(1, &N.Depth);
  N.Fbo = N.Colour = N.Depth = 0;
  N.Width = N.Height = 0;
  N.Kept = false;
}

GLuint NewTexture() {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  return texture;
}

// Buffers of the drawable's size and kinds bound to the framebuffer object; false when they
// cannot be made alike.
bool Target(GLint Width, GLint Height) {
  if (N.Fbo != 0 && N.Width == Width && N.Height == Height) return true;
  Drop();
  GLint red = 0, green = 0, blue = 0, depth = 0, stencil = 0, samples = 0;
  glGetIntegerv(GL_RED_BITS, &red);
  glGetIntegerv(GL_GREEN_BITS, &green);
  glGetIntegerv(GL_BLUE_BITS, &blue);
  glGetIntegerv(GL_DEPTH_BITS, &depth);
  glGetIntegerv(GL_STENCIL_BITS, &stencil);
  glGetIntegerv(SampleBuffers, &samples);
  // Eight bits a colour at most go through the copy and back unchanged; so does a depth of its own
  // width.
  GLenum depthFormat = 0;
  if (stencil == 0) depthFormat = depth == 16 ? Depth16 : depth == 24 ? Depth24 : depth == 32 ? Depth32 : 0;
  else if (depth == 24 && stencil == 8) depthFormat = Depth24Stencil8;
  if (red > 8 || green > 8 || blue > 8 || samples != 0 || depthFormat == 0) {
    N.Failed = true;
    return false;
  }
  // Laid out as the window's pixels are (blue, green, red, alpha in memory): copied as memory.
  N.Colour = NewTexture();
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, Width, Height, 0, Bgra, UnsignedInt8888Rev, nullptr);
  N.Depth = NewTexture();
  const bool packed = depthFormat == Depth24Stencil8;
  glTexImage2D(GL_TEXTURE_2D, 0, depthFormat, Width, Height, 0, packed ? DepthStencil : GL_DEPTH_COMPONENT,
               packed ? UnsignedInt248 : GL_UNSIGNED_INT, nullptr);
  glBindTexture(GL_TEXTURE_2D, 0);
  const TFramebufferProcs& f = *FramebufferProcs();
  f.Gen(1, &N.Fbo);
  f.Bind(GlFramebuffer, N.Fbo);
  f.Texture2D(GlFramebuffer, GlColourAttachment0, GL_TEXTURE_2D, N.Colour, 0);
  f.Texture2D(GlFramebuffer, packed ? DepthStencilAttachment : DepthAttachment, GL_TEXTURE_2D, N.Depth, 0);
  const bool complete = f.Check(GlFramebuffer) == GlFramebufferComplete;
  f.Bind(GlFramebuffer, 0);
  if (!complete) {
    Drop();
    N.Failed = true;
    return false;
  }
  N.DepthBits = GL_DEPTH_BUFFER_BIT | (packed ? GL_STENCIL_BUFFER_BIT : 0);
  N.Width = Width;
  N.Height = Height;
  return true;
}

// The drawable's colour and depth to the kept buffers (Keep) or back, upside down, whatever the
// scissor.
void Copy(bool Keep) {
  glPushAttrib(GL_SCISSOR_BIT);
  glDisable(GL_SCISSOR_TEST);
  const TFramebufferProcs& f = *FramebufferProcs();
  f.Bind(GlReadFramebuffer, Keep ? 0 : N.Fbo);
  f.Bind(GlDrawFramebuffer, Keep ? N.Fbo : 0);
  f.Blit(0, 0, N.Width, N.Height, 0, N.Height, N.Width, 0, GL_COLOR_BUFFER_BIT | N.DepthBits, GL_NEAREST);
  f.Bind(GlFramebuffer, 0);
  glPopAttrib();
}

}  // namespace

bool PutKeptNearLayer(int32_t Width, int32_t Height) {
  if (!N.Kept || Width != N.Width || Height != N.Height) return false;
  Copy(false);
  return true;
}

bool KeepNearLayer(int32_t Width, int32_t Height) {
  N.Kept = false;
  if (N.Failed || Width <= 0 || Height <= 0 || FramebufferProcs() == nullptr || !Target(Width, Height)) return false;
  Copy(true);
  N.Kept = true;
  return true;
}

void ReleaseNearLayer() {
  if (FramebufferProcs() != nullptr) Drop();
  N.Failed = false;
}
