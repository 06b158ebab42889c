// A build without films: none opens, and the reason is the build's.
#include "output_file.h"
#include "video_support.h"

std::unique_ptr<Film> openFilm(const std::string& path, int, int, double, std::string& error) {
  std::string why;
  videoSupported(path, why);
  error = "cannot write " + outputName("film", path) + ": " + why;
  return nullptr;
}
