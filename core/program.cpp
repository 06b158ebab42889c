/*
 * Fills the table through which the host's loop calls the game's start, step and key handlers, and
 * releases the engine's objects once that loop has returned.
 */
#include "core/program.h"

#include <ode/ode.h>

#include "controls/controls.h"
#include "core/game_state.h"
#include "core/start.h"
#include "sim/sim.h"

static constexpr const char* kDefaultTextures = "textures";

dsFunctions gameCallbacks(int argc, char** argv) {
  dsFunctions fn;
  fn.version = DS_VERSION;
  fn.start = &start;
  fn.step = &simLoop;
  fn.command = &command;
  fn.stop = nullptr;
  fn.path_to_textures = kDefaultTextures;
  // argc counts the program's own name, so 2 means one argument; with more than one, the default
  // directory stays.
  if (argc == 2) fn.path_to_textures = argv[1];
  return fn;
}

void closeGame() {
  dJointGroupDestroy(game.contactGroup);
  dSpaceDestroy(game.space);
  dWorldDestroy(game.world);
  dCloseODE();
  // the totals are read from the game state, which outlives the engine
  dsPrint("총점수 : %d  사용한 미사일 수 : %d\n", game.score, game.missilesFired);
}
