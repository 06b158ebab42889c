// What a key pressed in the window does. The host's keys are the core's key table read by name: a
// letter with ctrl is "ctrl-" and the letter the keyboard layout puts on the key, a function or
// page key its own name ("f1", "pageup"); a key the table does not name is no host key.
#pragma once

#include "keys.h"

struct KeyAction {
  enum class Kind { Nothing, Deliver, CameraHome, CloseWindow };
  Kind kind = Kind::Nothing;
  Key key;  // what Deliver hands to the session
};

// For a press, or with `repeat` a held key's repeat: `key` and `mods` as GLFW gives them
// (GLFW_KEY_*, GLFW_MOD_*), `layoutName` what glfwGetKeyName says the key types in the keyboard's
// layout (nullptr where it says nothing). Printable characters reach the game as typed
// characters, not through here.
KeyAction keyAction(int key, int mods, const char* layoutName, bool repeat);
