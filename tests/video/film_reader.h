// Reads a film back as its players would: the stream's codec, size and pace, and every picture
// decoded to RGBA.
#pragma once

#include <string>
#include <vector>

#include "png_image.h"

struct DecodedFilm {
  std::string codec;  // FFmpeg's name of the stream's codec: "h264", "vp9"
  int width = 0, height = 0;
  double fps = 0;       // the stream's pace
  double seconds = -1;  // how long the container says it lasts; -1 when it does not say
  std::vector<Image> pictures;
};

// False with a reason when the file is no film FFmpeg can read to its end.
bool readFilm(const std::string& path, DecodedFilm& film, std::string& error);
