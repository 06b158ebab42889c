#include "window_input.h"

#include <GLFW/glfw3.h>

#include <cmath>

#include "camera_control.h"
#include "camera_follow.h"
#include "key_map.h"
#include "shape_pick.h"
#include "typed_character.h"

namespace {

// Two presses of the left button this close in time and place are a double-click.
constexpr double kDoubleClickSeconds = 0.4;
constexpr double kDoubleClickPixels = 4;

WindowInput& inputOf(GLFWwindow* window) {
  return *static_cast<WindowInput*>(glfwGetWindowUserPointer(window));
}

void onKey(GLFWwindow* window, int key, int scancode, int action, int mods) {
  if (action == GLFW_RELEASE) return;
  WindowInput& input = inputOf(window);
  input.lastKey = key;
  input.lastMods = mods;
  const KeyAction what = keyAction(key, mods, glfwGetKeyName(key, scancode), action == GLFW_REPEAT);
  switch (what.kind) {
    case KeyAction::Kind::Nothing:
      break;
    case KeyAction::Kind::Deliver:
      input.keys.push_back(what.key);
      break;
    case KeyAction::Kind::CameraHome:
      if (input.camera) input.camera->home(*input.view);
      break;
    case KeyAction::Kind::CloseWindow:
      glfwSetWindowShouldClose(window, GLFW_TRUE);
      break;
  }
}

// Printable characters as typed: upper case with Shift or Caps Lock, space 32; outside ASCII,
// the US keyboard's character of the key pressed.
void onCharacter(GLFWwindow* window, unsigned codepoint) {
  WindowInput& input = inputOf(window);
  const unsigned character = characterForLayout(codepoint, input.lastKey, input.lastMods);
  input.keys.push_back({HostKey::None, static_cast<int>(character)});
}

unsigned buttonsHeld(GLFWwindow* window) {
  unsigned buttons = 0;
  if (glfwGetMouseButton(window, GLFW_MOUSE_BUTTON_LEFT) == GLFW_PRESS) buttons |= kLeftButton;
  if (glfwGetMouseButton(window, GLFW_MOUSE_BUTTON_RIGHT) == GLFW_PRESS) buttons |= kRightButton;
  if (glfwGetMouseButton(window, GLFW_MOUSE_BUTTON_MIDDLE) == GLFW_PRESS) buttons |= kMiddleButton;
  return buttons;
}

void onCursor(GLFWwindow* window, double x, double y) {
  WindowInput& input = inputOf(window);
  const unsigned buttons = buttonsHeld(window);
  if (input.cursorKnown && buttons)
    dragCamera(*input.view, buttons, x - input.cursorX, y - input.cursorY);
  input.cursorX = x;
  input.cursorY = y;
  input.cursorKnown = true;
}

// A double-click follows the shape under the cursor; on the ground or the sky it stops following.
void followAt(GLFWwindow* window, WindowInput& input, double x, double y) {
  int width = 0, height = 0, framebufferWidth = 0, framebufferHeight = 0;
  glfwGetWindowSize(window, &width, &height);
  glfwGetFramebufferSize(window, &framebufferWidth, &framebufferHeight);
  if (width <= 0 || height <= 0 || !input.frame || !input.camera) return;
  // The cursor is in screen coordinates, the picture in pixels.
  const double scaleX = double(framebufferWidth) / width,
               scaleY = double(framebufferHeight) / height;
  const auto picked =
      pickShape(input.frame->draws, *input.view, framebufferWidth, framebufferHeight,
                static_cast<float>(x * scaleX), static_cast<float>(y * scaleY));
  if (picked)
    input.camera->follow(*input.view, input.frame->draws, *picked);
  else
    input.camera->stop();
}

void onMouseButton(GLFWwindow* window, int button, int action, int) {
  if (button != GLFW_MOUSE_BUTTON_LEFT || action != GLFW_PRESS) return;
  WindowInput& input = inputOf(window);
  double x = 0, y = 0;
  glfwGetCursorPos(window, &x, &y);
  const double now = glfwGetTime();
  const bool twice = input.lastClickTime >= 0 && now - input.lastClickTime <= kDoubleClickSeconds &&
                     std::abs(x - input.lastClickX) <= kDoubleClickPixels &&
                     std::abs(y - input.lastClickY) <= kDoubleClickPixels;
  if (twice) {
    followAt(window, input, x, y);
    // A third press starts a new pair.
    input.lastClickTime = -1;
    return;
  }
  input.lastClickTime = now;
  input.lastClickX = x;
  input.lastClickY = y;
}

void onScroll(GLFWwindow* window, double, double notches) {
  scrollCamera(*inputOf(window).view, notches);
}

void onRefresh(GLFWwindow* window) {
  inputOf(window).framebuffer.damaged = true;
}

void onFramebufferSize(GLFWwindow* window, int width, int height) {
  Framebuffer& framebuffer = inputOf(window).framebuffer;
  framebuffer.width = width;
  framebuffer.height = height;
}

}  // namespace

void listenTo(GLFWwindow* window, WindowInput& input) {
  glfwSetWindowUserPointer(window, &input);
  // Caps Lock reaches the key callback: it gives the case of a letter typed on another layout.
  glfwSetInputMode(window, GLFW_LOCK_KEY_MODS, GLFW_TRUE);
  glfwSetKeyCallback(window, onKey);
  glfwSetCharCallback(window, onCharacter);
  glfwSetCursorPosCallback(window, onCursor);
  glfwSetMouseButtonCallback(window, onMouseButton);
  glfwSetScrollCallback(window, onScroll);
  glfwSetWindowRefreshCallback(window, onRefresh);
  glfwSetFramebufferSizeCallback(window, onFramebufferSize);
  glfwGetFramebufferSize(window, &input.framebuffer.width, &input.framebuffer.height);
}
