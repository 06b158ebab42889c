#include "frame_name.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "output_file.h"

namespace {

std::string frameName(long frame, long copy) {
  char name[64];
  if (copy < 2)
    std::snprintf(name, sizeof name, "frame%05ld.png", frame);
  else
    std::snprintf(name, sizeof name, "frame%05ld-%ld.png", frame, copy);
  return name;
}

bool taken(const char* name) {
  struct stat info;
  return lstat(name, &info) == 0;
}

// "<stem><frame>.<extension>", or "-2", "-3"... before the extension once a name is taken.
std::string freeName(const char* stem, long frame, const char* extension) {
  char name[64];
  std::snprintf(name, sizeof name, "%s%05ld.%s", stem, frame, extension);
  for (long copy = 2; taken(name); ++copy)
    std::snprintf(name, sizeof name, "%s%05ld-%ld.%s", stem, frame, copy, extension);
  return name;
}

}  // namespace

std::string claimFrameFile(long frame, std::string& error) {
  for (long copy = 1;; ++copy) {
    const std::string name = frameName(frame, copy);
    if (claimNewFile(name)) return name;
    if (errno != EEXIST) {
      error = "cannot write " + outputName("frame picture", name) + ": " + std::strerror(errno);
      return {};
    }
  }
}

std::string filmFileName(long frame) {
  return freeName("film", frame, "mp4");
}
