#include "window_present.h"

#include <GLFW/glfw3.h>

#include <algorithm>

#include "frame_painter.h"
#include "lost_display.h"

namespace {

// A window stretched past what the renderer draws (by a window manager or a tool that ignores the
// window's limits) is asked back within them, and this frame is not shown: drawn and sent to the
// X server at that size, it aborts inside the X client library.
bool tooLarge(GLFWwindow* window, int width, int height) {
  if (width <= kLargestSide && height <= kLargestSide) return false;
  int windowWidth = 0, windowHeight = 0;
  glfwGetWindowSize(window, &windowWidth, &windowHeight);
  glfwSetWindowSize(window, std::min(windowWidth, kLargestSide),
                    std::min(windowHeight, kLargestSide));
  return true;
}

// The frame painted, or why not.
bool paintedOrWhy(bool painted, int width, int height, std::string& why) {
  if (!painted)
    why = "cannot draw a picture of " + std::to_string(width) + "x" + std::to_string(height);
  return painted;
}

}  // namespace

bool WindowPresenter::present(const FrameCalls& frame, const View& view, Image* picture,
                              std::string& why) {
  if (gone()) return true;
  const int width = framebuffer_.width, height = framebuffer_.height;
  const bool shown = width > 0 && height > 0 && !tooLarge(window_, width, height);
  if (shown && (picture || framebuffer_.damaged || !shown_.matches(frame, view, width, height))) {
    const bool painted = painter_.paint(frame.draws, view, width, height);
    if (painted) painter_.showIn(0);
    glfwSwapBuffers(window_);
    shown_.remember(frame, view, width, height);
    framebuffer_.damaged = false;
    if (!picture) return true;
    // ctrl-w's picture and the screenshot are the picture shown, overlay and all.
    if (!paintedOrWhy(painted, width, height, why)) return false;
    *picture = painter_.read();
    return true;
  }
  if (!picture) return true;
  // Minimised, or stretched past the largest side: the picture at the view's size.
  if (!paintedOrWhy(painter_.paint(frame.draws, view, view.width, view.height), view.width,
                    view.height, why))
    return false;
  *picture = painter_.read();
  return true;
}

bool WindowPresenter::gone() const {
  return displayLost() || windowDestroyed();
}
