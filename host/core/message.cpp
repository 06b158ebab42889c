#include "message.h"

#include <cstdio>
#include <string>

void say(std::string_view text) {
  std::string line = "cannoncar: ";
  line.append(text);
  line += '\n';
  // One call, so that lines from the frame writer's threads never interleave.
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}
