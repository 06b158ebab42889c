#include "camera_control.h"

#include <algorithm>
#include <cmath>

#include "view_math.h"

constexpr float kDegreesPerPixel = 0.3f;
constexpr float kUnitsPerPixel = 0.05f;
constexpr float kUnitsPerNotch = 1.0f;
// Straight up or down the heading would lose its meaning.
constexpr float kPitchLimit = 89.0f;
// The lowest the eye goes. Lower, the ground just under the picture's bottom edge lies nearer than
// the renderer's near plane (0.1) and is cut away, leaving a pale band of sky where the ground
// should be: looking down at 45 degrees in the game's 4:3 view that happens below 0.125, and half
// a metre keeps the ground whole in pictures up to four times as tall as they are wide.
constexpr float kLowestEye = 0.5f;
// The highest: the ground fades into the haze with distance, and above this it is little more
// than haze even straight below.
constexpr float kHighestEye = 250.0f;

constexpr float kDegreesPerRadian = 180.0f / 3.14159265f;

void keepGroundInView(View& view) {
  view.xyz[2] = std::clamp(view.xyz[2], kLowestEye, kHighestEye);
}

void dragCamera(View& view, unsigned buttons, double dx, double dy) {
  const float x = static_cast<float>(dx), y = static_cast<float>(dy);
  const bool left = buttons & kLeftButton, right = buttons & kRightButton;
  if ((buttons & kMiddleButton) || (left && right)) {
    // up and down: dragging up lifts the camera
    view.xyz[2] -= y * kUnitsPerPixel;
  } else if (left) {
    // turn: the view follows the mouse
    view.hpr[0] = wrapDegrees(view.hpr[0] - x * kDegreesPerPixel);
    view.hpr[1] = std::clamp(view.hpr[1] - y * kDegreesPerPixel, -kPitchLimit, kPitchLimit);
  } else if (right) {
    // across the ground: sideways with x, ahead with -y, at the same height
    const float h = view.hpr[0] * 3.14159265f / 180.0f;
    const float ahead = -y * kUnitsPerPixel, side = x * kUnitsPerPixel;
    view.xyz[0] += std::cos(h) * ahead + std::sin(h) * side;
    view.xyz[1] += std::sin(h) * ahead - std::cos(h) * side;
  }
  keepGroundInView(view);
}

void scrollCamera(View& view, double notches) {
  const CameraAxes axes = cameraAxes(view);
  const float step = static_cast<float>(notches) * kUnitsPerNotch;
  for (std::size_t i = 0; i < 3; ++i) view.xyz[i] += axes.forward[i] * step;
  keepGroundInView(view);
}

void lookAt(View& view, const std::array<float, 3>& point) {
  const float dx = point[0] - view.xyz[0], dy = point[1] - view.xyz[1], dz = point[2] - view.xyz[2];
  const float across = std::hypot(dx, dy);
  if (across == 0 && dz == 0) return;
  // Straight above or below, the heading the camera has is as good as any.
  if (across > 0) view.hpr[0] = std::atan2(dy, dx) * kDegreesPerRadian;
  view.hpr[1] = std::clamp(std::atan2(dz, across) * kDegreesPerRadian, -kPitchLimit, kPitchLimit);
}
