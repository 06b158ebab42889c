/*
 * Builds the missile of one slot: a sphere body of total mass 10 with its geom attached, then
 * placed at (x, y, z).
 */
#include <ode/ode.h>

#include "core/dimensions.h"
#include "core/game_state.h"
#include "scene/scene.h"

static constexpr float kMissileMass = 10;

void makeMissile(int slot, float x, float y, float z) {
  dBodyID body = dBodyCreate(game.world);
  game.missileBody[slot] = body;
  game.missileGeom[slot] = dCreateSphere(game.space, kMissileRadius);
  // This overwrites the shared scratch mass completely, so nothing left there by earlier calls
  // matters.
  dMassSetSphereTotal(&game.scratchMass, kMissileMass, kMissileRadius);
  dBodySetMass(body, &game.scratchMass);
  dGeomSetBody(game.missileGeom[slot], body);
  dBodySetPosition(body, x, y, z);
}
