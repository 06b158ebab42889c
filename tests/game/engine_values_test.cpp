// The game's rules are written for an engine whose reals are floats. Every real the game hands
// Debian's double engine must be a float's value, the one the rules give: read back here through
// the engine's own getters.
#include <cfloat>
#include <cmath>
#include <iomanip>
#include <string>
#include <vector>

#include "core/single_precision.h"
#include "tests/game/game_fixture.h"

namespace {

class EngineValuesTest : public GameTest {};

struct Value {
  std::string name;
  double actual;    // as the engine's getter gives it back
  double expected;  // the rules' value
  double tolerance = 0;
};

bool isFloat(double value) {
  return static_cast<double>(static_cast<float>(value)) == value;
}

void expectFloats(const std::vector<Value>& values) {
  for (const Value& v : values) {
    SCOPED_TRACE(v.name);
    EXPECT_TRUE(isFloat(v.actual)) << std::setprecision(17) << v.actual << " is no float's value";
    EXPECT_NEAR(v.actual, v.expected, v.tolerance) << std::setprecision(17);
  }
}

void add(std::vector<Value>& values, const std::string& name, const dReal* actual,
         const Vec3& expected, double tolerance = 0) {
  for (int i = 0; i < 3; ++i) {
    values.push_back({name + "[" + std::to_string(i) + "]", actual[i], expected[i], tolerance});
  }
}

double massOf(dBodyID body) {
  dMass mass;
  dBodyGetMass(body, &mass);
  return mass.mass;
}

dBodyID ballastOf(dBodyID chassis) {
  for (int i = 0; i < dBodyGetNumJoints(chassis); ++i) {
    dJointID joint = dBodyGetJoint(chassis, i);
    if (dJointGetType(joint) == dJointTypeFixed) return dJointGetBody(joint, 1);
  }
  return nullptr;
}

TEST_F(EngineValuesTest, SceneIsBuiltFromFloats) {
  std::vector<Value> values;
  dVector3 v;
  dWorldGetGravity(game.world, v);
  add(values, "gravity", v, {0, 0, -9.8f});
  values.push_back({"world ERP", dWorldGetERP(game.world), 0.8f});
  values.push_back({"world CFM", dWorldGetCFM(game.world), 0.00001f});

  dBodyID chassis = game.carBody[0];
  add(values, "chassis position", dBodyGetPosition(chassis), {0, 0, 1});
  values.push_back({"chassis mass", massOf(chassis), 0.5f});
  dGeomBoxGetLengths(game.chassisGeom[0], v);
  add(values, "chassis sides", v, {3.5f, 2.5f, 1});
  dBodyID ballast = ballastOf(chassis);
  ASSERT_NE(ballast, nullptr);
  add(values, "ballast position", dBodyGetPosition(ballast), {0, 0, -4});
  values.push_back({"ballast mass", massOf(ballast), 0.5f});

  // 1.4 - 0.25 worked in double is 1.1499999999999999; the engine gets the float 1.15
  const Vec3 wheels[4] = {
      {1.15f, 1.25f, 0.5f}, {1.15f, -1.25f, 0.5f}, {-1.15f, 1.25f, 0.5f}, {-1.15f, -1.25f, 0.5f}};
  for (int i = 0; i < 4; ++i) {
    const std::string wheel = "wheel " + std::to_string(i + 1) + " ";
    dBodyID body = game.carBody[i + 1];
    add(values, wheel + "position", dBodyGetPosition(body), wheels[i]);
    values.push_back({wheel + "mass", massOf(body), 1});
    values.push_back({wheel + "radius", dGeomSphereGetRadius(game.wheelGeom[i]), 0.5f});
    dJointID hinge = game.hinge[i];
    dJointGetHinge2Anchor(hinge, v);
    add(values, wheel + "anchor", v, wheels[i]);
    // (the axes are 0 and 1 in any precision; the engine turns the spin axis into the wheel's
    // frame and back in double, so it does not read back to the last bit)
    values.push_back(
        {wheel + "suspension ERP", dJointGetHinge2Param(hinge, dParamSuspensionERP), 0.8f});
    values.push_back(
        {wheel + "suspension CFM", dJointGetHinge2Param(hinge, dParamSuspensionCFM), 0.00001f});
    values.push_back({wheel + "Vel2", dJointGetHinge2Param(hinge, dParamVel2), 0});
    values.push_back({wheel + "FMax2", dJointGetHinge2Param(hinge, dParamFMax2), 25});
  }

  for (int k = 0; k < kMigSlots; ++k) {
    const std::string mig = "MiG " + std::to_string(k) + " ";
    add(values, mig + "position", dBodyGetPosition(game.migBody[k]), {-100, 6.0 * k - 30, 10});
    values.push_back({mig + "mass", massOf(game.migBody[k]), 1});
    dGeomBoxGetLengths(game.migGeom[k], v);
    add(values, mig + "sides", v, {3, 1.5f, 1});
  }
  for (int i = 0; i < kMissileSlots; ++i) {
    const std::string missile = "missile " + std::to_string(i) + " ";
    add(values, missile + "position", dBodyGetPosition(game.missileBody[i]),
        {50, 2.0 * i, 1.0 * i});
    values.push_back({missile + "mass", massOf(game.missileBody[i]), 10});
    values.push_back({missile + "radius", dGeomSphereGetRadius(game.missileGeom[i]), 0.2f});
  }
  expectFloats(values);
}

TEST_F(EngineValuesTest, WheelsTurnByTheFloatQuarterTurn) {
  // the engine makes the quaternion from the angle the game hands it, 1.5707964 and not pi/2
  const double half = 0.5 * static_cast<double>(1.5707964f);
  for (int i = 1; i <= 4; ++i) {
    SCOPED_TRACE(i);
    const dReal* q = dBodyGetQuaternion(game.carBody[i]);
    EXPECT_EQ(q[0], std::cos(half));
    EXPECT_EQ(q[1], std::sin(half));
    EXPECT_EQ(q[2], 0);
    EXPECT_EQ(q[3], 0);
  }

  // and a paused first frame draws each wheel with cos(1.5707964) on its rotation's diagonal
  runFrames(1, 1);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const DrawCall& wheel = recording.draws.at(11 + i);
    ASSERT_EQ(wheel.shape, DrawCall::Shape::Sphere);
    EXPECT_EQ(wheel.R[5], -4.371139e-08f);
    EXPECT_EQ(wheel.R[10], -4.371139e-08f);
  }
}

TEST_F(EngineValuesTest, RunningFramesAndShotsHandFloats) {
  press("wwwa");
  runFrames(5);
  // the chassis now stands where a double engine put it: no float's place
  const Vec3 c = vec(dGeomGetPosition(game.chassisGeom[0]));
  ASSERT_FALSE(isFloat(c[0]) && isFloat(c[1]) && isFloat(c[2]));
  const float speed = game.speed;
  float angle[4];
  for (int i = 0; i < 4; ++i) angle[i] = static_cast<float>(dJointGetHinge2Angle1(game.hinge[i]));
  runFrames(1);

  std::vector<Value> values;
  for (int i = 0; i < 4; ++i) {
    const std::string wheel = "wheel " + std::to_string(i + 1) + " ";
    dJointID hinge = game.hinge[i];
    values.push_back(
        {wheel + "Vel", dJointGetHinge2Param(hinge, dParamVel), game.steer - angle[i]});
    values.push_back({wheel + "FMax", dJointGetHinge2Param(hinge, dParamFMax), FLT_MAX});
    values.push_back({wheel + "Vel2", dJointGetHinge2Param(hinge, dParamVel2), speed});
    values.push_back({wheel + "FMax2", dJointGetHinge2Param(hinge, dParamFMax2), 25});
  }

  // muzzle 0 of the chassis as it stands, and the launch along the cannon's axis
  const Vec3 chassis = vec(dGeomGetPosition(game.chassisGeom[0]));
  press(" ");
  dBodyID missile = game.missileBody[0];
  add(values, "shot position", dBodyGetPosition(missile),
      {singlePrecision(chassis[0] - 0.25), singlePrecision(chassis[1] + 0.75),
       singlePrecision(chassis[2] + 1.5)});
  const double pitch = game.cannonPitch;
  add(values, "shot velocity", dBodyGetLinearVel(missile),
      {70 * std::sin(pitch), 0, 70 * std::cos(pitch)}, 1e-5);
  add(values, "shot spin", dBodyGetAngularVel(missile), {0, 0, 0});
  expectFloats(values);
}

}  // namespace
