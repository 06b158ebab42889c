// The scene that main's first reset builds, and what a later reset keeps and clears.
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "controls/controls.h"
#include "core/auto_enable_depth.h"
#include "core/single_precision.h"
#include "scene/scene.h"
#include "sim/sim.h"
#include "tests/game/game_fixture.h"
#include "tests/support/fresh_game.h"

namespace {

class SceneTest : public GameTest {};

// Scans the chassis's joints in order and returns the second body of the first fixed joint, the
// weld that holds the ballast; it returns nullptr if the chassis has no fixed joint.
dBodyID ballastOf(dBodyID chassis) {
  for (int i = 0; i < dBodyGetNumJoints(chassis); ++i) {
    dJointID joint = dBodyGetJoint(chassis, i);
    if (dJointGetType(joint) == dJointTypeFixed) return dJointGetBody(joint, 1);
  }
  return nullptr;
}

TEST_F(SceneTest, StartUpStateHoldsOneCarAndFreshCounters) {
  EXPECT_EQ(game.carBodyCount, 5);
  EXPECT_EQ(game.hingeCount, 4);
  EXPECT_EQ(game.carCount, 1);
  EXPECT_EQ(game.wheelGeomCount, 4);
  EXPECT_EQ(game.migCount, 10);
  EXPECT_EQ(game.score, 0);
  EXPECT_EQ(game.missilesFired, 0);
  EXPECT_EQ(game.nextMissile, 0);
  EXPECT_EQ(game.speed, 0.0f);
  EXPECT_EQ(game.steer, 0.0f);
  EXPECT_EQ(game.cannonYaw, 0.0f);
  EXPECT_EQ(game.cannonPitch, -1.2f);
  EXPECT_TRUE(game.fastStep);
  // Both per-slot arrays must start cleared for every MiG slot, not just for the MiGs in play.
  for (int j = 0; j < kMigSlots; ++j) {
    EXPECT_FALSE(game.migPassed[j]);
    EXPECT_EQ(game.migRestSteps[j], 0);
  }
}

TEST_F(SceneTest, WorldHasGameGravityAndSolverSettings) {
  dVector3 gravity;
  dWorldGetGravity(game.world, gravity);
  EXPECT_TRUE(near(vec(gravity), {0, 0, -9.8f}, 0));
  // The expected value is a float literal, so the world must hold exactly the float-rounded value,
  // not just something close to it.
  EXPECT_EQ(dWorldGetCFM(game.world), 0.00001f);
  EXPECT_EQ(dWorldGetERP(game.world), 0.8f);
  EXPECT_EQ(dWorldGetQuickStepNumIterations(game.world), 20);
  EXPECT_EQ(dGeomGetClass(game.ground), dPlaneClass);
  dVector4 plane;
  dGeomPlaneGetParams(game.ground, plane);
  // A plane with normal z = 1 and offset 0 is the ground at height zero, facing up.
  EXPECT_EQ(plane[2], 1);
  EXPECT_EQ(plane[3], 0);
}

TEST_F(SceneTest, CarPartsStandInPlaceWithTheirMasses) {
  struct Part {
    const char* name;
    dBodyID body;
    Vec3 position;
    double mass;
  };
  const Part parts[] = {
      {"chassis", game.carBody[0], {0, 0, 1}, 0.5},
      {"wheel 1", game.carBody[1], {1.15f, 1.25, 0.5}, 1},
      {"wheel 2", game.carBody[2], {1.15f, -1.25, 0.5}, 1},
      {"wheel 3", game.carBody[3], {-1.15f, 1.25, 0.5}, 1},
      {"wheel 4", game.carBody[4], {-1.15f, -1.25, 0.5}, 1},
      {"ballast", ballastOf(game.carBody[0]), {0, 0, -4}, 0.5},
  };
  for (const Part& part : parts) {
    SCOPED_TRACE(part.name);
    ASSERT_NE(part.body, nullptr);
    EXPECT_TRUE(near(vec(dBodyGetPosition(part.body)), part.position, 1e-12));
    dMass mass;
    dBodyGetMass(part.body, &mass);
    EXPECT_NEAR(mass.mass, part.mass, 1e-12);
  }
  EXPECT_EQ(dGeomGetBody(game.chassisGeom[0]), game.carBody[0]);
  dVector3 sides;
  dGeomBoxGetLengths(game.chassisGeom[0], sides);
  EXPECT_TRUE(near(vec(sides), {3.5, 2.5, 1}, 0));
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(dGeomGetBody(game.wheelGeom[i]), game.carBody[i + 1]);
    EXPECT_EQ(dGeomSphereGetRadius(game.wheelGeom[i]), 0.5);
    // a quarter turn about x lays the wheel's own z axis along the world y axis
    const dReal* R = dBodyGetRotation(game.carBody[i + 1]);
    // ODE keeps the rotation as three rows of four, so indices 2, 6 and 10 pick the third column,
    // the body's z axis in world coordinates.
    EXPECT_TRUE(near({R[2], R[6], R[10]}, {0, -1, 0}, 1e-7));
  }
}

TEST_F(SceneTest, WheelHingesSteerThePairsOppositely) {
  dBodyID chassis = game.carBody[0];
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    dJointID hinge = game.hinge[i];
    dBodyID wheel = game.carBody[i + 1];
    EXPECT_EQ(dJointGetType(hinge), dJointTypeHinge2);
    EXPECT_EQ(dJointGetBody(hinge, 0), chassis);
    EXPECT_EQ(dJointGetBody(hinge, 1), wheel);
    EXPECT_TRUE(dAreConnected(chassis, wheel));
    dVector3 anchor, axis1, axis2;
    dJointGetHinge2Anchor(hinge, anchor);
    dJointGetHinge2Axis1(hinge, axis1);
    dJointGetHinge2Axis2(hinge, axis2);
    EXPECT_TRUE(near(vec(anchor), vec(dBodyGetPosition(wheel)), 1e-12));
    // Axis 1 points up for wheels 0 and 1 and down for wheels 2 and 3, so one steering velocity
    // turns the two pairs in opposite senses.
    EXPECT_TRUE(near(vec(axis1), {0, 0, i < 2 ? 1.0 : -1.0}, 1e-12));
    EXPECT_TRUE(near(vec(axis2), {0, 1, 0}, 1e-12));
    EXPECT_NEAR(dJointGetHinge2Param(hinge, dParamSuspensionERP), 0.8f, 1e-12);
    EXPECT_NEAR(dJointGetHinge2Param(hinge, dParamSuspensionCFM), 0.00001, 1e-12);
    // The drive motor starts at zero velocity but already has its force limit of 25.
    EXPECT_EQ(dJointGetHinge2Param(hinge, dParamVel2), 0);
    EXPECT_EQ(dJointGetHinge2Param(hinge, dParamFMax2), 25);
    // the steering motor is left to the first running frame
    EXPECT_EQ(dJointGetHinge2Param(hinge, dParamFMax), 0);
  }
  // four hinges and the ballast's weld, nothing else
  EXPECT_EQ(dBodyGetNumJoints(chassis), 5);
  EXPECT_TRUE(dAreConnected(chassis, ballastOf(chassis)));
}

TEST_F(SceneTest, BallastNeverTouchesTheGround) {
  dBodyID ballast = ballastOf(game.carBody[0]);
  ASSERT_NE(ballast, nullptr);
  // it has no geom, so nothing in the space can collide with it
  EXPECT_EQ(dBodyGetFirstGeom(ballast), nullptr);
  for (int i = 0; i < dSpaceGetNumGeoms(game.space); ++i) {
    EXPECT_NE(dGeomGetBody(dSpaceGetGeom(game.space, i)), ballast) << "geom " << i;
  }
  // while the car drives, the collision pass joins it to nothing: only its weld holds it
  press("wwwwa");
  for (int frame = 0; frame < 60; ++frame) {
    // Runs the game's own collision pass by hand, so the ballast's joint count can be checked
    // while any contacts exist.
    dSpaceCollide(game.space, nullptr, &nearCallback);
    ASSERT_EQ(dBodyGetNumJoints(ballast), 1) << "frame " << frame;
    // Clears this pass's contact joints before stepping, so they do not stay attached to the
    // bodies during runFrames.
    dJointGroupEmpty(game.contactGroup);
    runFrames(1);
  }
  // The ballast starts at z = -4 and should still hang below -3 after 60 driven frames.
  EXPECT_LT(dBodyGetPosition(ballast)[2], -3);
}

// A car built at (x, y) is the start-up car moved by (x, y): the same heights and turns, each place
// a float's value (the wheels' x worked in double, then stored in single precision).
TEST_F(SceneTest, CarBuiltAnywhereIsTheStartCarShifted) {
  const struct {
    float x, y;
  } places[] = {{0, 0}, {7.3f, -2.1f}, {-1000.5f, 55.25f}, {0.001f, 12345.6f}, {-1.15f, -1.25f}};
  dBodyID start[6] = {game.carBody[0], game.carBody[1], game.carBody[2],
                      game.carBody[3], game.carBody[4], ballastOf(game.carBody[0])};
  for (const auto& place : places) {
    SCOPED_TRACE(testing::Message() << "(" << place.x << ", " << place.y << ")");
    // These counters are read before the build, so the new car's parts are expected from index b
    // (and h, w, c) onward.
    const int b = game.carBodyCount, w = game.wheelGeomCount, h = game.hingeCount;
    const int c = game.carCount;
    makeCar(place.x, place.y);
    EXPECT_EQ(game.carBodyCount, b + 5);
    EXPECT_EQ(game.wheelGeomCount, w + 4);
    EXPECT_EQ(game.hingeCount, h + 4);
    EXPECT_EQ(game.carCount, c + 1);
    EXPECT_EQ(dGeomGetBody(game.chassisGeom[c]), game.carBody[b]);

    dBodyID built[6] = {game.carBody[b],     game.carBody[b + 1], game.carBody[b + 2],
                        game.carBody[b + 3], game.carBody[b + 4], ballastOf(game.carBody[b])};
    for (int k = 0; k < 6; ++k) {
      SCOPED_TRACE(k);
      ASSERT_NE(built[k], nullptr);
      const Vec3 p = vec(dBodyGetPosition(built[k])), p0 = vec(dBodyGetPosition(start[k]));
      // within the rounding of the place to a float
      const double ulp = 2 * std::numeric_limits<float>::epsilon();
      EXPECT_NEAR(p[0], p0[0] + place.x, ulp * (std::abs(p[0]) + 1));
      EXPECT_NEAR(p[1], p0[1] + place.y, ulp * (std::abs(p[1]) + 1));
      // Only x and y are shifted, so heights must match the start car exactly.
      EXPECT_EQ(p[2], p0[2]);
      // Every coordinate has to be exactly representable as a float.
      for (double v : p) EXPECT_EQ(static_cast<float>(v), v);
      const dReal *q = dBodyGetQuaternion(built[k]), *q0 = dBodyGetQuaternion(start[k]);
      for (int i = 0; i < 4; ++i) EXPECT_EQ(q[i], q0[i]);
    }
    for (int i = 0; i < 4; ++i) {
      dVector3 anchor;
      dJointGetHinge2Anchor(game.hinge[h + i], anchor);
      EXPECT_TRUE(near(vec(anchor), vec(dBodyGetPosition(built[i + 1])), 1e-9));
    }
    // the wheels' x as the rules work it out
    EXPECT_EQ(dBodyGetPosition(built[1])[0], singlePrecision(place.x + 1.4 - 0.25));
    EXPECT_EQ(dBodyGetPosition(built[3])[0], singlePrecision(place.x - 1.4 + 0.25));
  }
}

TEST_F(SceneTest, FirstResetDestroysNothingAndLaterOnesTheOldScene) {
  {
    const dWorldID world = game.world;
    const dSpaceID space = game.space;
    const dJointGroupID group = game.contactGroup;
    EngineFrees frees;
    press("r");
    // A reset on a running game must free its old world, space and contact group.
    EXPECT_TRUE(frees.freed(world));
    EXPECT_TRUE(frees.freed(space));
    EXPECT_TRUE(frees.freed(group));
  }

  // As main has it before the first reset: no car counted. Whatever the handles hold then is no
  // scene of the game's and stays.
  endGame();
  // Zero counts make this reset treat the handles as holding no scene, so it must leave them
  // alone.
  game.carBodyCount = game.hingeCount = game.carCount = game.wheelGeomCount = 0;
  const dWorldID world = game.world = dWorldCreate();
  const dSpaceID space = game.space = dHashSpaceCreate(nullptr);
  const dJointGroupID group = game.contactGroup = dJointGroupCreate(0);
  EngineFrees frees;
  resetSimulation();
  // The reset still builds a fresh world and one car.
  EXPECT_NE(game.world, world);
  EXPECT_EQ(game.carCount, 1);
  EXPECT_FALSE(frees.freed(group));
  EXPECT_FALSE(frees.freed(space));
  EXPECT_FALSE(frees.freed(world));
  // The test destroys the handles the reset kept itself. Each guard skips a handle that was
  // already freed, so nothing is destroyed twice when an expectation fails.
  if (!frees.freed(group)) dJointGroupDestroy(group);
  if (!frees.freed(space)) dSpaceDestroy(space);
  if (!frees.freed(world)) dWorldDestroy(world);
}

TEST_F(SceneTest, MigsAndMissilesStartInTheirRows) {
  for (int k = 0; k < kMigSlots; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(dGeomGetBody(game.migGeom[k]), game.migBody[k]);
    // MiGs stand in a row at x = -100 and height 10, 6 apart in y from -30. For example, k = 1
    // stands at y = -24.
    EXPECT_TRUE(near(vec(dBodyGetPosition(game.migBody[k])), {-100, 6.0 * k - 30, 10}, 0));
    dMass mass;
    dBodyGetMass(game.migBody[k], &mass);
    EXPECT_NEAR(mass.mass, 1, 1e-12);
    dVector3 sides;
    dGeomBoxGetLengths(game.migGeom[k], sides);
    EXPECT_TRUE(near(vec(sides), {3, 1.5, 1}, 0));
  }
  for (int i = 0; i < kMissileSlots; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(dGeomGetBody(game.missileGeom[i]), game.missileBody[i]);
    // Missile i waits at x = 50, y = 2i and z = i, out of play.
    EXPECT_TRUE(near(vec(dBodyGetPosition(game.missileBody[i])), {50, 2.0 * i, 1.0 * i}, 0));
    dMass mass;
    dBodyGetMass(game.missileBody[i], &mass);
    EXPECT_NEAR(mass.mass, 10, 1e-12);
    EXPECT_EQ(dGeomSphereGetRadius(game.missileGeom[i]), 0.2f);
  }
}

std::vector<std::string> messages;

// Has the shape of an ODE message handler. It formats the message into 256 bytes, cutting anything
// longer, and keeps it as "number:text".
void keepMessage(int num, const char* msg, va_list ap) {
  char text[256];
  std::vsnprintf(text, sizeof text, msg, ap);
  messages.push_back(std::to_string(num) + ":" + text);
}

TEST_F(SceneTest, EveryResetReportsTenMigsEvenAfterRespawns) {
  messages.clear();
  dSetMessageHandler(&keepMessage);
  // Two MiGs are moved to new heights. After one frame migCount reads 12, and both reset keys must
  // bring it back to 10, each reporting exactly one message with number 0.
  dGeomSetPosition(game.migGeom[2], -100, 0, 20);
  dGeomSetPosition(game.migGeom[7], -100, 0, 2);
  runFrames(1);
  EXPECT_EQ(game.migCount, 12);
  press("r");
  press("R");
  dSetMessageHandler(nullptr);
  EXPECT_EQ(game.migCount, 10);
  EXPECT_EQ(messages, (std::vector<std::string>{"0:미그기 숫자 : 10", "0:미그기 숫자 : 10"}));
}

TEST_F(SceneTest, ResetClearsScoreAndMigsButKeepsControls) {
  // The presses move, steer, turn the cannon, toggle fast step off with 'f' and fire three shots.
  // That leaves slot 3 next.
  press("wwadjjikf   ");
  game.score = 7;
  game.migPassed[4] = true;
  game.migRestSteps[6] = 9;
  const float speed = game.speed, steer = game.steer;
  const float yaw = game.cannonYaw, pitch = game.cannonPitch;
  ASSERT_EQ(game.nextMissile, 3);

  press("r");

  EXPECT_EQ(game.score, 0);
  EXPECT_EQ(game.missilesFired, 0);
  EXPECT_FALSE(game.migPassed[4]);
  EXPECT_EQ(game.migRestSteps[6], 0);
  EXPECT_EQ(game.speed, speed);
  EXPECT_EQ(game.steer, steer);
  EXPECT_EQ(game.cannonYaw, yaw);
  EXPECT_EQ(game.cannonPitch, pitch);
  // Fast step was turned off by 'f' before the reset. The reset leaves it off, unlike the start-up
  // state.
  EXPECT_FALSE(game.fastStep);
  EXPECT_EQ(game.nextMissile, 3);
  EXPECT_EQ(game.carBodyCount, 5);
  EXPECT_EQ(game.carCount, 1);

  // the next shot leaves from the slot that was next before the reset, from muzzle 3
  press(" ");
  const Vec3 c = vec(dGeomGetPosition(game.chassisGeom[0]));
  EXPECT_TRUE(near(vec(dBodyGetPosition(game.missileBody[3])),
                   {c[0] - 0.25, c[1] - 0.75, c[2] + 0.5}, 1e-12));
  EXPECT_EQ(game.nextMissile, 4);
  // The reset zeroed the shot count, so this one shot counts as the first.
  EXPECT_EQ(game.missilesFired, 1);
}

TEST_F(SceneTest, AutoEnableDepthBelongsToEachNewWorld) {
  EXPECT_EQ(dWorldGetAutoEnableDepthSF1(game.world), 3);
  // Each 'g' or 'G' adds one: 3 becomes 6.
  press("gGg");
  EXPECT_EQ(dWorldGetAutoEnableDepthSF1(game.world), 6);
  // Each of these eight presses takes one away: 6 becomes -2.
  press("hhhhhhhH");
  EXPECT_EQ(dWorldGetAutoEnableDepthSF1(game.world), -2);
  press("r");
  // The new world made by the reset starts again at depth 3.
  EXPECT_EQ(dWorldGetAutoEnableDepthSF1(game.world), 3);
}

TEST_F(SceneTest, AutoEnableDepthWrapsAtTheEndsOfInt) {
  dWorldSetAutoEnableDepthSF1(game.world, INT_MAX);
  // One step past INT_MAX wraps to INT_MIN, and one step back wraps to INT_MAX.
  press("g");
  EXPECT_EQ(dWorldGetAutoEnableDepthSF1(game.world), INT_MIN);
  press("h");
  EXPECT_EQ(dWorldGetAutoEnableDepthSF1(game.world), INT_MAX);
}

}  // namespace
