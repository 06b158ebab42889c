/*
 * Owns up to three framebuffers of one size. drawn_ has depth and stencil, and is multisampled
 * when samples exceed one. resolved_ is single-sampled colour, made only when drawn_ is
 * multisampled. background_ is shaped like drawn_ and made only when asked for. make() builds them
 * and keeps them while the size, samples and background choice stay the same. The other methods
 * move pixels between them with blits, and result() picks resolved_ when it exists, else drawn_.
 */
#include "render_target.h"

#include <epoxy/gl.h>

#include <bit>
#include <cstdint>
#include <cstring>

namespace {

// An RGBA pixel's alpha byte, read as one 32-bit word.
constexpr std::uint32_t kOpaqueAlpha =
    std::endian::native == std::endian::little ? 0xff000000u : 0x000000ffu;

// A samples count of 0 or 1 both pass 0, which GL takes as a plain single-sampled renderbuffer;
// the new renderbuffer is left bound.
GLuint storage(GLenum format, int samples, int width, int height) {
  GLuint buffer = 0;
  glGenRenderbuffers(1, &buffer);
  glBindRenderbuffer(GL_RENDERBUFFER, buffer);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples > 1 ? samples : 0, format, width,
                                   height);
  return buffer;
}

}  // namespace

// Leaves the framebuffer bound and reports whether GL finds it complete; on failure the names
// already made stay in made for releaseFramebuffer to delete.
bool RenderTarget::makeFramebuffer(Framebuffer& made, int samples, int width, int height,
                                   bool depth) {
  glGenFramebuffers(1, &made.fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, made.fbo);
  made.color = storage(GL_RGBA8, samples, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, made.color);
  if (depth) {
    made.depth = storage(GL_DEPTH24_STENCIL8, samples, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              made.depth);
  }
  return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void RenderTarget::releaseFramebuffer(Framebuffer& framebuffer) {
  if (!framebuffer.fbo) return;
  glDeleteFramebuffers(1, &framebuffer.fbo);
  const GLuint buffers[] = {framebuffer.color, framebuffer.depth};
  // The colour name is always deleted, the depth one only when it was made: resolved_ passes a
  // single name.
  glDeleteRenderbuffers(framebuffer.depth ? 2 : 1, buffers);
  // Zeroed, so a later release() skips it and make()'s check of drawn_.fbo sees nothing kept.
  framebuffer = {};
}

bool RenderTarget::make(int width, int height, int samples, bool withBackground) {
  if (drawn_.fbo && width == width_ && height == height_ && samples == samples_ &&
      withBackground == withBackground_)
    return true;
  release();
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
  // Checked after release(), so a rejected size such as width 0 leaves no framebuffers behind.
  if (width <= 0 || height <= 0 || width > maxSize || height > maxSize) return false;
  bool ok = makeFramebuffer(drawn_, samples, width, height, true);
  // Each call comes before its && so it still runs after an earlier failure; release() below then
  // deletes every name that was made.
  if (samples > 1) ok = makeFramebuffer(resolved_, 1, width, height, false) && ok;
  if (withBackground) ok = makeFramebuffer(background_, samples, width, height, true) && ok;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  width_ = width;
  height_ = height;
  samples_ = samples;
  withBackground_ = withBackground;
  if (ok) return true;
  release();
  return false;
}

void RenderTarget::release() {
  releaseFramebuffer(drawn_);
  releaseFramebuffer(resolved_);
  releaseFramebuffer(background_);
  width_ = height_ = samples_ = 0;
}

// Both framebuffers share size and samples, which a blit from a multisampled source requires;
// depth and stencil blits accept only GL_NEAREST.
void RenderTarget::restoreBackground() const {
  glBindFramebuffer(GL_READ_FRAMEBUFFER, background_.fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, drawn_.fbo);
  glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_,
                    GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT, GL_NEAREST);
}

// Without resolved_, drawn_ is single-sampled and already is the result.
void RenderTarget::resolve() const {
  if (!resolved_.fbo) return;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, drawn_.fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolved_.fbo);
  glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

Image RenderTarget::read() const {
  if (!drawn_.fbo) return {};
  glBindFramebuffer(GL_READ_FRAMEBUFFER, result());
  Image image{width_, height_,
              std::vector<std::uint8_t>(std::size_t(width_) * std::size_t(height_) * 4)};
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // GL's rows run from the bottom, pictures' from the top; the alpha the drawing left is made
  // opaque on the way, in the same pass over the pixels.
  const std::size_t rowBytes = std::size_t(width_) * 4;
  const auto opaque = [](std::uint8_t* pixel) {
    std::uint32_t value;
    std::memcpy(&value, pixel, 4);
    // ORs in the alpha byte's bits wherever the byte order puts them, leaving R, G and B as read.
    return value | kOpaqueAlpha;
  };
  // Half the rows, rounded up: for height 3, row 0 swaps with row 2, and row 1 is paired with
  // itself and only made opaque.
  for (int y = 0; y < (height_ + 1) / 2; ++y) {
    std::uint8_t* top = &image.rgba[std::size_t(y) * rowBytes];
    std::uint8_t* bottom = &image.rgba[std::size_t(height_ - 1 - y) * rowBytes];
    for (std::size_t i = 0; i < rowBytes; i += 4) {
      const std::uint32_t up = opaque(top + i), down = opaque(bottom + i);
      std::memcpy(top + i, &down, 4);
      std::memcpy(bottom + i, &up, 4);
    }
  }
  return image;
}

// The blit copies width_ x height_ pixels from the lower-left corner without scaling, so the sizes
// must match.
void RenderTarget::copyTo(unsigned framebuffer) const {
  glBindFramebuffer(GL_READ_FRAMEBUFFER, result());
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
  glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}
