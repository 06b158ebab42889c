// The GL renderer without a window: EGL on the surfaceless platform.
#pragma once

#include <memory>
#include <string>

#include "picture.h"
#include "view.h"

// The renderer offscreen. It follows the view it is given (camera, switches, size). nullptr with a
// one-line reason where no GL context can be made.
std::unique_ptr<PictureBackend> makeOffscreenBackend(const View& view, std::string& error);

// A GL 3.3 core context on the surfaceless platform of its own, for drawing with the renderer
// directly (the renderer's tests and benchmarks).
class OffscreenContext {
 public:
  // nullptr with a one-line reason where no context can be made.
  static std::unique_ptr<OffscreenContext> make(std::string& error);
  ~OffscreenContext();
  OffscreenContext(const OffscreenContext&) = delete;
  OffscreenContext& operator=(const OffscreenContext&) = delete;
  // Current on the calling thread; false when EGL refuses.
  bool makeCurrent();

 private:
  OffscreenContext(void* display, void* context) : display_(display), context_(context) {}
  void* display_;
  void* context_;
};
