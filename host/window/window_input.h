// The window's events, gathered between two frames: keys for the session, the mouse camera, a
// double-click's shape to follow, the framebuffer's size and whether it needs drawing again.
#pragma once

#include <vector>

#include "frame_calls.h"
#include "keys.h"
#include "view.h"

struct GLFWwindow;
class CameraFollow;

// The framebuffer as the window's events last told it: asked for every frame, its size would
// cost a round trip to the X server.
struct Framebuffer {
  int width = 0, height = 0;
  bool damaged = false;  // uncovered or resized: its contents need drawing again
};

struct WindowInput {
  View* view = nullptr;
  std::vector<Key> keys;  // for the next frame
  Framebuffer framebuffer;
  // The frame on screen, for what a double-click points at, and the camera that follows it; null
  // outside the run's frames.
  const FrameCalls* frame = nullptr;
  CameraFollow* camera = nullptr;

  // The pointer's place, and what the last key press and click were.
  double cursorX = 0, cursorY = 0;
  bool cursorKnown = false;
  int lastKey = -1, lastMods = 0;  // the character that follows was typed with them
  double lastClickTime = -1, lastClickX = 0, lastClickY = 0;
};

// From now on the window's events go to `input`, which must outlive them.
void listenTo(GLFWwindow* window, WindowInput& input);
