// Play in a window: the window's life (opened, its events passed on between frames, closed, or
// lost with its display or to another program), GLFW for the window, the frame painter for the
// pictures, frames paced by the clock.
#include <epoxy/gl.h>
// GLFW after epoxy, which brings the GL declarations.
#include <GLFW/glfw3.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "camera_follow.h"
#include "frame_pacing.h"
#include "frame_painter.h"
#include "lost_display.h"
#include "message.h"
#include "run_loop.h"
#include "session.h"
#include "window.h"
#include "window_input.h"
#include "window_present.h"

namespace {

constexpr const char* kTitle = "cannoncar";
constexpr const char* kHowToRunHeadless = "run with --headless to play without a window";

std::string glfwFault;

void onGlfwError(int, const char* description) {
  glfwFault = description ? description : "";
}

bool hasDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

ExitStatus noDisplay(const std::string& why) {
  say("no display found (" + why + "); " + kHowToRunHeadless);
  return ExitStatus::Refused;
}

GLFWwindow* openWindow(int width, int height) {
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
  glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
  glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
  glfwWindowHint(GLFW_RESIZABLE, GLFW_TRUE);
  // The renderer draws into its own target, with its own sampling (four samples on hardware GL,
  // one on a software rasterizer, as offscreen), and copies the picture into the window.
  glfwWindowHint(GLFW_DEPTH_BITS, 0);
  glfwWindowHint(GLFW_STENCIL_BITS, 0);
  glfwWindowHint(GLFW_SAMPLES, 0);
  // EGL first: Mesa's GLX reads a window's size without checking the answer, and a window another
  // program destroyed gives its rasterizer's threads a size they crash on; its EGL takes a refused
  // size as no pixels. A system without EGL for X11 makes the window with GLX.
  glfwWindowHint(GLFW_CONTEXT_CREATION_API, GLFW_EGL_CONTEXT_API);
  GLFWwindow* window = glfwCreateWindow(width, height, kTitle, nullptr, nullptr);
  if (!window) {
    glfwWindowHint(GLFW_CONTEXT_CREATION_API, GLFW_NATIVE_CONTEXT_API);
    window = glfwCreateWindow(width, height, kTitle, nullptr, nullptr);
  }
  if (window)
    glfwSetWindowSizeLimits(window, kSmallestSide, kSmallestSide, kLargestSide, kLargestSide);
  return window;
}

bool windowGone() {
  return displayLost() || windowDestroyed();
}

// The steady clock, waited on by waiting for the window's events: the camera follows the mouse
// meanwhile, and a close ends the wait.
class WindowClock : public Clock {
 public:
  explicit WindowClock(GLFWwindow* window) : window_(window) {}
  TimePoint now() override { return std::chrono::steady_clock::now(); }
  void waitUntil(TimePoint deadline) override {
    for (;;) {
      const auto left = deadline - now();
      if (left <= left.zero() || glfwWindowShouldClose(window_) || windowGone()) return;
      glfwWaitEventsTimeout(std::chrono::duration<double>(left).count());
    }
  }

 private:
  GLFWwindow* window_;
};

// The keys typed in the window, each frame when its time comes; the camera following a shape.
class WindowDriver : public Driver {
 public:
  WindowDriver(GLFWwindow* window, WindowInput& input)
      : window_(window), input_(input), clock_(window) {}
  ~WindowDriver() override {
    input_.frame = nullptr;
    input_.camera = nullptr;
  }

  void started(Session& session, const FrameCalls& frame) override {
    // Vsync where the driver gives it paces the default rate; the clock paces every rate.
    const std::optional<double> chosen = session.options().fps;
    pacing_.emplace(clock_, chosen ? 0 : session.fps());
    camera_.emplace(session.view());
    input_.frame = &frame;
    input_.camera = &*camera_;
    setSwapInterval(pacing_->swapInterval(session.fps()));
  }

  std::vector<Key> keys(Session& session) override {
    if (framesRun_ > 0) {
      session.setMeasuredFps(meter_.frameShown(clock_.now()));
      // PageUp and PageDown change the rate between frames: each frame is paced by the rate now.
      setSwapInterval(pacing_->swapInterval(session.fps()));
      pacing_->awaitNext(session.fps());
    }
    glfwPollEvents();
    std::vector<Key> keys;
    keys.swap(input_.keys);
    // Another program destroying the window, or a lost display, closes the game as the window's
    // close button does.
    if (glfwWindowShouldClose(window_) || windowGone()) keys.push_back({HostKey::Close, 0});
    return keys;
  }

  void ran(Session& session, const FrameCalls& frame) override {
    ++framesRun_;
    camera_->track(session.view(), frame.draws);
  }

  bool playsOnWithoutOutputs() const override { return true; }

 private:
  void setSwapInterval(int interval) {
    if (interval != swapInterval_) glfwSwapInterval(swapInterval_ = interval);
  }

  GLFWwindow* window_;
  WindowInput& input_;
  WindowClock clock_;
  std::optional<FramePacing> pacing_;
  FrameRateMeter meter_;
  std::optional<CameraFollow> camera_;
  long framesRun_ = 0;
  int swapInterval_ = -1;
};

// Past the loss of the display or the window the GL driver works on with whatever its failed
// requests left behind, and tearing it down has been seen to crash its threads: the painter, the
// window and GLFW are left as they are, for the end of the process to take.
ExitStatus endWithoutWindow(const Session& session, std::unique_ptr<FramePainter> painter) {
  static std::unique_ptr<FramePainter> abandoned;
  abandoned = std::move(painter);
  const std::string what = displayLost() ? "lost the display " + displayName()
                                         : "lost the window: another program destroyed it";
  const bool screenshot = !session.options().screenshotFile.empty();
  say(what + "; the game ended as if its window had closed" +
      (screenshot ? ", without a screenshot" : ""));
  return ExitStatus::Failed;
}

}  // namespace

ExitStatus runWindow(Session& session) {
  if (!hasDisplay()) return noDisplay("neither DISPLAY nor WAYLAND_DISPLAY is set");
  glfwSetErrorCallback(onGlfwError);
  if (!glfwInit()) return noDisplay(glfwFault);
  watchForLostDisplay();
  const View& view = session.view();
  GLFWwindow* window = openWindow(view.width, view.height);
  if (!window) {
    glfwTerminate();
    return noDisplay("cannot open a window: " + glfwFault);
  }
  watchWindow(window);
  glfwMakeContextCurrent(window);

  ExitStatus status = ExitStatus::Ok;
  {
    auto painter = std::make_unique<FramePainter>();
    std::string error;
    if (!painter->init(error)) {
      glfwDestroyWindow(window);
      glfwTerminate();
      return noDisplay("cannot draw in a window: " + error);
    }
    // In a window the overlay is always there, the HUD shown until F2 hides it.
    session.view().overlay = true;
    session.view().hud = true;
    WindowInput input;
    input.view = &session.view();
    listenTo(window, input);
    {
      WindowDriver driver(window, input);
      WindowPresenter presenter(window, *painter, input.framebuffer);
      status = runFrames(session, driver, &presenter, session.options().frames);
    }
    if (windowGone()) return endWithoutWindow(session, std::move(painter));
  }  // the painter lets go of its GL objects while the context still exists
  glfwDestroyWindow(window);
  glfwTerminate();
  return status;
}
