/*
 * Paints the scene through the renderer and, when the view asks, the overlay over the renderer's
 * result. Reading and showing the picture pass straight to the renderer.
 */
#include "frame_painter.h"

#include <epoxy/gl.h>

#include "overlay.h"

FramePainter::FramePainter(RendererOptions options)
    : renderer_(options), overlay_(std::make_unique<Overlay>()) {}
FramePainter::~FramePainter() = default;

bool FramePainter::init(std::string& error) {
  return renderer_.init(error);
}

void FramePainter::startLoadingTextures(const std::string& dir) {
  renderer_.startLoadingTextures(dir);
}

bool FramePainter::paint(std::span<const DrawCall> calls, const View& view, int width, int height) {
  if (!renderer_.draw(calls, view, width, height)) return false;
  if (view.overlay) {
    // Binds the renderer's result framebuffer so that the overlay is drawn over the finished
    // scene.
    glBindFramebuffer(GL_FRAMEBUFFER, renderer_.resultFramebuffer());
    overlay_->draw(view, width, height);
  }
  return true;
}

Image FramePainter::read() const {
  return renderer_.read();
}

void FramePainter::showIn(unsigned framebuffer) const {
  renderer_.copyTo(framebuffer);
}
