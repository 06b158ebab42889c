/*
 * Builds the renderer tests' draw calls and start camera. The helper call fills the fields every
 * shape shares, and boxCall, sphereCall and cylinderCall add each shape's size. FirstFrame::calls
 * pushes its 36 shapes in a fixed order that the picking tests rely on: MiGs 0–9, chassis 10,
 * wheels 11–14, cannon base 15, barrels 16–19, missiles 20–35.
 */
#include "tests/render/render_scene.h"

#include <algorithm>
#include <cmath>

#include "core/game_state.h"

// Row-major 3 x 3 identity with each row padded to four entries, the layout DrawCall::R uses.
constexpr std::array<float, 12> kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
// Radians, fed to rotationAboutY; every barrel and every missile shares this one tilt.
constexpr float kCannonPitch = -1.2f;

std::array<float, 12> rotationAboutY(float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  // The third column is (s, 0, c), which the cylinder tests treat as a cylinder's axis: angle 0
  // gives +z and a quarter turn gives +x. For kCannonPitch, s ≈ -0.932 and c ≈ 0.362, so the axis
  // leans toward -x and up.
  return {c, 0, s, 0, 0, 1, 0, 0, -s, 0, c, 0};
}

static DrawCall call(DrawCall::Shape shape, Point pos, const std::array<float, 12>& R, Rgb color,
                     int texture) {
  DrawCall c;
  c.shape = shape;
  // The copies fill pos, R and color from the front; R takes all 12 entries, so the padding slots
  // get the source's zeros.
  std::copy(pos.begin(), pos.end(), c.pos);
  std::copy(R.begin(), R.end(), c.R);
  std::copy(color.begin(), color.end(), c.color);
  c.texture = texture;
  return c;
}

DrawCall boxCall(Point pos, Point sides, Rgb color, int texture) {
  DrawCall c = call(DrawCall::Shape::Box, pos, kIdentity, color, texture);
  std::copy(sides.begin(), sides.end(), c.sides);
  return c;
}

DrawCall sphereCall(Point pos, float radius, Rgb color, int texture) {
  DrawCall c = call(DrawCall::Shape::Sphere, pos, kIdentity, color, texture);
  c.radius = radius;
  return c;
}

DrawCall cylinderCall(Point pos, const std::array<float, 12>& R, float length, float radius,
                      Rgb color, int texture) {
  DrawCall c = call(DrawCall::Shape::Cylinder, pos, R, color, texture);
  c.length = length;
  c.radius = radius;
  return c;
}

// Every shape gets the same texture. MiG lanes sit at y = -30, -24, … 24. Missile i sits at x 50,
// y 2i, z i, with radius 0.2.
std::vector<DrawCall> FirstFrame::calls(int texture) const {
  std::vector<DrawCall> calls;
  // MiGs
  for (int lane = 0; lane < 10; ++lane)
    calls.push_back(boxCall({kMigX, migY(lane), kMigZ}, {3, 1.5f, 1}, kWhite, texture));
  // chassis
  calls.push_back(boxCall(kChassis, {3.5f, 2.5f, 1}, kGreen, texture));
  // wheels
  for (float x : {1.4f, -1.4f})
    for (float y : {1.0f, -1.0f}) calls.push_back(sphereCall({x, y, 0.5f}, 0.5f, kWhite, texture));
  // cannon: base, then four barrels along the pitched cannon axis
  calls.push_back(boxCall(kCannonBase, {1.5f, 1, 2}, kGreen, texture));
  const auto M = rotationAboutY(kCannonPitch);
  for (Point barrel : {Point{0.25f, 0.75f, 2}, Point{0.25f, 0.75f, 2.5f},
                       Point{0.25f, -0.75f, 2.5f}, Point{0.25f, -0.75f, 2}})
    calls.push_back(cylinderCall(barrel, M, 2, 0.25f, kGreen, texture));
  // missiles
  for (int i = 0; i < 16; ++i)
    calls.push_back(cylinderCall({50, 2.0f * static_cast<float>(i), static_cast<float>(i)}, M, 2,
                                 0.2f, kGreen, texture));
  return calls;
}

View startView() {
  View view;
  // Copies the camera from the game's shared state, so it reflects whatever that state holds when
  // called. The width, height and the texture and shadow switches keep View's defaults.
  std::copy_n(game.viewXyz, 3, view.xyz);
  std::copy_n(game.viewHpr, 3, view.hpr);
  view.textureDir = TEXTURE_DIR;
  return view;
}
