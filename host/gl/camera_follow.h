// The camera following a shape the player double-clicked, as a chase camera: it starts behind the
// shape and above it, looking the way the shape points, then keeps its offset in the shape's
// heading frame, turning with the shape about the vertical (never with its pitch or roll), while
// the mouse may still turn and move it. A shape sent far away in one step (a MiG sent back) is
// caught up with over several steps instead of in one jump. The shape is known only by its place
// in the frame's drawing order, which stays the same from frame to frame; Home puts back the
// camera the run started with.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "backend.h"
#include "view.h"

// No shape moves farther than this in a step (a missile at launch: 3.5 m); one that does was sent
// there, and the camera catches up with it, never moving farther than this in a step either.
inline constexpr float kFarthestStep = 5.0f;
// The same for the heading, in degrees.
inline constexpr float kFastestTurn = 30.0f;

// The heading about the vertical of the axis a shape lies along, in degrees as the camera's (0
// along +x, counter-clockwise seen from above): a box's longest side that does not stand upright,
// a cylinder's length; the way it points along it is the follower's to choose. None for a sphere,
// which looks the same turned any way, nor for a cylinder standing upright.
std::optional<float> shapeHeading(const DrawCall& call);

class CameraFollow {
 public:
  // Remembers the camera the run started with, for home().
  explicit CameraFollow(const View& startView);

  // Follows the call at `index` of the frame on screen from now on: from behind and above it,
  // looking along it the way it goes (when it stands still, the way the camera already looks), or,
  // for a shape that points nowhere, turned to it from where the camera stands.
  void follow(View& view, std::span<const DrawCall> calls, std::size_t index);
  // Stops following; the camera stays where it is.
  void stop() { followed_.reset(); }
  // The camera the run started with, and no more following.
  void home(View& view);
  // After each frame, followed or not: moves and turns the camera as the followed shape moved and
  // turned, keeping the offset the camera has now (the mouse may have changed it). A frame without
  // a call at that place ends the following.
  void track(View& view, std::span<const DrawCall> calls);

  std::optional<std::size_t> followed() const { return followed_; }

 private:
  // The heading the camera keeps to: the shape's axis, turned round when it goes backwards.
  std::optional<float> headingOf(const DrawCall& call) const;
  void carry(View& view, const DrawCall& call);

  std::array<float, 3> startXyz_, startHpr_;
  std::optional<std::size_t> followed_;
  // Every shape's place in the last two frames tracked: which way a shape goes when it is chosen.
  std::vector<std::array<float, 3>> lastFrame_, frameBefore_;
  // The shape is followed looking back along its axis: it goes that way.
  bool reversed_ = false;
  // Where the shape was and which way it pointed at the last frame.
  std::array<float, 3> lastPos_{};
  std::optional<float> lastHeading_;
  // How far the camera still lags behind the shape after a jump: the camera keeps its offset to
  // the shape's place less this lag, and to its heading less the heading's lag.
  std::array<float, 3> lag_{};
  float headingLag_ = 0;
};
