// The one run loop with a driver and a presenter of the test's own: the session's start and a
// failed one, the keys and the frames, ctrl-w's pictures written on threads, the screenshot, and
// the end once the trace has failed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "core/drawstuff.h"
#include "png_image.h"
#include "run_loop.h"
#include "session.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

int stepsRun = 0;

// A box that moves one step along x with every step the game runs.
void movingStep(int pause) {
  if (!pause) ++stepsRun;
  const double pos[3] = {double(stepsRun), 0, 1};
  const double R[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  const double sides[3] = {1, 1, 1};
  dsDrawBox(pos, R, sides);
}

std::vector<int> commands;
void remember(int cmd) {
  commands.push_back(cmd);
}

// Keys by frame, and what the loop told it.
struct ScriptedDriver : Driver {
  std::vector<std::vector<Key>> keysByFrame;
  int starts = 0;
  long keysAsked = 0;
  const FrameCalls* frame = nullptr;
  std::vector<float> ranWithBoxAt;

  void started(Session&, const FrameCalls& f) override {
    ++starts;
    frame = &f;
  }
  std::vector<Key> keys(Session&) override {
    const long at = keysAsked++;
    return at < long(keysByFrame.size()) ? keysByFrame[at] : std::vector<Key>{};
  }
  void ran(Session&, const FrameCalls& f) override {
    EXPECT_EQ(&f, frame);
    ranWithBoxAt.push_back(f.draws.empty() ? -1 : f.draws[0].pos[0]);
  }
};

// A picture of 2 x 1 pixels whose red says where the box was, and whose green the view's width.
struct FakePictures : Presenter {
  std::vector<float> shownBoxAt;     // every frame presented
  std::vector<float> picturedBoxAt;  // those whose picture was asked for
  bool failing = false;
  bool isGone = false;

  bool present(const FrameCalls& frame, const View& view, Image* picture,
               std::string& why) override {
    const float at = frame.draws.empty() ? -1 : frame.draws[0].pos[0];
    shownBoxAt.push_back(at);
    if (!picture) return true;
    picturedBoxAt.push_back(at);
    if (failing) {
      why = "the picture broke";
      return false;
    }
    *picture =
        Image{2, 1, {std::uint8_t(at), std::uint8_t(view.width % 256), 0, 255, 0, 0, 0, 255}};
    return true;
  }
  bool gone() const override { return isGone; }
};

class RunLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    stepsRun = 0;
    commands.clear();
    // ctrl-w writes its pictures into the working directory.
    before = fs::current_path();
    fs::current_path(dir);
  }
  void TearDown() override { fs::current_path(before); }

  // Runs a session of the moving box with these options through the loop; what it said on
  // stderr goes to `said`.
  ExitStatus run(Options options, Driver& driver, Presenter* presenter, std::optional<long> limit) {
    session.emplace(options, &game, 800, 600);
    std::string error;
    EXPECT_TRUE(session->open(error)) << error;
    ::testing::internal::CaptureStderr();
    const ExitStatus status = runFrames(*session, driver, presenter, limit);
    said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(session->frameBackend(), nullptr) << "the session left pointing at the loop's frame";
    return status;
  }

  Image written(const std::string& name) {
    Image image;
    std::string error;
    EXPECT_TRUE(readPng((dir / name).string(), image, error)) << error;
    return image;
  }

  TempDir dir;
  fs::path before;
  dsFunctions game{DS_VERSION, nullptr, movingStep, remember, nullptr, "textures"};
  std::optional<Session> session;
  std::string said;
};

TEST_F(RunLoopTest, EachFrameGetsItsKeysAndGoesToThePresenterUnderItsView) {
  ScriptedDriver driver;
  driver.keysByFrame = {{{HostKey::None, 'a'}}, {}, {{HostKey::Pause, 0}, {HostKey::None, 'b'}}};
  FakePictures pictures;
  EXPECT_EQ(run(Options{}, driver, &pictures, 5), ExitStatus::Ok);
  EXPECT_EQ(driver.starts, 1);
  EXPECT_EQ(session->framesRun(), 5);
  EXPECT_EQ(commands, (std::vector<int>{'a', 'b'}));
  EXPECT_TRUE(session->paused());
  // Paused from frame 2 on: the box stays where frame 1 left it.
  EXPECT_EQ(driver.ranWithBoxAt, (std::vector<float>{1, 2, 2, 2, 2}));
  EXPECT_EQ(pictures.shownBoxAt, driver.ranWithBoxAt);
  EXPECT_TRUE(pictures.picturedBoxAt.empty());
  EXPECT_EQ(said, "");
}

TEST_F(RunLoopTest, AKeyThatClosesEndsTheRunBeforeItsFrame) {
  ScriptedDriver driver;
  driver.keysByFrame = {{}, {}, {{HostKey::Close, 0}}};
  FakePictures pictures;
  EXPECT_EQ(run(Options{}, driver, &pictures, std::nullopt), ExitStatus::Ok);
  EXPECT_EQ(session->framesRun(), 2);
  EXPECT_TRUE(session->closed());
}

// Whatever made the start fail, the session is left pointing at no frame of the loop's: the
// run's end (its totals, the out-of-memory path) draws nowhere.
TEST_F(RunLoopTest, AFailedStartIsOneLineAndRefusedWithNoFrameRun) {
  Options options;
  options.recordFile = "/dev/full";
  ScriptedDriver driver;
  FakePictures pictures;
  EXPECT_EQ(run(options, driver, &pictures, 5), ExitStatus::Refused);
  EXPECT_EQ(session->framesRun(), 0);
  EXPECT_EQ(driver.starts, 0);
  EXPECT_TRUE(pictures.shownBoxAt.empty());
  EXPECT_TRUE(said.starts_with("cannoncar: cannot write key record '/dev/full'")) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

TEST_F(RunLoopTest, CtrlWWritesEachFramesPictureUnderTheFramesNumber) {
  std::ofstream(dir / "keys.txt") << "1 ctrl-w\n4 ctrl-w\n";
  Options options;
  options.keysFile = (dir / "keys.txt").string();
  ScriptedDriver driver;
  FakePictures pictures;
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(run(options, driver, &pictures, 6), ExitStatus::Ok);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(pictures.picturedBoxAt, (std::vector<float>{2, 3, 4}));
  // Written on the writer's threads, each under its own frame's number, whole.
  for (int frame : {1, 2, 3}) {
    const Image image = written("frame0000" + std::to_string(frame) + ".png");
    ASSERT_EQ(image.rgba.size(), 8u) << frame;
    EXPECT_EQ(image.rgba[0], frame + 1) << frame;
    EXPECT_EQ(image.rgba[1], 800 % 256) << frame;
  }
  EXPECT_FALSE(fs::exists(dir / "frame00000.png"));
  EXPECT_FALSE(fs::exists(dir / "frame00004.png"));
  EXPECT_NE(out.find("ctrl-w: 3 frames written"), std::string::npos) << out;
}

TEST_F(RunLoopTest, APictureThatCannotBeDrawnIsSaidAndTheRunGoesOnAsAFailedOne) {
  std::ofstream(dir / "keys.txt") << "1 ctrl-w\n3 ctrl-w\n";
  Options options;
  options.keysFile = (dir / "keys.txt").string();
  ScriptedDriver driver;
  FakePictures pictures;
  pictures.failing = true;
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(run(options, driver, &pictures, 5), ExitStatus::Failed);
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(session->framesRun(), 5);
  // the first frame that cannot be drawn stops the recording, in one line; the second ctrl-w
  // (frame 3) starts another, which stops the same way
  EXPECT_EQ(
      said,
      "cannoncar: cannot write frame picture of frame 1: the picture broke; ctrl-w stopped at "
      "frame 1\n"
      "cannoncar: cannot write frame picture of frame 3: the picture broke; ctrl-w stopped at "
      "frame 3\n");
  EXPECT_FALSE(session->writingFrames());
}

TEST_F(RunLoopTest, TheScreenshotIsTheLastFramesPictureUnderTheViewTheRunLeft) {
  Options options;
  options.screenshotFile = (dir / "shot.png").string();
  ScriptedDriver driver;
  FakePictures pictures;
  struct Resizing : ScriptedDriver {
    void ran(Session& s, const FrameCalls& f) override {
      ScriptedDriver::ran(s, f);
      s.view().width = 300;  // a window resized after its last frame
    }
  } resizing;
  EXPECT_EQ(run(options, resizing, &pictures, 3), ExitStatus::Ok);
  EXPECT_EQ(pictures.picturedBoxAt, (std::vector<float>{3}));
  const Image shot = written("shot.png");
  ASSERT_EQ(shot.rgba.size(), 8u);
  EXPECT_EQ(shot.rgba[0], 3);
  EXPECT_EQ(shot.rgba[1], 300 % 256);

  pictures.failing = true;
  EXPECT_EQ(run(options, driver, &pictures, 2), ExitStatus::Failed);
  EXPECT_EQ(said, "cannoncar: cannot write screenshot '" + options.screenshotFile +
                      "': the picture broke\n");
}

// A window whose display is lost draws nothing more: ctrl-w writes no picture and no screenshot
// is taken, without a line for each.
TEST_F(RunLoopTest, APresenterThatIsGoneIsAskedForNoPicture) {
  std::ofstream(dir / "keys.txt") << "0 ctrl-w\n";
  Options options;
  options.keysFile = (dir / "keys.txt").string();
  options.screenshotFile = (dir / "shot.png").string();
  ScriptedDriver driver;
  FakePictures pictures;
  pictures.isGone = true;
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(run(options, driver, &pictures, 3), ExitStatus::Ok);
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(pictures.shownBoxAt.size(), 3u);
  EXPECT_TRUE(pictures.picturedBoxAt.empty());
  EXPECT_FALSE(fs::exists(dir / "shot.png"));
  EXPECT_FALSE(fs::exists(dir / "frame00000.png"));
  EXPECT_EQ(said, "");
}

// Once the trace has lost a write the rest of the run is lost too: headless, no frame is played
// for it; a window's player plays on.
TEST_F(RunLoopTest, TheRunStopsOnceTheTraceHasFailedUnlessTheDriverPlaysOn) {
  Options options;
  options.traceFile = "/dev/full";
  ScriptedDriver headless;
  EXPECT_EQ(run(options, headless, nullptr, 1000), ExitStatus::Ok);
  EXPECT_TRUE(session->outputFailed());
  EXPECT_EQ(session->framesRun(), 0);
  std::string error;
  EXPECT_FALSE(session->finish(error));

  struct PlayingOn : ScriptedDriver {
    bool playsOnWithoutOutputs() const override { return true; }
  } window;
  EXPECT_EQ(run(options, window, nullptr, 20), ExitStatus::Ok);
  EXPECT_TRUE(session->outputFailed());
  EXPECT_EQ(session->framesRun(), 20);
  EXPECT_FALSE(session->finish(error));
}

// Without a presenter the frames go to the trace alone: nothing keeps their calls.
TEST_F(RunLoopTest, WithoutAPresenterTheFramesCallsAreNotKept) {
  ScriptedDriver driver;
  EXPECT_EQ(run(Options{}, driver, nullptr, 3), ExitStatus::Ok);
  EXPECT_EQ(session->framesRun(), 3);
  EXPECT_EQ(driver.ranWithBoxAt, (std::vector<float>{-1, -1, -1}));
}

}  // namespace
