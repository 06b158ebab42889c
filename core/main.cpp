#include <ode/ode.h>

#include "core/drawstuff.h"
#include "core/game_state.h"
#include "core/program.h"
#include "scene/scene.h"

static constexpr int kWindowWidth = 800;
static constexpr int kWindowHeight = 600;

int main(int argc, char** argv) {
  game.fastStep = true;
  dsFunctions fn = gameCallbacks(argc, argv);

  dInitODE();
  // a car body count of 0 tells the first reset that there is no world to destroy yet
  game.carBodyCount = 0;
  game.hingeCount = 0;
  game.carCount = 0;
  game.wheelGeomCount = 0;
  resetSimulation();

  dsSimulationLoop(argc, argv, kWindowWidth, kWindowHeight, &fn);

  closeGame();
  return 0;
}
