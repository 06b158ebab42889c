/*
 * Builds the HUD's status line: the frame, the measured rate when there is one, the set speed,
 * then a word for each state that is on, joined by three-space gaps.
 */
#include "hud_status.h"

#include <cstdio>

namespace {

constexpr const char* kGap = "   ";

std::string formatted(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

std::string hudStatusLine(const HudStatus& status) {
  std::string line = "frame " + std::to_string(status.frame);
  if (status.measuredFps >= 0) line += kGap + formatted("%.1f fps", status.measuredFps);
  // %g drops trailing zeros, so a speed of 60 shows as "speed 60/s" and 0.5 as "speed 0.5/s".
  line += kGap + formatted("speed %g/s", status.fps);
  // kGap is made a std::string first, since two character pointers cannot be added.
  if (status.paused) line += std::string(kGap) + "PAUSE";
  if (status.writingFrames || status.filming) line += std::string(kGap) + "REC";
  if (!status.textures) line += std::string(kGap) + "NO TEXTURES";
  if (!status.shadows) line += std::string(kGap) + "NO SHADOWS";
  if (status.traceFailed) line += std::string(kGap) + "TRACE FAILED";
  if (status.recordFailed) line += std::string(kGap) + "RECORD FAILED";
  return line;
}
