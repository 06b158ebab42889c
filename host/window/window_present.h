// The window's presenter: each frame drawn into the window and swapped, unless it would look as
// what the window shows; ctrl-w's pictures and the screenshot are what it shows.
#pragma once

#include <string>

#include "run_loop.h"
#include "shown_frame.h"
#include "window_input.h"

struct GLFWwindow;
class FramePainter;

class WindowPresenter : public Presenter {
 public:
  WindowPresenter(GLFWwindow* window, FramePainter& painter, Framebuffer& framebuffer)
      : window_(window), painter_(painter), framebuffer_(framebuffer) {}

  bool present(const FrameCalls& frame, const View& view, Image* picture,
               std::string& why) override;
  bool gone() const override;

 private:
  GLFWwindow* window_;
  FramePainter& painter_;
  Framebuffer& framebuffer_;
  ShownFrame shown_;
};
