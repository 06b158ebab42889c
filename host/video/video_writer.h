// A film written picture by picture: RGBA pictures encoded in the format the file's extension names
// (video_format.h), at a fixed pace, into a file written as every output of the run is (OutputFile:
// opening changes nothing, a film that fails or is dropped unfinished is removed).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "png_image.h"

class VideoWriter {
 public:
  VideoWriter();
  ~VideoWriter();
  VideoWriter(const VideoWriter&) = delete;
  VideoWriter& operator=(const VideoWriter&) = delete;

  // Makes the encoder for pictures of width x height shown `fps` a second (any pace above 0: 60
  // counts time in sixtieths of a second, 7.5 in fifteenths of two) and opens FILE without
  // changing it. False with one line naming the file when the extension names no known format,
  // the encoder is missing or refuses, or the file cannot be written. `encoderOptions` replace
  // the format's own ("preset=ultrafast:threads=2").
  // The colours are kept at half resolution both ways, as players expect (yuv420p): an odd width
  // or height is made even by repeating the picture's last column or row.
  bool open(const std::string& path, int width, int height, double fps, std::string& error,
            std::string_view encoderOptions = {});
  // Encodes the next picture. One of another size than open()'s (a window resized during the
  // film) is scaled to the film's. False once anything has failed; the reason comes with finish().
  bool write(const Image& image);
  // Encodes what the encoder still holds, writes the container's index and closes the file: a
  // whole film, which players read to its end. False with one line when the film failed, which is
  // then removed. A film of no pictures, which no player reads, goes as one never started (a file
  // that was there stays as it was). Once only.
  bool finish(std::string& error);

  // Pictures written so far.
  long frames() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
