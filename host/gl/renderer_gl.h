// The GL renderer: draws a frame's calls, lit and shaded, with the ground, the sky and the
// shadows, into a target of its own in the current GL 3.3 core context, and hands over the
// result: read back, copied into another framebuffer, or drawn over (the overlay). GL headers
// stay in its .cpp files.
#pragma once

#include <memory>
#include <span>
#include <string>

#include "backend.h"
#include "gl_driver.h"
#include "png_image.h"
#include "view.h"

struct RendererOptions {
  // The ground and the sky are kept as the camera last saw them, and each frame starts from a
  // copy of them instead of drawing them again; they are drawn afresh when the camera, the size
  // or the textures change. Off, everything is drawn every frame (the reference it must equal).
  // Kept, a window's frame costs a software rasterizer less than half the CPU it costs drawn
  // afresh, and its rate keeps up with 60 frames a second.
  bool keepBackground = true;
};

class GlRenderer {
 public:
  explicit GlRenderer(RendererOptions options = {});
  ~GlRenderer();
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  // Asks the driver for its quality settings and builds the programs and meshes in the current
  // context; false with a one-line reason.
  bool init(std::string& error);

  // Starts reading the textures of dir on a thread (no GL needed, so before init() too): a first
  // frame whose view.textureDir is dir takes them from there.
  void startLoadingTextures(const std::string& dir);

  // The frame into the renderer's own target of width x height, resolved to a single-sampled
  // result. False when no target of that size can be made (0 x 0 draws nothing, false). The
  // textures come from view.textureDir the first time it is seen.
  bool draw(std::span<const DrawCall> calls, const View& view, int width, int height);
  // The framebuffer that holds the result of the last draw(): what the overlay draws over, what
  // is read and shown. 0 before the first draw.
  unsigned resultFramebuffer() const;
  // The result, rows from the top, opaque; empty before the first draw().
  Image read() const;
  // The result into another framebuffer of the same size (the window's, 0), left bound.
  void copyTo(unsigned framebuffer) const;

  const GlDriver& driver() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
