#include <numbers>

#include <ode/ode.h>

#include "core/dimensions.h"
#include "core/game_state.h"
#include "core/single_precision.h"
#include "scene/scene.h"

static constexpr float kChassisZ = 1.0f;
static constexpr float kChassisMass = 0.5f;
static constexpr float kWheelMass = 1.0f;
// wheel centres sit 0.4 of the chassis length ahead of and behind the centre, tucked in a little;
// the centres are worked out in double and only the result is stored in single precision
static constexpr double kWheelReach = 1.4;
static constexpr double kWheelTuck = 0.25;
// a quarter turn as a float (1.5707964): the wheels' rotation has its cosine, -4.371139e-08, on
// the diagonal where the double pi/2 would leave 2.2e-16
static constexpr float kQuarterTurn = std::numbers::pi_v<float> / 2;
static constexpr float kBallastZ = -4.0f;
static constexpr float kBallastMass = 0.5f;
static constexpr float kDensity = 1.0f;
static constexpr float kSuspensionErp = 0.8f;
static constexpr float kSuspensionCfm = 0.00001f;
static constexpr int kWheels = 4;
static constexpr dVector3 kSpinAxis = {0, 1, 0};

void makeCar(float x, float y) {
  const int b = game.carBodyCount;
  const int w = game.wheelGeomCount;
  const int h = game.hingeCount;
  const int c = game.carCount;
  dMass mass;
  dMassSetZero(&mass);

  // chassis
  dBodyID chassis = dBodyCreate(game.world);
  game.carBody[b] = chassis;
  dBodySetPosition(chassis, x, y, kChassisZ);
  dMassSetBox(&mass, kDensity, kChassisLength, kChassisWidth, kChassisHeight);
  dMassAdjust(&mass, kChassisMass);
  dBodySetMass(chassis, &mass);
  game.chassisGeom[c] = dCreateBox(game.space, kChassisLength, kChassisWidth, kChassisHeight);
  dGeomSetBody(game.chassisGeom[c], chassis);

  // wheels, turned a quarter about x so that each wheel's own z axis lies along the world y axis
  for (int k = 1; k <= kWheels; ++k) {
    dBodyID wheel = dBodyCreate(game.world);
    game.carBody[b + k] = wheel;
    dQuaternion q;
    dQFromAxisAndAngle(q, 1, 0, 0, kQuarterTurn);
    dBodySetQuaternion(wheel, q);
    dMassSetSphere(&mass, kDensity, kWheelRadius);
    dMassAdjust(&mass, kWheelMass);
    dBodySetMass(wheel, &mass);
    game.wheelGeom[w + k - 1] = dCreateSphere(game.space, kWheelRadius);
    dGeomSetBody(game.wheelGeom[w + k - 1], wheel);
  }

  // wheel places: on the lower long edges of the chassis, all placed before any joint is made so
  // that every anchor is its wheel's centre
  const float front = singlePrecision(x + kWheelReach - kWheelTuck);
  const float back = singlePrecision(x - kWheelReach + kWheelTuck);
  const double halfWidth = kChassisWidth * 0.5;
  const float left = singlePrecision(y + halfWidth);
  const float right = singlePrecision(y - halfWidth);
  dBodySetPosition(game.carBody[b + 1], front, left, kWheelRadius);
  dBodySetPosition(game.carBody[b + 2], front, right, kWheelRadius);
  dBodySetPosition(game.carBody[b + 3], back, left, kWheelRadius);
  dBodySetPosition(game.carBody[b + 4], back, right, kWheelRadius);

  // suspension: the rear pair steers about -z, so one steering target turns the pairs oppositely
  for (int k = 0; k < kWheels; ++k) {
    dJointID joint = dJointCreateHinge2(game.world, nullptr);
    game.hinge[h + k] = joint;
    dBodyID wheel = game.carBody[b + k + 1];
    dJointAttach(joint, chassis, wheel);
    const dReal* anchor = dBodyGetPosition(wheel);
    dJointSetHinge2Anchor(joint, anchor[0], anchor[1], anchor[2]);
    // one axis at a time, steering first, as the older per-axis setters did
    const dVector3 steering = {0, 0, k < 2 ? 1.0 : -1.0};
    dJointSetHinge2Axes(joint, steering, nullptr);
    dJointSetHinge2Axes(joint, nullptr, kSpinAxis);
    dJointSetHinge2Param(joint, dParamSuspensionERP, kSuspensionErp);
    dJointSetHinge2Param(joint, dParamSuspensionCFM, kSuspensionCfm);
    dJointSetHinge2Param(joint, dParamVel2, 0);
    dJointSetHinge2Param(joint, dParamFMax2, kDriveMaxTorque);
  }

  // ballast: mass and inertia welded under the chassis; it has no geom, so it never collides
  dBodyID ballast = dBodyCreate(game.world);
  dBodySetPosition(ballast, x, y, kBallastZ);
  dMassSetBox(&mass, kDensity, kChassisLength, kChassisWidth, kChassisHeight);
  dMassAdjust(&mass, kBallastMass);
  dBodySetMass(ballast, &mass);
  dJointID weld = dJointCreateFixed(game.world, nullptr);
  dJointAttach(weld, chassis, ballast);
  dJointSetFixed(weld);

  game.carBodyCount += 5;
  game.hingeCount += kWheels;
  game.carCount += 1;
  game.wheelGeomCount += kWheels;
}
