// Every line the host says on stderr goes through here: "cannoncar: " and the text, one line.
#pragma once

#include <string_view>

// How the process ends: 0 a whole run, 1 a run that failed on the way (a write, a lost display),
// 2 a run refused before its first frame (a bad option, an unreadable file, no display).
enum class ExitStatus : int { Ok = 0, Failed = 1, Refused = 2 };

constexpr int exitCode(ExitStatus status) {
  return static_cast<int>(status);
}

// Writes "cannoncar: <text>" and a newline to stderr in one write, the text escaped as shownText
// does: one line, whatever it quotes.
void say(std::string_view text);
