#include "video_format.h"

#include <algorithm>
#include <cctype>

namespace {

// Each codec at the most it compresses while an 800 x 600 picture with the camera turning costs at
// most 10 ms of one core, on one thread: a second one costs more CPU, not less, and the frame loop
// keeps the other core (docs/performance.md, "Films").
constexpr VideoFormat kFormats[] = {
    {".mp4", "mp4", "libx264", "H.264", "preset=veryfast:crf=23:threads=1",
     // the index ahead of the pictures, then a fragment from each key picture on
     "movflags=frag_keyframe+empty_moov"},
    {".webm", "webm", "libvpx-vp9", "VP9",
     "deadline=realtime:cpu-used=6:row-mt=1:crf=32:b=0:threads=1", ""},
};

bool endsWithNoCase(std::string_view text, std::string_view end) {
  return text.size() >= end.size() &&
         std::equal(end.begin(), end.end(), text.end() - static_cast<std::ptrdiff_t>(end.size()),
                    [](char a, char b) {
                      return std::tolower(static_cast<unsigned char>(a)) ==
                             std::tolower(static_cast<unsigned char>(b));
                    });
}

}  // namespace

const VideoFormat* videoFormatFor(std::string_view path) {
  for (const VideoFormat& format : kFormats) {
    if (endsWithNoCase(path, format.extension)) return &format;
  }
  return nullptr;
}

std::string knownVideoFormats() {
  std::string text;
  for (const VideoFormat& format : kFormats) {
    if (!text.empty()) text += ", ";
    text += std::string(format.extension) + " (" + format.codec + ")";
  }
  return text;
}
