/*
 * Holds the key help as three titled groups: the game's keys, the host's keys and the mouse.
 * keyHelp hands them out as spans over static arrays, so every reader walks the same rows in the
 * same order.
 */
#include "help_table.h"

#include <array>
#include <string>

#include "options.h"
#include "options_table.h"

namespace {

// Every row here is made of string literals and the array is constexpr at namespace scope, so
// spans over it stay valid for the whole program.
constexpr std::array kGameKeys = {
    KeyHelp{"w / s", "speed up / slow down"},
    KeyHelp{"a / d", "steer left / right"},
    KeyHelp{"z", "stop and straighten"},
    KeyHelp{"space", "fire a missile"},
    KeyHelp{"j / l", "turn the cannon left / right"},
    KeyHelp{"i / k", "raise / lower the cannon"},
    KeyHelp{"f", "toggle fast step mode"},
    KeyHelp{"r", "reset the simulation"},
    KeyHelp{"g / h", "increase / decrease AutoEnableDepth (no effect on this engine)"},
};

constexpr std::array kMouse = {
    KeyHelp{"left drag", "turn the camera"},
    KeyHelp{"right drag", "move the camera across the ground"},
    KeyHelp{"middle drag", "move the camera up and down"},
    KeyHelp{"wheel", "move the camera forward and back"},
    KeyHelp{"double-click", "follow a shape from behind; on the ground, stop following"},
};

}  // namespace

// The statics are built on the first call and live until exit, so the returned span, and the views
// into rateKeys, never dangle.
std::span<const KeyGroup> keyHelp() {
  // The rate the keys keep to comes from the constants the session keeps it with.
  static const std::string rateKeys = "double / halve the frame rate (" + numberText(kSlowestFps) +
                                      " to " + numberText(kFastestFps) + ")";
  // Not constexpr, unlike the other two groups: one row's text is the rate string built at run
  // time.
  static const std::array hostKeys = {
      KeyHelp{"ctrl-p", "pause on / off"},
      KeyHelp{"ctrl-o", "one step while paused"},
      KeyHelp{"ctrl-t", "textures on / off"},
      KeyHelp{"ctrl-s", "shadows on / off"},
      KeyHelp{"ctrl-v", "print the viewpoint"},
      KeyHelp{"ctrl-w", "write frames as PNG on / off"},
      KeyHelp{"ctrl-m", "film on / off (a new .mp4 each time)"},
      KeyHelp{"ctrl-x, Esc", "quit"},
      KeyHelp{"F1", "help on / off"},
      KeyHelp{"F2", "score and status line on / off"},
      KeyHelp{"PageUp / PageDown", rateKeys},
      KeyHelp{"Home", "camera back to the start; stop following"},
  };
  static const std::array groups = {
      KeyGroup{"Game keys", kGameKeys},
      KeyGroup{"Host keys", hostKeys},
      KeyGroup{"Mouse", kMouse},
  };
  return groups;
}
