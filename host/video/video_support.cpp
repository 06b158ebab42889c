#include "video_support.h"

#include <string_view>

// Set by the build: empty where the films' room is built, or why it is not.
constexpr std::string_view kMissing = CANNONCAR_VIDEO_MISSING;

bool videoSupported(std::string& why) {
  if (kMissing.empty()) return true;
  why = kMissing;
  return false;
}
