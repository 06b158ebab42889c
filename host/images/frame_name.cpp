#include "frame_name.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "output_file.h"

namespace {

// "<stem><frame>.<extension>", or "-2", "-3"... before the extension once a name is taken, made
// with O_EXCL so that no other writer shares the file.
std::string claimNumberedFile(const char* stem, long frame, const char* extension, const char* what,
                              std::string& error) {
  for (long copy = 1;; ++copy) {
    char name[64];
    if (copy < 2)
      std::snprintf(name, sizeof name, "%s%05ld.%s", stem, frame, extension);
    else
      std::snprintf(name, sizeof name, "%s%05ld-%ld.%s", stem, frame, copy, extension);
    if (claimNewFile(name)) return name;
    if (errno != EEXIST) {
      error = "cannot write " + outputName(what, name) + ": " + std::strerror(errno);
      return {};
    }
  }
}

}  // namespace

std::string claimFrameFile(long frame, std::string& error) {
  return claimNumberedFile("frame", frame, "png", "frame picture", error);
}

std::string claimFilmFile(long frame, std::string& error) {
  return claimNumberedFile("film", frame, "mp4", "film", error);
}
