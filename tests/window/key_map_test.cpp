// Keys pressed in the window: the host's keys as the core's key table names them, on any layout,
// held keys that repeat only where repeating means something, and the control characters.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <string>

#include "key_map.h"

namespace {

using Kind = KeyAction::Kind;

std::string described(const KeyAction& action) {
  switch (action.kind) {
    case Kind::Nothing:
      return "nothing";
    case Kind::CameraHome:
      return "home";
    case Kind::CloseWindow:
      return "close";
    case Kind::Deliver:
      if (action.key.host != HostKey::None) return std::string(hostKeyName(action.key.host));
      return "code " + std::to_string(action.key.code);
  }
  return "?";
}

TEST(KeyMap, EachPressMeansWhatTheKeyTableSays) {
  struct Case {
    const char* what;
    int key, mods;
    const char* layoutName;
    bool repeat;
    const char* means;
  };
  const Case cases[] = {
      {"ctrl-p", GLFW_KEY_P, GLFW_MOD_CONTROL, "p", false, "ctrl-p"},
      {"ctrl-x", GLFW_KEY_X, GLFW_MOD_CONTROL, "x", false, "ctrl-x"},
      {"ctrl with Shift too", GLFW_KEY_T, GLFW_MOD_CONTROL | GLFW_MOD_SHIFT, "t", false, "ctrl-t"},
      // On Dvorak the US r key types p: the host key goes by the layout's letter.
      {"ctrl-p on Dvorak", GLFW_KEY_R, GLFW_MOD_CONTROL, "p", false, "ctrl-p"},
      {"ctrl and the US p key on Dvorak", GLFW_KEY_P, GLFW_MOD_CONTROL, "l", false, "nothing"},
      // Where GLFW knows no single letter (a Cyrillic layout), the key's US letter.
      {"ctrl-w on a layout without Latin", GLFW_KEY_W, GLFW_MOD_CONTROL, nullptr, false, "ctrl-w"},
      {"ctrl-w named in UTF-8", GLFW_KEY_W, GLFW_MOD_CONTROL, "\xd1\x86", false, "ctrl-w"},
      {"ctrl and a letter the table lacks", GLFW_KEY_A, GLFW_MOD_CONTROL, "a", false, "nothing"},
      {"ctrl and a key without a letter", GLFW_KEY_ENTER, GLFW_MOD_CONTROL, nullptr, false,
       "nothing"},
      {"F1", GLFW_KEY_F1, 0, nullptr, false, "f1"},
      {"F2", GLFW_KEY_F2, 0, nullptr, false, "f2"},
      {"F2 with ctrl", GLFW_KEY_F2, GLFW_MOD_CONTROL, nullptr, false, "f2"},
      {"F3, which the table lacks", GLFW_KEY_F3, 0, nullptr, false, "nothing"},
      {"PageUp", GLFW_KEY_PAGE_UP, 0, nullptr, false, "pageup"},
      {"PageDown", GLFW_KEY_PAGE_DOWN, 0, nullptr, false, "pagedown"},
      // A held key steps a paused game frame by frame with ctrl-o, and toggles nothing else.
      {"ctrl-o held", GLFW_KEY_O, GLFW_MOD_CONTROL, "o", true, "ctrl-o"},
      {"ctrl-p held", GLFW_KEY_P, GLFW_MOD_CONTROL, "p", true, "nothing"},
      {"F1 held", GLFW_KEY_F1, 0, nullptr, true, "nothing"},
      {"PageUp held", GLFW_KEY_PAGE_UP, 0, nullptr, true, "nothing"},
      {"Enter", GLFW_KEY_ENTER, 0, nullptr, false, "code 13"},
      {"keypad Enter held", GLFW_KEY_KP_ENTER, 0, nullptr, true, "code 13"},
      {"Tab", GLFW_KEY_TAB, 0, nullptr, false, "code 9"},
      {"Backspace", GLFW_KEY_BACKSPACE, 0, nullptr, false, "code 8"},
      {"Delete", GLFW_KEY_DELETE, 0, nullptr, false, "code 127"},
      // Printable keys come as the characters they type.
      {"w", GLFW_KEY_W, 0, "w", false, "nothing"},
      {"space", GLFW_KEY_SPACE, 0, nullptr, false, "nothing"},
      {"Home", GLFW_KEY_HOME, 0, nullptr, false, "home"},
      {"Home held", GLFW_KEY_HOME, 0, nullptr, true, "home"},
      {"Esc", GLFW_KEY_ESCAPE, 0, nullptr, false, "close"},
      {"Esc held", GLFW_KEY_ESCAPE, 0, nullptr, true, "nothing"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(described(keyAction(c.key, c.mods, c.layoutName, c.repeat)), c.means) << c.what;
}

// A host key added to the core's table is one the window can press, without a second list here.
TEST(KeyMap, EveryHostKeyOfTheTableHasAKeyInTheWindow) {
  for (int k = int(HostKey::Pause); k <= int(HostKey::Slower); ++k) {
    const HostKey host = static_cast<HostKey>(k);
    const std::string name(hostKeyName(host));
    bool pressed = false;
    for (int key = GLFW_KEY_SPACE; key <= GLFW_KEY_LAST && !pressed; ++key) {
      for (int mods : {0, GLFW_MOD_CONTROL}) {
        const KeyAction action = keyAction(key, mods, nullptr, false);
        pressed |= action.kind == Kind::Deliver && action.key.host == host;
      }
    }
    EXPECT_TRUE(pressed) << name;
  }
}

}  // namespace
