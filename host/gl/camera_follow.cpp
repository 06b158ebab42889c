#include "camera_follow.h"

#include <algorithm>
#include <cmath>

#include "camera_control.h"
#include "view_math.h"

namespace {

using Vec3 = std::array<float, 3>;

// The chase view a shape is first seen in: this far behind it, looking down at it this steeply,
// so that the horizon stays in the picture above it. Big shapes are seen from farther.
constexpr float kChaseDistance = 8.0f;
constexpr float kChaseDistancePerSide = 3.0f;
constexpr float kChasePitch = -20.0f;
// An axis whose length across the ground is at most this share of it stands upright: it points
// nowhere about the vertical.
constexpr float kUprightShare = 0.1f;
// Each step the camera makes up this share of what it still lags behind, and at least a little,
// so that the lag ends.
constexpr float kCatchUpShare = 0.3f;
constexpr float kSmallestCatchUp = 0.05f;     // metres
constexpr float kSmallestTurnCatchUp = 0.5f;  // degrees
// A shape that went less than this along its axis in a step stands still.
constexpr float kStill = 0.001f;

constexpr float kDegree = 3.14159265358979f / 180.0f;

float length(const Vec3& v) {
  return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// How much of a lag of `left` the camera makes up in a step in which the shape itself went `own`:
// never so much that the camera's whole step passes `limit`.
float catchUp(float left, float own, float limit, float smallest) {
  return std::min({left, std::max(left * kCatchUpShare, smallest), std::max(limit - own, 0.0f)});
}

float largestSide(const DrawCall& call) {
  return std::max({call.sides[0], call.sides[1], call.sides[2], call.length, 2 * call.radius});
}

// Behind the shape along its heading and above it, level, looking at it.
void chaseView(View& view, const DrawCall& call, float heading) {
  const float distance = std::max(kChaseDistance, kChaseDistancePerSide * largestSide(call));
  const float back = distance * std::cos(kChasePitch * kDegree);
  const float up = -distance * std::sin(kChasePitch * kDegree);
  view.xyz[0] = call.pos[0] - back * std::cos(heading * kDegree);
  view.xyz[1] = call.pos[1] - back * std::sin(heading * kDegree);
  view.xyz[2] = call.pos[2] + up;
  view.hpr[0] = heading;
  view.hpr[2] = 0;
  // A shape high in the air or near the ground may put the eye out of bounds: it looks from there.
  keepGroundInView(view);
  lookAt(view, {call.pos[0], call.pos[1], call.pos[2]});
}

// Carries the eye with a point that went from `from` to `to` and turned by `turn` degrees about
// the vertical: the eye keeps its offset to the point in the point's heading frame, and turns as
// much.
void carryEye(View& view, const Vec3& from, const Vec3& to, float turn) {
  const float c = std::cos(turn * kDegree), s = std::sin(turn * kDegree);
  const float dx = view.xyz[0] - from[0], dy = view.xyz[1] - from[1], dz = view.xyz[2] - from[2];
  view.xyz[0] = to[0] + c * dx - s * dy;
  view.xyz[1] = to[1] + s * dx + c * dy;
  view.xyz[2] = to[2] + dz;
  view.hpr[0] = wrapDegrees(view.hpr[0] + turn);
}

}  // namespace

std::optional<float> shapeHeading(const DrawCall& call) {
  if (call.shape == DrawCall::Shape::Sphere) return std::nullopt;
  std::optional<std::size_t> along;
  float longest = 0;
  for (std::size_t column = 0; column < 3; ++column) {
    // A cylinder lies along its third column; its other two are any two across it.
    if (call.shape == DrawCall::Shape::Cylinder && column != 2) continue;
    const float side = call.shape == DrawCall::Shape::Box ? call.sides[column] : call.length;
    // Rows padded to four: a column's entries are 4 apart.
    const float x = call.R[column], y = call.R[4 + column], z = call.R[8 + column];
    const float across = std::hypot(x, y);
    if (across > kUprightShare * std::hypot(across, z) && (!along || side > longest)) {
      along = column;
      longest = side;
    }
  }
  if (!along) return std::nullopt;
  return std::atan2(call.R[4 + *along], call.R[*along]) / kDegree;
}

CameraFollow::CameraFollow(const View& startView) {
  std::copy_n(startView.xyz, 3, startXyz_.begin());
  std::copy_n(startView.hpr, 3, startHpr_.begin());
}

void CameraFollow::follow(View& view, std::span<const DrawCall> calls, std::size_t index) {
  if (index >= calls.size()) return stop();
  const DrawCall& call = calls[index];
  followed_ = index;
  std::copy_n(call.pos, 3, lastPos_.begin());
  lag_ = {};
  headingLag_ = 0;
  const std::optional<float> axis = shapeHeading(call);
  if (!axis) {
    lastHeading_.reset();
    return lookAt(view, lastPos_);
  }
  // Along the axis the way the shape went over the last step, or the way the camera looks at it.
  const float ahead[2] = {std::cos(*axis * kDegree), std::sin(*axis * kDegree)};
  float went[2] = {call.pos[0] - view.xyz[0], call.pos[1] - view.xyz[1]};
  if (index < frameBefore_.size()) {
    const float moved[2] = {call.pos[0] - frameBefore_[index][0],
                            call.pos[1] - frameBefore_[index][1]};
    if (std::abs(moved[0] * ahead[0] + moved[1] * ahead[1]) > kStill) std::copy_n(moved, 2, went);
  }
  reversed_ = went[0] * ahead[0] + went[1] * ahead[1] < 0;
  lastHeading_ = headingOf(call);
  chaseView(view, call, *lastHeading_);
}

void CameraFollow::home(View& view) {
  std::copy(startXyz_.begin(), startXyz_.end(), view.xyz);
  std::copy(startHpr_.begin(), startHpr_.end(), view.hpr);
  stop();
}

std::optional<float> CameraFollow::headingOf(const DrawCall& call) const {
  const std::optional<float> axis = shapeHeading(call);
  if (!axis || !reversed_) return axis;
  return wrapDegrees(*axis + 180);
}

void CameraFollow::track(View& view, std::span<const DrawCall> calls) {
  frameBefore_.swap(lastFrame_);
  lastFrame_.resize(calls.size());
  for (std::size_t i = 0; i < calls.size(); ++i)
    std::copy_n(calls[i].pos, 3, lastFrame_[i].begin());
  if (!followed_) return;
  if (*followed_ >= calls.size()) return stop();
  carry(view, calls[*followed_]);
}

void CameraFollow::carry(View& view, const DrawCall& call) {
  const std::optional<float> heading = headingOf(call);
  // A shape that comes to point somewhere (a box tipped back from upright) turns nothing yet.
  if (!lastHeading_) lastHeading_ = heading;

  // Where the camera was carried to at the last frame.
  Vec3 before{};
  for (std::size_t i = 0; i < 3; ++i) before[i] = lastPos_[i] - lag_[i];
  const float headingBefore = lastHeading_.value_or(0) - headingLag_;

  // What the shape did itself since: a jump adds to the lag instead.
  Vec3 moved{};
  for (std::size_t i = 0; i < 3; ++i) moved[i] = call.pos[i] - lastPos_[i];
  float own = length(moved);
  if (own > kFarthestStep) {
    for (std::size_t i = 0; i < 3; ++i) lag_[i] += moved[i];
    own = 0;
  }
  float turn = heading && lastHeading_ ? wrapDegrees(*heading - *lastHeading_) : 0;
  if (std::abs(turn) > kFastestTurn) {
    headingLag_ = wrapDegrees(headingLag_ + turn);
    turn = 0;
  }

  // The lags shrink by a share, the camera's step within the limit.
  if (const float left = length(lag_); left > 0) {
    const float kept = (left - catchUp(left, own, kFarthestStep, kSmallestCatchUp)) / left;
    for (float& l : lag_) l *= kept;
  }
  if (const float left = std::abs(headingLag_); left > 0)
    headingLag_ *=
        (left - catchUp(left, std::abs(turn), kFastestTurn, kSmallestTurnCatchUp)) / left;

  std::copy_n(call.pos, 3, lastPos_.begin());
  if (heading) lastHeading_ = heading;
  Vec3 after{};
  for (std::size_t i = 0; i < 3; ++i) after[i] = lastPos_[i] - lag_[i];
  const float headingAfter = lastHeading_.value_or(0) - headingLag_;
  carryEye(view, before, after, wrapDegrees(headingAfter - headingBefore));
  keepGroundInView(view);
}
