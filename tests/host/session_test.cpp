// The host's session driven with a small stand-in game: key delivery, host keys, traces and
// key records.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/drawstuff.h"
#include "frame_calls.h"
#include "frame_writer.h"
#include "hud_status.h"
#include "session.h"
#include "stop_signals.h"
#include "tests/support/temp_dir.h"

namespace {

// Log shared by the fake game's callbacks; each entry shows which callback ran and with what
// value, so tests compare the whole sequence of calls in order.
std::vector<std::string> events;

// Sets the viewpoint during start; these exact numbers come back in the trace header's "viewpoint"
// and stay there even when --view replaces the camera afterwards.
void fakeStart() {
  const float xyz[3] = {1, 2, 3.5f};
  const float hpr[3] = {-145.5f, -22.5f, 0.25f};
  dsSetViewpoint(xyz, hpr);
  events.push_back("start");
}

// Each call logs the pause flag, then draws a wood-textured box and cylinder and prints one line,
// so every frame's trace line has the same draws and only the pause value in the print changes.
void fakeStep(int pause) {
  events.push_back("step " + std::to_string(pause));
  dsSetTexture(DS_WOOD);
  dsSetColor(0.3f, 1, 0.3f);
  const double pos[3] = {0.1, -2, 1e-7};
  // Twelve values, three rows of four; the trace keeps nine of them, without each row's fourth
  // value.
  const double R[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  const double sides[3] = {3.5, 2.5, 1};
  dsDrawBox(pos, R, sides);
  // The quotes and the trailing break test the trace's escaping: they come out as \" and \n, while
  // the non-ASCII text is written unchanged.
  dsPrint("현제 점수 : %d \"x\"\n", pause);
  dsDrawCylinder(pos, R, 2.0, 0.25);
}

void fakeCommand(int cmd) {
  // Game keys arrive as their codes, so 'w' logs as "key 119" and 'a' as "key 97".
  events.push_back("key " + std::to_string(cmd));
}

dsFunctions fakeGame() {
  // The texture path "textures" is what the trace header and the texture-directory test read back;
  // the callback slot before it is left null.
  return dsFunctions{DS_VERSION, fakeStart, fakeStep, fakeCommand, nullptr, "textures"};
}

class SessionTest : public ::testing::Test {
 protected:
  // events is global, so it must be emptied before each test or one test's calls would leak into
  // the next.
  void SetUp() override { events.clear(); }

  TempDir dir;
  dsFunctions game = fakeGame();
};

TEST_F(SessionTest, KeysComeBeforeTheirFrameAndHostKeysNeverReachTheGame) {
  // Trace: frame 0 delivers 'w' before step 0, and frame 1 steps normally. At frame 2, ctrl-p
  // pauses and 'a' still reaches the game. The two ctrl-o at frame 3 make frames 3 and 4 each a
  // single unpaused step. Frame 5 is paused, ctrl-p resumes at 6, and ctrl-x closes at 7, so 'b'
  // is never delivered.
  std::ofstream(dir / "keys.txt") << "0 w\n2 ctrl-p a\n3 ctrl-o ctrl-o\n6 ctrl-p\n7 ctrl-x b\n";
  Options options;
  options.keysFile = (dir / "keys.txt").string();
  Session session(options, &game, 800, 600);
  std::string error;
  ASSERT_TRUE(session.open(error)) << error;
  ASSERT_TRUE(session.start(error)) << error;
  // runFrame returns false once the session is closed, so this loop runs until the script's
  // ctrl-x.
  while (session.runFrame({})) {
  }
  const std::vector<std::string> expected = {
      "start",  "key 119", "step 0", "step 0", "key 97",  // frames 0, 1, then pause at 2
      "step 1", "step 0",  "step 0", "step 1",            // two single steps at 3 and 4
      "step 0"};                                          // running again at 6; 7 closes
  EXPECT_EQ(events, expected);
  // Frames 0 to 6 ran; frame 7 closed the session without calling step.
  EXPECT_EQ(session.framesRun(), 7);
  EXPECT_TRUE(session.closed());
  EXPECT_TRUE(session.finish(error));
}

TEST_F(SessionTest, TraceHasTheHeaderAndOneLinePerFrame) {
  // code:65 is delivered as the raw key code 65. The ctrl-p on the same frame already makes that
  // frame's step see pause 1.
  std::ofstream(dir / "keys.txt") << "1 code:65 ctrl-p\n";
  Options options;
  options.keysFile = (dir / "keys.txt").string();
  options.traceFile = (dir / "trace.jsonl").string();
  Session session(options, &game, 800, 600);
  std::string error;
  ASSERT_TRUE(session.open(error)) << error;
  ASSERT_TRUE(session.start(error)) << error;
  ASSERT_TRUE(session.runFrame({}));
  ASSERT_TRUE(session.runFrame({}));
  ASSERT_TRUE(session.finish(error)) << error;

  std::string trace = readFile(dir / "trace.jsonl");
  // The header line holds the size given to Session, the game's texture path and the viewpoint its
  // start set.
  const std::string header =
      "{\"width\":800,\"height\":600,\"textures\":\"textures\",\"viewpoint\":{\"xyz\":[1,2,3.5],"
      "\"hpr\":[-145.5,-22.5,0.25]}}\n";
  // The same draws appear on every frame line, each carrying its own colour and texture; DS_WOOD
  // is written as 1, and 1e-7 is written as 1e-07.
  const std::string draws =
      "\"draws\":[{\"op\":\"box\",\"pos\":[0.1,-2,1e-07],"
      "\"R\":[1,0,0,0,1,0,0,0,1],\"sides\":[3.5,2.5,1],\"color\":[0.3,1,0.3],"
      "\"texture\":1},{\"op\":\"cylinder\",\"pos\":[0.1,-2,1e-07],"
      "\"R\":[1,0,0,0,1,0,0,0,1],\"length\":2,\"radius\":0.25,"
      "\"color\":[0.3,1,0.3],\"texture\":1}]}\n";
  // Layout: the header, one line per frame with its keys (game codes as numbers, host keys as
  // names), then an end line with the frame count.
  const std::string expected =
      header + "{\"frame\":0,\"pause\":0,\"keys\":[],\"prints\":[\"현제 점수 : 0 \\\"x\\\"\\n\"]," +
      draws + "{\"frame\":1,\"pause\":1,\"keys\":[65,\"ctrl-p\"],\"prints\":[\"현제 점수 : 1 " +
      "\\\"x\\\"\\n\"]," + draws + "{\"end\":\"whole\",\"frames\":2}\n";
  EXPECT_EQ(trace, expected);
}

// --view overrides the camera the game's start has set; the trace keeps both.
TEST_F(SessionTest, ViewOptionReplacesTheGamesCameraAfterItsStart) {
  Options options;
  // The first three values become xyz and the last three hpr.
  options.view = std::array<float, 6>{-4, 0.5f, 12, 30, -60, 1.25f};
  options.traceFile = (dir / "trace.jsonl").string();
  Session session(options, &game, 800, 600);
  std::string error;
  ASSERT_TRUE(session.open(error)) << error;
  ASSERT_TRUE(session.start(error)) << error;
  float xyz[3], hpr[3];
  // Read right after start, the camera is the option's view and not the one fakeStart set.
  dsGetViewpoint(xyz, hpr);
  EXPECT_EQ(std::vector<float>(xyz, xyz + 3), (std::vector<float>{-4, 0.5f, 12}));
  EXPECT_EQ(std::vector<float>(hpr, hpr + 3), (std::vector<float>{30, -60, 1.25f}));
  ASSERT_TRUE(session.runFrame({}));
  ASSERT_TRUE(session.finish(error)) << error;
  const std::string trace = readFile(dir / "trace.jsonl");
  // Only the first line is compared; it keeps the game's viewpoint and adds the override under
  // "view".
  EXPECT_EQ(trace.substr(0, trace.find('\n') + 1),
            "{\"width\":800,\"height\":600,\"textures\":\"textures\",\"viewpoint\":{\"xyz\":"
            "[1,2,3.5],\"hpr\":[-145.5,-22.5,0.25]},\"view\":{\"xyz\":[-4,0.5,12],"
            "\"hpr\":[30,-60,1.25]}}\n");
}

TEST_F(SessionTest, ARecordReplaysTheSameKeysOnTheSameFrames) {
  Options recording;
  recording.recordFile = (dir / "record.txt").string();
  std::vector<std::string> played;
  {
    Session session(recording, &game, 800, 600);
    std::string error;
    ASSERT_TRUE(session.open(error)) << error;
    ASSERT_TRUE(session.start(error)) << error;
    // One list per frame. HostKey::None carries a game key code, including a negative one; Close
    // on the last frame ends the recording.
    const std::vector<std::vector<Key>> typed = {
        {{HostKey::None, 'w'}}, {}, {{HostKey::Pause, 0}, {HostKey::None, ' '}},
        {{HostKey::Step, 0}},   {}, {{HostKey::None, -3}, {HostKey::Close, 0}}};
    // The result is ignored because the last frame's Close is what ends the run.
    for (const auto& keys : typed) session.runFrame(keys);
    ASSERT_TRUE(session.finish(error)) << error;
    // Copied inside the block, so the recording session ends before its file is read as a script.
    played = events;
  }
  events.clear();
  Options replay;
  // The record is read back as a key script, so it must use the script's own format.
  replay.keysFile = (dir / "record.txt").string();
  Session session(replay, &game, 800, 600);
  std::string error;
  ASSERT_TRUE(session.open(error)) << error;
  ASSERT_TRUE(session.start(error)) << error;
  while (session.runFrame({})) {
  }
  EXPECT_EQ(events, played);
}

TEST_F(SessionTest, ALoneHostOptionLeavesTheDefaultTextureDirectory) {
  struct Case {
    const char* argument;  // the game's lone argument, which it takes for the directory
    const char* directory;
  };
  for (const Case& c :
       {Case{"-noshadow", "textures"}, Case{"-pause", "textures"}, Case{"mytex", "mytex"}}) {
    const char* argv[] = {"cannoncar", c.argument};
    // -noshadow and -pause are parsed as host options, yet the game still sees them as its lone
    // argument; the session must then keep "textures" as the directory, while a non-option
    // argument such as "mytex" is used as given.
    OptionsResult parsed = parseOptions(2, argv);
    ASSERT_EQ(parsed.error, "");
    game.path_to_textures = c.argument;
    Session session(parsed.options, &game, 800, 600);
    EXPECT_EQ(session.view().textureDir, c.directory) << c.argument;
  }
}

TEST_F(SessionTest, TheRecordEndsWhereTheRunEndedWhateverEndedIt) {
  Options recording;
  recording.recordFile = (dir / "record.txt").string();
  std::vector<std::string> played;
  {
    Session session(recording, &game, 800, 600);
    std::string error;
    ASSERT_TRUE(session.open(error)) << error;
    ASSERT_TRUE(session.start(error)) << error;
    const Key w{HostKey::None, 'w'};
    // Four frames of 'w' and no close key, so only the frame count ends this run.
    for (int frame = 0; frame < 4; ++frame) session.runFrame(std::span<const Key>(&w, 1));
    ASSERT_TRUE(session.finish(error)) << error;  // ended by a frame count, not by ctrl-x
    played = events;
  }
  const std::string record = readFile(dir / "record.txt");
  // finish adds a ctrl-x on the frame after the last one run (here 4), so a replay stops exactly
  // where the recording stopped.
  EXPECT_TRUE(record.ends_with("3 w\n4 ctrl-x\n")) << record;
  events.clear();
  Options replay;
  replay.keysFile = (dir / "record.txt").string();
  Session session(replay, &game, 800, 600);
  std::string error;
  ASSERT_TRUE(session.open(error)) << error;
  ASSERT_TRUE(session.start(error)) << error;
  while (session.runFrame({})) {
  }
  EXPECT_EQ(events, played);
}

TEST_F(SessionTest, FilesThatCannotBeWrittenAreReported) {
  struct Case {
    // A pointer to a member of Options, so each case sets just one path field.
    std::string Options::*field;
    std::string path;
    const char* what;
  };
  // Each path lies inside a directory that does not exist, so open must fail and name both the
  // file's role and its path.
  const Case cases[] = {
      {&Options::traceFile, (dir / "missing" / "t.jsonl").string(), "cannot write trace"},
      {&Options::recordFile, (dir / "missing" / "r.txt").string(), "cannot write key record"},
      {&Options::keysFile, (dir / "missing" / "k.txt").string(), "cannot read key script"},
  };
  for (const Case& c : cases) {
    Options options;
    options.*c.field = c.path;
    Session session(options, &game, 800, 600);
    std::string error;
    EXPECT_FALSE(session.open(error));
    EXPECT_NE(error.find(c.what), std::string::npos) << error;
    EXPECT_NE(error.find(c.path), std::string::npos) << error;
  }
}

// A failed trace or record is said at once, in one line, and marked on the HUD; the session goes
// on (a window's game goes on), and the run ends as failed without saying it again. The record
// fails on a file size limit past its header, as on a disk that fills.
TEST_F(SessionTest, AFailedOutputIsSaidAtOnceAndTheRunEndsFailed) {
  // Called before the file size limit is lowered below, because writing past RLIMIT_FSIZE raises
  // SIGXFSZ, whose default action ends the process.
  ignoreWriteSignals();
  struct Case {
    std::string Options::*field;
    std::string path;
    std::string said;
    const char* marker;
  };
  const std::string record = (dir / "r.keys").string();
  // Every write to /dev/full fails with ENOSPC, so the trace fails on its first write. For the
  // record, only the message up to the first 60 characters of its path is compared.
  const Case cases[] = {
      {&Options::traceFile, "/dev/full",
       "cannoncar: cannot write trace '/dev/full': No space left on device\n", "TRACE FAILED"},
      {&Options::recordFile, record, "cannoncar: cannot write key record '" + record.substr(0, 60),
       "RECORD FAILED"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.marker);
    Options options;
    options.*c.field = c.path;
    options.hud = true;
    Session session(options, &game, 800, 600);
    std::string error;
    ASSERT_TRUE(session.open(error)) << error;
    ASSERT_TRUE(session.start(error)) << error;
    rlimit unlimited{}, limited{};
    getrlimit(RLIMIT_FSIZE, &unlimited);
    limited = unlimited;
    // past the record's header, and room for the captured line
    limited.rlim_cur = 1000;
    setrlimit(RLIMIT_FSIZE, &limited);
    const Key w{HostKey::None, 'w'};
    std::string said;
    // Stderr is captured per frame, so said ends up holding only the output of the frame that
    // first reported the failure.
    for (int frame = 0; frame < 1000 && said.empty(); ++frame) {
      testing::internal::CaptureStderr();
      ASSERT_TRUE(session.runFrame(std::span<const Key>(&w, 1)));
      said = testing::internal::GetCapturedStderr();
    }
    // Restored before the checks, so the files written afterwards are not cut short.
    setrlimit(RLIMIT_FSIZE, &unlimited);
    EXPECT_TRUE(said.starts_with(c.said)) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    // The session keeps running frames after an output has failed.
    ASSERT_TRUE(session.runFrame(std::span<const Key>(&w, 1)));
    EXPECT_TRUE(session.outputFailed());
    EXPECT_NE(session.view().status.find(c.marker), std::string::npos) << session.view().status;
    testing::internal::CaptureStderr();
    // finish returns false but prints nothing and leaves error empty, because the failure was
    // already reported.
    EXPECT_FALSE(session.finish(error));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(error, "");
  }
  // the record was cut back to its whole lines, and said so
  EXPECT_TRUE(readFile(record).ends_with(" w\n")) << readFile(record);
}

// A ctrl-w frame that cannot be written stops the recording: REC goes from the HUD at the next
// frame, the count said is what reached the disk, and the run ends as failed.
TEST_F(SessionTest, AFailedFrameStopsCtrlWAndItsRec) {
  const std::filesystem::path before = std::filesystem::current_path();
  // Frames are written to relative names such as frame00000.png, so the working directory is moved
  // into the temporary directory and restored at the end.
  std::filesystem::current_path(dir);
  std::ofstream("keys.txt") << "0 ctrl-w\n";
  Options options;
  options.keysFile = "keys.txt";
  options.hud = true;
  Session session(options, &game, 800, 600);
  FrameWriter writer(0, 1);
  session.setFrameWriter(&writer);
  std::string error;
  ASSERT_TRUE(session.open(error)) << error;
  ASSERT_TRUE(session.start(error)) << error;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  for (long frame = 0; frame < 4; ++frame) {
    ASSERT_TRUE(session.runFrame({}));
    // Writing stays on for frames 0 and 1. The failed write at frame 1 turns it off from frame 2,
    // and REC leaves the HUD at the same moment.
    EXPECT_EQ(session.writingFrames(), frame < 2) << frame;
    EXPECT_EQ(session.view().status.find("REC") != std::string::npos, frame < 2) << frame;
    if (session.writingFrames())
      writer.write(frame, [&](const std::string& path, std::string& why) {
        // The comma expression stores the reason and then returns false, so the write at frame 1
        // fails.
        if (frame == 1) return (why = "disk full", false);
        std::ofstream(path) << "picture";
        return true;
      });
  }
  const std::string said = testing::internal::GetCapturedStderr();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(said, "cannoncar: disk full; ctrl-w stopped at frame 1\n");
  // One frame is counted because only frame 0 reached the disk.
  EXPECT_NE(out.find("ctrl-w: 1 frame written\n"), std::string::npos) << out;
  EXPECT_TRUE(std::filesystem::exists("frame00000.png"));
  EXPECT_FALSE(std::filesystem::exists("frame00001.png"));
  // writer is declared after session and is therefore destroyed first, so it is detached here to
  // keep the session from holding a pointer to it.
  session.setFrameWriter(nullptr);
  // false with an empty error: the run failed, but that was already reported.
  EXPECT_FALSE(session.finish(error));
  EXPECT_EQ(error, "");
  std::filesystem::current_path(before);
}

TEST_F(SessionTest, TheHudShowsTheFrameTheSpeedTheMarkersAndTheLastLinePrinted) {
  // Trace: pageup doubles 30 to 60 and each pagedown halves it, giving 60, then 30, then 15.
  // ctrl-t and ctrl-s turn textures and shadows off, f1 turns help on, and f2 hides the HUD.
  std::ofstream(dir / "keys.txt") << "1 pageup ctrl-p ctrl-t\n2 pagedown pagedown f1 f2 ctrl-s\n";
  Options options;
  options.keysFile = (dir / "keys.txt").string();
  options.fps = 30;
  options.hud = true;
  Session session(options, &game, 800, 600);
  std::string error;
  ASSERT_TRUE(session.open(error)) << error;
  // options.hud turns both the overlay and the HUD on as soon as the session is opened.
  EXPECT_TRUE(session.view().overlay);
  EXPECT_TRUE(session.view().hud);
  ASSERT_TRUE(session.start(error)) << error;
  // Paused from frame 1: the simulation's frame stays the last one it ran.
  const std::vector<std::string> expected = {
      "frame 0   speed 30/s",
      "frame 0   speed 60/s   PAUSE   NO TEXTURES",
      "frame 0   speed 15/s   PAUSE   NO TEXTURES   NO SHADOWS",
  };
  for (const std::string& status : expected) {
    ASSERT_TRUE(session.runFrame({}));
    EXPECT_EQ(session.view().status, status);
  }
  EXPECT_TRUE(session.view().help);
  EXPECT_FALSE(session.view().hud);
  // The game printed "현제 점수 : 1 \"x\"\n" last (paused): kept as printed, without the break.
  EXPECT_EQ(session.view().printed, "현제 점수 : 1 \"x\"");
  ASSERT_TRUE(session.finish(error)) << error;

  // A new session starts without the last one's overlay, and without --hud draws none.
  Session plain(Options{}, &game, 800, 600);
  EXPECT_FALSE(plain.view().overlay);
  EXPECT_TRUE(plain.view().printed.empty());
}

// --video films from the start; ctrl-m ends the film and starts another, and REC shows while one
// is made.
TEST_F(SessionTest, CtrlMTurnsFilmingOffAndOnWithRecInTheHud) {
  Options options;
  options.videoFile = (dir / "film.mp4").string();
  options.hud = true;
  Session session(options, &game, 800, 600);
  std::string error;
  ASSERT_TRUE(session.open(error)) << error;
  ASSERT_TRUE(session.start(error)) << error;
  const Key film{HostKey::Film, 0};
  struct Step {
    bool press;
    bool filming;
    const char* status;
  };
  // Frame 0 films without any key; each press of ctrl-m then toggles filming, and REC follows it.
  const Step steps[] = {{false, true, "frame 0   speed 60/s   REC"},
                        {true, false, "frame 1   speed 60/s"},
                        {true, true, "frame 2   speed 60/s   REC"}};
  for (const Step& step : steps) {
    ASSERT_TRUE(session.runFrame(step.press ? std::span(&film, 1) : std::span<const Key>()));
    EXPECT_EQ(session.filming(), step.filming);
    EXPECT_EQ(session.view().status, step.status);
  }
  // a film that failed ends without a key: the next ctrl-m starts a new one
  session.filmEnded();
  EXPECT_FALSE(session.filming());
  ASSERT_TRUE(session.finish(error)) << error;
}

// A paused game's HUD stands still however the window's measured rate moves: the frame is the
// simulation's, which only ctrl-o moves on, and the rate the one shown when the pause began. The
// trace still counts every call of the step callback.
TEST_F(SessionTest, APausedGamesHudStandsStill) {
  std::ofstream(dir / "keys.txt") << "2 ctrl-p\n5 ctrl-o\n7 ctrl-p\n";
  Options options;
  options.keysFile = (dir / "keys.txt").string();
  options.hud = true;
  Session session(options, &game, 800, 600);
  std::string error;
  ASSERT_TRUE(session.open(error)) << error;
  ASSERT_TRUE(session.start(error)) << error;
  const std::vector<std::string> expected = {
      "frame 0   50.0 fps   speed 60/s",         "frame 1   51.0 fps   speed 60/s",
      "frame 1   51.0 fps   speed 60/s   PAUSE", "frame 1   51.0 fps   speed 60/s   PAUSE",
      "frame 1   51.0 fps   speed 60/s   PAUSE",
      "frame 2   51.0 fps   speed 60/s   PAUSE",  // ctrl-o: one frame run
      "frame 2   51.0 fps   speed 60/s   PAUSE", "frame 3   57.0 fps   speed 60/s",
  };
  for (std::size_t frame = 0; frame < expected.size(); ++frame) {
    // The measured rate rises by 1 on every frame, so any number that stays fixed in the status
    // shows the freeze.
    session.setMeasuredFps(50.0 + double(frame));
    ASSERT_TRUE(session.runFrame({}));
    EXPECT_EQ(session.view().status, expected[frame]) << "frame " << frame;
  }
  // framesRun counts all eight calls, paused ones included, even though the HUD's frame only
  // reaches 3.
  EXPECT_EQ(session.framesRun(), long(expected.size()));
  ASSERT_TRUE(session.finish(error)) << error;
}

TEST(HudStatus, ShowsTheMeasuredRateAndEveryMarker) {
  struct Case {
    HudStatus status;
    const char* line;
  };
  // An fps of -1 leaves the rate out, while 0 shows "0.0 fps", and 58.96 rounds to "59.0". A false
  // textures or shadows flag adds its NO marker. In the last case an eighth member set true shows
  // REC even though the fifth is false.
  const Case cases[] = {
      {{0, -1, 60, false, false, true, true}, "frame 0   speed 60/s"},
      {{1234, 58.96, 0.5, true, true, false, false},
       "frame 1234   59.0 fps   speed 0.5/s   PAUSE   REC   NO TEXTURES   NO SHADOWS"},
      {{7, 0, 480, false, true, true, true}, "frame 7   0.0 fps   speed 480/s   REC"},
      {{7, 0, 60, false, false, true, true, true}, "frame 7   0.0 fps   speed 60/s   REC"},
  };
  for (const Case& c : cases) EXPECT_EQ(hudStatusLine(c.status), c.line);
}

TEST(LastLinePrinted, IsTheLastNonEmptyLineOfTheLastText) {
  struct Case {
    const char* printed;
    const char* kept;
  };
  const Case cases[] = {
      {"총점수 : 12  사용한 미사일 수 : 16\n", "총점수 : 12  사용한 미사일 수 : 16"},
      {"one\ntwo\n\n", "two"},
      {"no break", "no break"},
      {"\n", "no break"},  // an empty line leaves the last one in place
  };
  // The cases run in order and share the printed state, so the "\n" case relies on the "no break"
  // print just before it.
  for (const Case& c : cases) {
    dsPrint("%s", c.printed);
    EXPECT_EQ(currentView().printed, c.kept) << c.printed;
  }
}

TEST(FrameCalls, KeepOneFramesCallsWithTheirColoursUntilTheNextBegins) {
  FrameCalls calls;
  // The ds calls go to calls until the backend is set to nullptr, after which they are dropped.
  setBackend(&calls);
  dsSetColor(0.5f, 0.5f, 1.0f);
  const float pos[3] = {1, 2, 3};
  const float R[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  // Outside a frame, as the game's tests call its step: kept until cleared.
  dsDrawSphere(pos, R, 0.5f);
  dsPrint("before\n");
  ASSERT_EQ(calls.draws.size(), 1u);
  // The colour set before the draw is stored with it; its blue channel is 1.
  EXPECT_EQ(calls.draws[0].color[2], 1.0f);
  EXPECT_EQ(calls.prints, std::vector<std::string>{"before\n"});
  // Starting a frame clears the calls made before it, so afterwards only the 0.25 sphere remains
  // and there are no prints.
  calls.beginFrame(FrameInfo{4, 1, {}});
  dsSetTexture(DS_WOOD);
  dsDrawSphere(pos, R, 0.25f);
  calls.endFrame();
  setBackend(nullptr);
  dsDrawSphere(pos, R, 9);  // the null backend drops it
  ASSERT_EQ(calls.draws.size(), 1u);
  EXPECT_EQ(calls.draws[0].radius, 0.25f);
  EXPECT_EQ(calls.draws[0].texture, DS_WOOD);
  EXPECT_TRUE(calls.prints.empty());
  // The texture set during the test is put back, so it does not carry into later tests.
  dsSetTexture(DS_NONE);
}

}  // namespace
