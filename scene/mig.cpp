/*
 * Builds the MiG of one slot: an engine body at (x, y, z) with a box's inertia, and a box geom of
 * the same sides in the game's space, attached to it.
 */
#include <ode/ode.h>

#include "core/game_state.h"
#include "scene/scene.h"

static constexpr float kMigLength = 3;
static constexpr float kMigWidth = 1.5f;
static constexpr float kMigHeight = 1;
static constexpr float kMigDensity = 1;
static constexpr float kMigMass = 1;

void makeMig(int slot, float x, float y, float z) {
  dBodyID body = dBodyCreate(game.world);
  game.migBody[slot] = body;
  dBodySetPosition(body, x, y, z);
  dMassSetBox(&game.scratchMass, kMigDensity, kMigLength, kMigWidth, kMigHeight);
  // The box gives the inertia its shape; this rescales it to a total mass of 1 whatever the
  // density.
  dMassAdjust(&game.scratchMass, kMigMass);
  dBodySetMass(body, &game.scratchMass);
  game.migGeom[slot] = dCreateBox(game.space, kMigLength, kMigWidth, kMigHeight);
  dGeomSetBody(game.migGeom[slot], body);
  game.migCount += 1;
}
