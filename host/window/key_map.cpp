#include "key_map.h"

#include <GLFW/glfw3.h>

#include <optional>
#include <string>
#include <utility>

namespace {

// Keys that type a control character rather than a printable one: the game gets its code.
constexpr std::pair<int, int> kControlCharacters[] = {{GLFW_KEY_ENTER, 13},
                                                      {GLFW_KEY_KP_ENTER, 13},
                                                      {GLFW_KEY_TAB, 9},
                                                      {GLFW_KEY_BACKSPACE, 8},
                                                      {GLFW_KEY_DELETE, 127}};

// The name a key has without ctrl in the key table's words: f1 to f25, pageup, pagedown.
std::string ownName(int key) {
  if (key >= GLFW_KEY_F1 && key <= GLFW_KEY_F25) return "f" + std::to_string(key - GLFW_KEY_F1 + 1);
  if (key == GLFW_KEY_PAGE_UP) return "pageup";
  if (key == GLFW_KEY_PAGE_DOWN) return "pagedown";
  return {};
}

// The letter the keyboard's layout puts on the key where GLFW knows it, else the key's US letter;
// 0 for a key without one.
char letterOn(int key, const char* layoutName) {
  if (layoutName && layoutName[0] && !layoutName[1]) return layoutName[0];
  if (key >= GLFW_KEY_A && key <= GLFW_KEY_Z) return static_cast<char>('a' + (key - GLFW_KEY_A));
  return 0;
}

KeyAction deliver(Key key) {
  return {KeyAction::Kind::Deliver, key};
}

}  // namespace

KeyAction keyAction(int key, int mods, const char* layoutName, bool repeat) {
  if (key == GLFW_KEY_HOME) return {KeyAction::Kind::CameraHome, {}};
  if (key == GLFW_KEY_ESCAPE)
    return repeat ? KeyAction{} : KeyAction{KeyAction::Kind::CloseWindow, {}};
  if (const auto host = hostKeyFromName(ownName(key))) {
    // A held key does not repeat: one press, one toggle or one step of speed.
    return repeat ? KeyAction{} : deliver({*host, 0});
  }
  if (mods & GLFW_MOD_CONTROL) {
    const char letter = letterOn(key, layoutName);
    const auto host = letter ? hostKeyFromName(std::string("ctrl-") + letter) : std::nullopt;
    // Held, only ctrl-o goes on repeating: it steps a paused game frame by frame.
    if (host && (!repeat || *host == HostKey::Step)) return deliver({*host, 0});
    return {};
  }
  for (const auto& [glfwKey, code] : kControlCharacters) {
    if (key == glfwKey) return deliver({HostKey::None, code});
  }
  return {};
}
