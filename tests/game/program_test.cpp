// What main does around the host's loop: the callback table it hands the host, and a run's ends,
// the key summary once at the start and the totals only once the engine has gone.
#include <gtest/gtest.h>
#include <ode/ode.h>

#include <string>
#include <string_view>
#include <vector>

#include "controls/controls.h"
#include "core/game_state.h"
#include "core/program.h"
#include "core/start.h"
#include "frame_calls.h"
#include "sim/sim.h"
#include "tests/game/game_fixture.h"
#include "tests/support/fresh_game.h"

namespace {

// The program's arguments as main gets them: its name first, then the given ones.
class Arguments {
 public:
  explicit Arguments(const std::vector<std::string>& given) : text_(given) {
    text_.insert(text_.begin(), "cannoncar");
    for (std::string& t : text_) argv_.push_back(t.data());
    argv_.push_back(nullptr);
  }
  int argc() const { return static_cast<int>(text_.size()); }
  char** argv() { return argv_.data(); }

 private:
  std::vector<std::string> text_;
  std::vector<char*> argv_;
};

TEST(GameCallbacksTest, TextureDirectoryIsALoneArgumentOrTextures) {
  const struct {
    std::vector<std::string> given;
    const char* textures;
  } cases[] = {
      {{}, "textures"},
      {{"my textures"}, "my textures"},
      // whatever a lone argument holds: the host decides what a lone option means to it
      {{"-notex"}, "-notex"},
      {{"mine", "-pause"}, "textures"},
      {{"--textures", "mine", "--headless"}, "textures"},
  };
  for (const auto& c : cases) {
    Arguments args(c.given);
    SCOPED_TRACE(args.argc());
    const dsFunctions fn = gameCallbacks(args.argc(), args.argv());
    EXPECT_STREQ(fn.path_to_textures, c.textures);
    EXPECT_EQ(fn.version, DS_VERSION);
    EXPECT_EQ(fn.start, &start);
    EXPECT_EQ(fn.step, &simLoop);
    EXPECT_EQ(fn.command, &command);
    EXPECT_EQ(fn.stop, nullptr);
  }
}

// Notes, for every text printed, whether the world, the space and the contact group were gone.
class PrintsAfterTheScene : public FrameCalls {
 public:
  const EngineFrees* frees = nullptr;
  const void* scene[3] = {};
  std::vector<bool> sceneGone;

  void print(std::string_view text) override {
    sceneGone.push_back(frees && frees->freed(scene[0]) && frees->freed(scene[1]) &&
                        frees->freed(scene[2]));
    FrameCalls::print(text);
  }
};

TEST(ProgramTest, RunPrintsTheSummaryOnceAndTheTotalsOnceTheEngineHasGone) {
  PrintsAfterTheScene backend;
  setBackend(&backend);
  startFreshGame();
  Arguments args({});
  dsFunctions fn = gameCallbacks(args.argc(), args.argv());

  ::testing::internal::CaptureStdout();
  // as the host calls the game: frames with shots, a reset, paused frames
  fn.start();
  for (int frame = 0; frame < 40; ++frame) {
    if (frame == 20) fn.command('r');
    if (frame % 5 == 0) fn.command(' ');
    fn.step(frame >= 30 ? 1 : 0);
  }
  const int score = game.score;
  ASSERT_EQ(game.missilesFired, 4);
  backend.scene[0] = game.world;
  backend.scene[1] = game.space;
  backend.scene[2] = game.contactGroup;
  backend.clear();
  backend.sceneGone.clear();
  {
    EngineFrees frees;
    backend.frees = &frees;
    closeGame();
    backend.frees = nullptr;
  }
  const std::string out = ::testing::internal::GetCapturedStdout();
  // the engine is initialised once per test process; the tests that follow need it again
  dInitODE();
  setBackend(nullptr);

  EXPECT_EQ(out.find("Press:"), 0u);
  EXPECT_EQ(out.find("Press:", 1), std::string::npos);
  EXPECT_EQ(backend.prints, std::vector<std::string>{"총점수 : " + std::to_string(score) +
                                                     "  사용한 미사일 수 : 4\n"});
  EXPECT_EQ(backend.sceneGone, std::vector<bool>{true});
}

}  // namespace
