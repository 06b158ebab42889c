// The keys and the mouse in one table: --help, the window's help panel and the manual page are
// all made from it, so they cannot drift apart. The options have their own table
// (options_table.h).
#pragma once

#include <span>
#include <string_view>

struct KeyHelp {
  std::string_view keys;  // "w / s", "ctrl-p", "left drag"
  std::string_view text;
};

struct KeyGroup {
  std::string_view title;  // "Game keys", "Host keys", "Mouse"
  std::span<const KeyHelp> keys;
};

std::span<const KeyGroup> keyHelp();
