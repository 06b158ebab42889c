// The renderer's own framebuffers: the one a frame is drawn into (with the driver's samples,
// depth and stencil), its single-sampled result, and the kept background of the same kind as
// the drawn one.
#pragma once

#include "png_image.h"

class RenderTarget {
 public:
  // Makes the framebuffers for width x height, or keeps them when they have that size already;
  // false when the GL cannot make them (none are left then).
  bool make(int width, int height, int samples, bool withBackground);
  // Lets go of the framebuffers; the context they were made in must be current.
  void release();

  int width() const { return width_; }
  int height() const { return height_; }
  unsigned drawn() const { return drawn_.fbo; }
  unsigned background() const { return background_.fbo; }
  // The single-sampled picture: the drawn framebuffer itself when it has one sample.
  unsigned result() const { return resolved_.fbo ? resolved_.fbo : drawn_.fbo; }

  // The kept background's colour, depth and stencil into the drawn framebuffer: between two
  // framebuffers of one kind, a copy of memory.
  void restoreBackground() const;
  // The drawn framebuffer's samples into the result, where they differ.
  void resolve() const;
  // The result's pixels, rows from the top, opaque.
  Image read() const;
  // The result into another framebuffer of the same size, which is left bound.
  void copyTo(unsigned framebuffer) const;

 private:
  struct Framebuffer {
    unsigned fbo = 0, color = 0, depth = 0;
  };
  static bool makeFramebuffer(Framebuffer& made, int samples, int width, int height, bool depth);
  static void releaseFramebuffer(Framebuffer& framebuffer);

  Framebuffer drawn_, resolved_, background_;
  int width_ = 0, height_ = 0, samples_ = 0;
  bool withBackground_ = false;
};
