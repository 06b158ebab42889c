#include "message.h"

#include <cstdio>
#include <string>

#include "shown_text.h"

namespace {

// A line is never cut: only what is in it is escaped.
constexpr std::size_t kWholeLine = std::string::npos;

}  // namespace

void say(std::string_view text) {
  std::string line = "cannoncar: ";
  // Whatever a message quotes from outside (a file name, the display's name, a library's own
  // message), a newline cannot split it nor an escape sequence reach the terminal.
  line += shownText(text, kWholeLine);
  line += '\n';
  // One call, so that lines from the frame writer's threads never interleave.
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}
