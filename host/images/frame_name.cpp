#include "frame_name.h"

#include <sys/stat.h>

#include <cstdio>

namespace {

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

std::string frameFileName(long frame) {
  return freeName("frame", frame, "png");
}

std::string filmFileName(long frame) {
  return freeName("film", frame, "mp4");
}
