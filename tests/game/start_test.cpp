// The start callback: the camera the player first sees, and a key summary that tells the truth.
#include <sstream>
#include <string>
#include <vector>

#include "controls/controls.h"
#include "core/auto_enable_depth.h"
#include "core/drawstuff.h"
#include "core/start.h"
#include "tests/game/game_fixture.h"
#include "tests/support/fresh_game.h"
#include "tests/support/start_camera.h"

namespace {

class StartTest : public GameTest {
 protected:
  // What start() prints, a line at a time.
  std::vector<std::string> printedLines() {
    ::testing::internal::CaptureStdout();
    start();
    std::istringstream printed(::testing::internal::GetCapturedStdout());
    std::vector<std::string> lines;
    for (std::string line; std::getline(printed, line);) lines.push_back(line);
    return lines;
  }
};

TEST_F(StartTest, StartSetsTheStartUpCamera) {
  start();
  float xyz[3], hpr[3];
  dsGetViewpoint(xyz, hpr);
  EXPECT_TRUE(near({xyz[0], xyz[1], xyz[2]}, {kStartXyz[0], kStartXyz[1], kStartXyz[2]}, 0));
  EXPECT_TRUE(near({hpr[0], hpr[1], hpr[2]}, {kStartHpr[0], kStartHpr[1], kStartHpr[2]}, 0));
}

// The controls a key may change, as they stood before it.
struct Controls {
  float speed, steer, yaw, pitch;
  bool fastStep;
  int depth, fired;
};

Controls controls() {
  return {game.speed,        game.steer,    game.cannonYaw,
          game.cannonPitch,  game.fastStep, dWorldGetAutoEnableDepthSF1(game.world),
          game.missilesFired};
}

// Each line of the summary names a key and what it does; pressed in a game in mid-play, the key
// does just that. A summary that drifts from the key table (a key moved, a step turned round)
// fails.
TEST_F(StartTest, EveryKeyTheSummaryNamesDoesWhatItsLineSays) {
  struct Effect {
    const char* says;
    bool (*done)(const Controls& before, const Controls& after);
  };
  using C = const Controls&;
  const Effect effects[] = {
      {"increase speed", [](C b, C a) { return a.speed > b.speed; }},
      {"decrease speed", [](C b, C a) { return a.speed < b.speed; }},
      {"steer left", [](C b, C a) { return a.steer > b.steer; }},
      {"reset speed and steering", [](C, C a) { return a.speed == 0 && a.steer == 0; }},
      {"turn the cannon left", [](C b, C a) { return a.yaw > b.yaw; }},
      {"turn the cannon right", [](C b, C a) { return a.yaw < b.yaw; }},
      {"raise the cannon", [](C b, C a) { return a.pitch > b.pitch; }},
      {"lower the cannon", [](C b, C a) { return a.pitch < b.pitch; }},
      {"toggle fast step mode", [](C b, C a) { return a.fastStep != b.fastStep; }},
      {"increase AutoEnableDepth", [](C b, C a) { return a.depth > b.depth; }},
      {"decrease AutoEnableDepth", [](C b, C a) { return a.depth < b.depth; }},
      {"reset simulation", [](C, C a) { return a.fired == 0; }},
  };
  const std::vector<std::string> lines = printedLines();
  ASSERT_EQ(lines.size(), std::size(effects));

  for (std::size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i]);
    // "Press:\t'w' to increase speed." on the first line, "\t's' to decrease speed." after it
    const std::string& line = lines[i];
    const std::size_t tab = line.find("\t'");
    ASSERT_EQ(line.substr(0, tab), i == 0 ? "Press:" : "");
    ASSERT_EQ(line.compare(tab + 3, 5, "' to "), 0);
    ASSERT_EQ(line.back(), '.');
    const char key = line[tab + 2];
    EXPECT_EQ(line.substr(tab + 8, line.size() - tab - 9), effects[i].says);

    // A fresh game for each key, moving and steered a little, the cannon turned and raised off
    // its rest, a shot fired and the auto-enable depth above its floor.
    endGame();
    startFreshGame();
    press("wwajii ");
    dWorldSetAutoEnableDepthSF1(game.world, 5);
    const Controls before = controls();
    command(key);
    EXPECT_TRUE(effects[i].done(before, controls()));
  }
}

}  // namespace
