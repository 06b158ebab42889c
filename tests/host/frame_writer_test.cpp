// ctrl-w's frames handed to the writer: every one reaches a file of its own, in full, however small
// the queue and whatever else writes in the folder; a frame that cannot be written stops the
// recording with one line, and the count said is the count on disk.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "frame_writer.h"
#include "png_image.h"
#include "stop_signals.h"

namespace {

namespace fs = std::filesystem;

// A picture whose pixels say which frame it is.
Image numbered(int frame) {
  Image image{32, 24, std::vector<std::uint8_t>(32 * 24 * 4)};
  for (std::size_t i = 0; i < image.rgba.size(); ++i)
    image.rgba[i] = static_cast<std::uint8_t>(i % 4 == 3 ? 255 : (frame * 7 + int(i)) % 251);
  return image;
}

class FrameWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir);
    fs::current_path(dir);
  }
  void TearDown() override {
    fs::current_path(before);
    fs::remove_all(dir);
  }
  static std::string name(int frame, int copy = 1) {
    char text[32];
    if (copy == 1)
      std::snprintf(text, sizeof text, "frame%05d.png", frame);
    else
      std::snprintf(text, sizeof text, "frame%05d-%d.png", frame, copy);
    return text;
  }
  void expectFrame(const std::string& file, int frame) {
    Image image;
    std::string error;
    ASSERT_TRUE(readPng(file, image, error)) << error;
    EXPECT_EQ(image.rgba, numbered(frame).rgba) << file;
  }
  fs::path before = fs::current_path();
  fs::path dir = fs::temp_directory_path() / ("cannoncar_frames_" + std::to_string(::getpid()));
};

TEST_F(FrameWriterTest, EveryFrameIsWrittenAndCountedWhateverTheQueue) {
  struct Case {
    int threads;
    std::size_t capacity;
  };
  for (Case c : {Case{0, 1}, Case{1, 1}, Case{2, 4}, Case{3, 2}}) {
    SCOPED_TRACE(std::to_string(c.threads) + " threads, queue " + std::to_string(c.capacity));
    constexpr int kFrames = 12;
    testing::internal::CaptureStdout();
    {
      FrameWriter writer(c.threads, c.capacity);
      ASSERT_TRUE(writer.begin(5));
      for (int frame = 5; frame < 5 + kFrames; ++frame) writer.write(frame, numbered(frame));
      EXPECT_TRUE(writer.end());
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "ctrl-w: writing frames to " + fs::current_path().string() + " from frame 5\n" +
                  "ctrl-w: 12 frames written\n");
    for (int frame = 5; frame < 5 + kFrames; ++frame) expectFrame(name(frame), frame);
    for (const auto& entry : fs::directory_iterator(dir)) fs::remove(entry.path());
  }
}

// Two games writing frames in one folder: each frame in a file of its own, none damaged.
TEST_F(FrameWriterTest, TwoWritersInOneFolderNeverShareAFile) {
  constexpr int kFrames = 20;
  testing::internal::CaptureStdout();
  {
    FrameWriter a(2, 2), b(2, 2);
    a.begin(0);
    b.begin(0);
    std::thread other([&] {
      for (int frame = 0; frame < kFrames; ++frame) b.write(frame, numbered(1000 + frame));
    });
    for (int frame = 0; frame < kFrames; ++frame) a.write(frame, numbered(frame));
    other.join();
    EXPECT_TRUE(a.end());
    EXPECT_TRUE(b.end());
  }
  testing::internal::GetCapturedStdout();
  for (int frame = 0; frame < kFrames; ++frame) {
    Image first, second;
    std::string error;
    ASSERT_TRUE(readPng(name(frame), first, error)) << error;
    ASSERT_TRUE(readPng(name(frame, 2), second, error)) << error;
    // one of each game's pictures under the two names
    const bool ours = first.rgba == numbered(frame).rgba;
    EXPECT_EQ((ours ? second : first).rgba, numbered(1000 + frame).rgba) << frame;
    EXPECT_EQ((ours ? first : second).rgba, numbered(frame).rgba) << frame;
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2 * kFrames);
}

// A frame that cannot be written (the working directory removed, a full disk) stops the recording
// with one line; the count said is the count on disk.
TEST_F(FrameWriterTest, AFailedFrameStopsTheRecordingWithOneLine) {
  for (int threads : {0, 2}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    fs::create_directories(dir);
    fs::current_path(dir);
    FrameWriter writer(threads, 2);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    ASSERT_TRUE(writer.begin(0));
    for (int frame = 0; frame < 3; ++frame) writer.write(frame, numbered(frame));
    // the first three whole on disk before the folder goes
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (int frame = 0; frame < 3; ++frame) {
      Image image;
      std::string error;
      while (!readPng(name(frame), image, error)) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << error;
        std::this_thread::yield();
      }
    }
    fs::remove_all(dir);
    for (int frame = 3; frame < 10; ++frame) writer.write(frame, numbered(frame));
    EXPECT_FALSE(writer.end());
    EXPECT_TRUE(writer.stopped());
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said,
              "cannoncar: cannot write frame picture 'frame00003.png': No such file or directory; "
              "ctrl-w stopped at frame 3\n");
    EXPECT_NE(testing::internal::GetCapturedStdout().find("ctrl-w: 3 frames written\n"),
              std::string::npos);
    // a new recording starts afresh
    fs::create_directories(dir);
    fs::current_path(dir);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(writer.begin(20));
    writer.fail(20, "cannot draw a picture of 9000x9000");
    writer.write(21, numbered(21));
    EXPECT_FALSE(writer.end());
    EXPECT_NE(testing::internal::GetCapturedStdout().find("ctrl-w: 0 frames written\n"),
              std::string::npos);
    EXPECT_FALSE(fs::exists(name(21)));
  }
}

TEST_F(FrameWriterTest, AGoneWorkingDirectoryIsSaidAndNothingIsRecorded) {
  fs::remove_all(dir);
  FrameWriter writer(1, 1);
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  EXPECT_FALSE(writer.begin(0));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "cannoncar: ctrl-w cannot write frames: the working directory is gone (No such file or "
            "directory)\n");
}

// A stop signal that comes while frames are queued lets every one of them reach its file: the run
// ends after them, as documented, with exit 0.
TEST_F(FrameWriterTest, AStopSignalLetsEveryQueuedFrameBeWritten) {
  // In a process of its own: the signal stays caught for the rest of the process.
  EXPECT_EXIT(
      {
        catchStopSignals();
        FrameWriter writer(2, 8);
        writer.begin(0);
        raise(SIGTERM);
        for (int frame = 0; frame < 8; ++frame) writer.write(frame, numbered(frame));
        const bool ok = writer.end();
        // the signal came, and its grace alarm is called off
        std::exit(ok && stopRequested() ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
  for (int frame = 0; frame < 8; ++frame) expectFrame(name(frame), frame);
}

// Frames still queued when the writer goes are written before it is gone.
TEST_F(FrameWriterTest, QueuedFramesAreWrittenBeforeTheWriterGoes) {
  testing::internal::CaptureStdout();
  {
    FrameWriter writer(1, 8);
    writer.begin(0);
    for (int frame = 0; frame < 8; ++frame) writer.write(frame, numbered(frame));
  }
  testing::internal::GetCapturedStdout();
  for (int frame = 0; frame < 8; ++frame) EXPECT_TRUE(fs::exists(name(frame))) << frame;
}

// The writer's pictures are made for speed, never at the cost of a pixel: what is read back is
// what was handed over, and a picture that is not opaque keeps its alpha channel.
TEST_F(FrameWriterTest, WrittenFramesReadBackPixelForPixel) {
  struct Case {
    const char* name;
    int width, height;
    bool translucent;
    int colourType;  // in the file's header: 2 RGB, 6 RGBA
  };
  const Case cases[] = {
      {"opaque frame", 40, 30, false, 2},
      {"one pixel", 1, 1, false, 2},
      {"odd width, translucent", 7, 5, true, 6},
      {"one translucent pixel among opaque ones", 33, 3, true, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Image image = numbered(c.width + c.height);
    image.width = c.width;
    image.height = c.height;
    image.rgba.resize(std::size_t(c.width) * c.height * 4);
    for (std::size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
    // Steps and runs, as a rendered frame has them: the filter works on both.
    for (std::size_t i = 0; i + 3 < image.rgba.size(); i += 4)
      if ((i / 4) % 5 < 2) image.rgba[i] = image.rgba[i + 1] = 200;
    if (c.translucent) image.rgba[image.rgba.size() - 1] = 17;
    if (c.translucent && c.width > 20) image.rgba[3] = 0;
    testing::internal::CaptureStdout();
    {
      FrameWriter writer(1, 1);
      EXPECT_TRUE(writer.begin(0));
      writer.write(0, image);
      EXPECT_TRUE(writer.end());
    }
    testing::internal::GetCapturedStdout();
    const std::string file = name(0);
    std::string error;
    Image back;
    ASSERT_TRUE(readPng(file, back, error)) << error;
    EXPECT_EQ(back.width, c.width);
    EXPECT_EQ(back.height, c.height);
    EXPECT_EQ(back.rgba, image.rgba);
    std::ifstream in(file, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    ASSERT_GT(bytes.size(), 25u);
    EXPECT_EQ(bytes[25], c.colourType);
    fs::remove(file);
  }
}

// libpng's error comes back through its jump as a failed write, the file removed.
TEST_F(FrameWriterTest, AQuickPictureThatCannotBeWrittenFailsWithAReason) {
  std::string error;
  EXPECT_FALSE(writePng("/dev/full", numbered(1), error, "frame picture", PngEffort::Fast));
  EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;
}

}  // namespace
