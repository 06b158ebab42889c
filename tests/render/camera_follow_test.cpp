// The chase camera: following a shape keeps the camera behind it in its heading frame, turning
// with it about the vertical only, and catching up with a shape sent far away over several steps.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "camera_control.h"
#include "camera_follow.h"
#include "tests/render/render_scene.h"
#include "view_math.h"

namespace {

constexpr float kDegree = 3.14159265358979f / 180.0f;

// Turned by heading about z, then pitch about the turned y (nose down positive, as a rotation
// about y), then roll about the turned x: rows padded to four.
std::array<float, 12> rotation(float heading, float pitch, float roll) {
  const float ch = std::cos(heading * kDegree), sh = std::sin(heading * kDegree);
  const float cp = std::cos(pitch * kDegree), sp = std::sin(pitch * kDegree);
  const float cr = std::cos(roll * kDegree), sr = std::sin(roll * kDegree);
  // Rz(h) * Ry(p) * Rx(r)
  return {ch * cp,
          ch * sp * sr - sh * cr,
          ch * sp * cr + sh * sr,
          0,
          sh * cp,
          sh * sp * sr + ch * cr,
          sh * sp * cr - ch * sr,
          0,
          -sp,
          cp * sr,
          cp * cr,
          0};
}

DrawCall carBox(Point pos, float heading, float pitch = 0, float roll = 0) {
  DrawCall call = boxCall(pos, {3.5f, 2.5f, 1}, kGreen, 0);
  const auto R = rotation(heading, pitch, roll);
  std::copy(R.begin(), R.end(), call.R);
  return call;
}

// The eye's offset from a point, in the frame turned by `heading` about the vertical: ahead,
// left, up.
Point offsetIn(const View& view, const Point& from, float heading) {
  const float dx = view.xyz[0] - from[0], dy = view.xyz[1] - from[1];
  const float c = std::cos(heading * kDegree), s = std::sin(heading * kDegree);
  return {c * dx + s * dy, -s * dx + c * dy, view.xyz[2] - from[2]};
}

Point at(const DrawCall& call) {
  return {call.pos[0], call.pos[1], call.pos[2]};
}

TEST(ShapeHeading, ComesFromTheWayTheShapePointsAboutTheVertical) {
  struct Case {
    const char* what;
    DrawCall call;
    std::optional<float> heading;
  };
  const Case cases[] = {
      {"a box as built", carBox({0, 0, 1}, 0), 0.0f},
      {"a box turned", carBox({0, 0, 1}, 49), 49.0f},
      {"a box turned past the back", carBox({0, 0, 1}, -170), -170.0f},
      {"pitch and roll change nothing", carBox({0, 0, 1}, 49, 30, -25), 49.0f},
      {"a box on its nose, by its longest side left", carBox({0, 0, 1}, 49, 90, 0), 139.0f},
      // lying along x, leaning up: its length points along -x
      {"a cylinder, by its length",
       cylinderCall({0, 0, 2}, rotationAboutY(-1.2f), 2, 0.25f, kGreen, 0), 180.0f},
      {"a cylinder upright", cylinderCall({0, 0, 2}, rotationAboutY(0), 2, 0.25f, kGreen, 0),
       std::nullopt},
      {"a ball", sphereCall({0, 0, 1}, 0.5f, kWhite, 0), std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<float> heading = shapeHeading(c.call);
    ASSERT_EQ(heading.has_value(), c.heading.has_value()) << c.what;
    if (heading) {
      EXPECT_NEAR(wrapDegrees(*heading - *c.heading), 0, 0.01) << c.what;
    }
  }
}

// A car-sized box ahead of the start camera, pointing away from it, followed.
class ChaseCamera : public ::testing::Test {
 protected:
  View view = startView();
  CameraFollow camera{view};
  std::vector<DrawCall> calls = {sphereCall({40, 40, 0.5f}, 0.5f, kWhite, 0),
                                 carBox({15, 15, 1}, 30)};
  DrawCall& car = calls[1];

  void follow() { camera.follow(view, calls, 1); }
  void step() { camera.track(view, calls); }
  // The car one step on along its heading, turned by `turn` degrees.
  void drive(float metres, float turn, float pitch = 0, float roll = 0) {
    const float heading = *shapeHeading(car) + turn;
    car = carBox({car.pos[0] + metres * std::cos(heading * kDegree),
                  car.pos[1] + metres * std::sin(heading * kDegree), car.pos[2]},
                 heading, pitch, roll);
  }
  std::array<float, 2> carPixel() {
    return projectToPixel(view, 800, 600, at(car)).value_or(std::array<float, 2>{-1, -1});
  }
};

TEST_F(ChaseCamera, StartsBehindAndAboveLookingTheWayTheShapePointsWithTheHorizonInView) {
  follow();
  const Point offset = offsetIn(view, at(car), 30);
  EXPECT_LT(offset[0], -5) << "behind";
  EXPECT_NEAR(offset[1], 0, 0.01) << "straight behind";
  EXPECT_GT(offset[2], 1) << "above";
  EXPECT_NEAR(view.hpr[0], 30, 0.01);
  EXPECT_EQ(view.hpr[2], 0) << "level";
  EXPECT_NEAR(carPixel()[0], 400, 0.5f);
  EXPECT_NEAR(carPixel()[1], 300, 0.5f);
  // The horizon: a point far ahead on the ground shows in the picture's upper half.
  const Point far = {car.pos[0] + 3000 * std::cos(30 * kDegree),
                     car.pos[1] + 3000 * std::sin(30 * kDegree), 0};
  const auto horizon = projectToPixel(view, 800, 600, far);
  ASSERT_TRUE(horizon);
  EXPECT_GT((*horizon)[1], 20);
  EXPECT_LT((*horizon)[1], 280);
}

TEST_F(ChaseCamera, LooksTheWayTheShapeGoesOrElseTheWayTheCameraLooks) {
  // Standing still: along the axis the way the camera already looks at it.
  follow();
  EXPECT_NEAR(view.hpr[0], 30, 0.01);
  car = carBox({-15, -15, 1}, 30);
  view = startView();
  follow();
  EXPECT_NEAR(wrapDegrees(view.hpr[0] - 210), 0, 0.01) << "the camera looks along -x, -y";

  // Going backwards along its axis over the last step, wherever the camera stands.
  for (const float metres : {0.5f, -0.5f}) {
    view = startView();
    car = carBox({15, 15, 1}, 30);
    step();
    drive(metres, 0);
    step();
    follow();
    EXPECT_NEAR(wrapDegrees(view.hpr[0] - (metres > 0 ? 30 : 210)), 0, 0.01) << metres;
  }
}

TEST_F(ChaseCamera, TurnsWithTheShapeAboutTheVertical) {
  follow();
  const Point offset = offsetIn(view, at(car), 30);
  // 49 degrees in seven steps, driving on.
  for (int i = 0; i < 7; ++i) {
    drive(1.5f, 7);
    step();
  }
  EXPECT_NEAR(wrapDegrees(view.hpr[0] - 30), 49, 10);
  const Point kept = offsetIn(view, at(car), 79);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(kept[i], offset[i], 0.01) << i;
  EXPECT_NEAR(carPixel()[0], 400, 0.5f);
  EXPECT_NEAR(carPixel()[1], 300, 0.5f);
}

TEST_F(ChaseCamera, ThePitchAndRollOfTheShapeLeaveTheCameraLevel) {
  follow();
  const View before = view;
  const Point offset = offsetIn(view, at(car), 30);
  for (const auto& [pitch, roll] : {std::pair{20.0f, 0.0f}, {-15.0f, 25.0f}, {0.0f, -40.0f}}) {
    drive(0, 0, pitch, roll);
    step();
    for (std::size_t i = 1; i < 3; ++i) EXPECT_EQ(view.hpr[i], before.hpr[i]) << pitch << roll;
    EXPECT_NEAR(view.hpr[0], before.hpr[0], 1e-3) << pitch << " " << roll;
    const Point kept = offsetIn(view, at(car), 30);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(kept[i], offset[i], 1e-3) << i;
  }
}

TEST_F(ChaseCamera, CatchesUpWithAJumpOverSeveralStepsNoneLongerThanTheLimit) {
  follow();
  const Point offset = offsetIn(view, at(car), 30);
  car.pos[0] -= 40;  // sent back
  int steps = 0;
  for (; steps < 100; ++steps) {
    const Point eye = {view.xyz[0], view.xyz[1], view.xyz[2]};
    step();
    const float moved =
        std::hypot(view.xyz[0] - eye[0], view.xyz[1] - eye[1], view.xyz[2] - eye[2]);
    ASSERT_LE(moved, kFarthestStep * 1.001f) << "step " << steps;
    if (moved < 1e-4f) break;
  }
  EXPECT_GE(steps, 8) << "40 m at 5 m a step at most";
  EXPECT_LT(steps, 100) << "and it arrives";
  const Point kept = offsetIn(view, at(car), 30);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(kept[i], offset[i], 0.01) << i;
}

TEST_F(ChaseCamera, ASuddenTurnIsCaughtUpWithToo) {
  follow();
  drive(0, 150);  // a shape rebuilt turned the other way
  float last = view.hpr[0];
  int steps = 0;
  for (; steps < 100; ++steps) {
    step();
    const float turned = std::abs(wrapDegrees(view.hpr[0] - last));
    ASSERT_LE(turned, kFastestTurn * 1.001f) << "step " << steps;
    if (turned < 1e-4f) break;
    last = view.hpr[0];
  }
  EXPECT_GE(steps, 5);
  EXPECT_NEAR(wrapDegrees(view.hpr[0] - 180), 0, 0.01);
}

TEST_F(ChaseCamera, ADragWhileFollowingChangesTheKeptOffset) {
  follow();
  // Across the ground to the right, and turned a little to the left.
  dragCamera(view, kRightButton, 80, 0);
  dragCamera(view, kLeftButton, -30, 0);
  const Point dragged = offsetIn(view, at(car), 30);
  const float relativeHeading = wrapDegrees(view.hpr[0] - 30);
  const auto pixel = carPixel();
  for (int i = 0; i < 5; ++i) {
    drive(1, 5);
    step();
  }
  const Point kept = offsetIn(view, at(car), 55);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(kept[i], dragged[i], 0.01) << i;
  EXPECT_NEAR(wrapDegrees(view.hpr[0] - 55), relativeHeading, 0.01);
  EXPECT_NEAR(carPixel()[0], pixel[0], 0.5f) << "the car stays where the drag put it";
  EXPECT_NEAR(carPixel()[1], pixel[1], 0.5f);
}

TEST_F(ChaseCamera, ABallIsFollowedWithoutTurningAndFromWhereTheCameraStands) {
  const View start = view;
  camera.follow(view, calls, 0);
  EXPECT_EQ(view.xyz[0], start.xyz[0]);
  EXPECT_NEAR(projectToPixel(view, 800, 600, at(calls[0])).value()[0], 400, 0.5f);
  // A rolling ball spins about every axis: the camera only moves with it.
  calls[0] = carBox({42, 41, 0.5f}, 0);
  calls[0].shape = DrawCall::Shape::Sphere;
  const auto R = rotation(120, 40, 70);
  std::copy(R.begin(), R.end(), calls[0].R);
  const float heading = view.hpr[0];
  step();
  EXPECT_EQ(view.hpr[0], heading);
}

TEST_F(ChaseCamera, StaysAboveTheGroundWhenTheShapeGoesUnderIt) {
  follow();
  car.pos[2] = -20;
  for (int i = 0; i < 30; ++i) step();
  EXPECT_GE(view.xyz[2], 0.5f);
}

}  // namespace
