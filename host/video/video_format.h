// The films the host writes: the container and the codec are chosen by the file's extension.
#pragma once

#include <string>
#include <string_view>

struct VideoFormat {
  const char* extension;  // ".mp4"
  const char* container;  // FFmpeg's name of the muxer: "mp4"
  const char* encoder;    // FFmpeg's name of the encoder: "libx264"
  const char* codec;      // the codec as a player names it: "H.264"
  // The encoder's options in FFmpeg's "key=value:key=value" form, chosen by the cost measured in
  // bench/video_bench.cpp (docs/performance.md).
  const char* encoderOptions;
  // The muxer's options for a file that cannot be gone back in (a pipe): those that let the
  // container be written front to back.
  const char* streamOptions;
};

// The format that FILE's extension names, in any case ("film.MP4"); nullptr for any other.
const VideoFormat* videoFormatFor(std::string_view path);
// The extensions and their codecs, for a message: ".mp4 (H.264), .webm (VP9)".
std::string knownVideoFormats();
