// A frame's picture as the player sees it: the scene drawn by the renderer, then the overlay (the
// HUD, the help panel) drawn over its result when the view asks for it. The offscreen pictures
// and the window paint through it.
#pragma once

#include <memory>
#include <span>
#include <string>

#include "backend.h"
#include "png_image.h"
#include "renderer_gl.h"
#include "view.h"

class Overlay;

class FramePainter {
 public:
  explicit FramePainter(RendererOptions options = {});
  ~FramePainter();
  FramePainter(const FramePainter&) = delete;
  FramePainter& operator=(const FramePainter&) = delete;

  // Builds the renderer in the current context; false with a one-line reason.
  bool init(std::string& error);
  // Starts reading the textures of dir on a thread (see GlRenderer).
  void startLoadingTextures(const std::string& dir);

  // The scene into the renderer's target of width x height, the overlay over it when
  // view.overlay; false when no target of that size can be made.
  bool paint(std::span<const DrawCall> calls, const View& view, int width, int height);
  // The picture painted last, rows from the top, opaque; empty before the first paint().
  Image read() const;
  // The picture painted last into a framebuffer of its size (the window's, 0), left bound.
  void showIn(unsigned framebuffer) const;

  const GlDriver& driver() const { return renderer_.driver(); }

 private:
  // The renderer lets go of its GL objects after the overlay: both need the context.
  GlRenderer renderer_;
  std::unique_ptr<Overlay> overlay_;
};
