#include "video_support.h"

#include <string_view>

#include "video_format.h"

// Set by the build: empty where the films' room is built, or why it is not.
constexpr std::string_view kMissing = CANNONCAR_VIDEO_MISSING;

bool videoSupported(const std::string& path, std::string& why) {
  if (!kMissing.empty()) {
    why = kMissing;
    return false;
  }
  if (!videoFormatFor(path)) {
    why = "its extension names no film format (known: " + knownVideoFormats() + ")";
    return false;
  }
  return true;
}
