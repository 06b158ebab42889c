// Films written through the encoder's thread and read back as a player would: the codec, size, pace
// and every picture's colours; refused and failed films, and what they leave of the file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "film_reader.h"
#include "video_queue.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 64;
constexpr int kHeight = 48;
// How far a decoded colour may be from the one filmed: yuv420p's rounding and the codec's loss.
constexpr int kColourLoss = 12;

using Colour = std::array<std::uint8_t, 3>;
constexpr Colour kColours[] = {{200, 40, 40},  {40, 180, 60},   {30, 60, 200},
                               {230, 220, 50}, {128, 128, 128}, {20, 20, 20}};

Image solid(int width, int height, Colour colour) {
  Image image{width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 4)};
  for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
    std::copy(colour.begin(), colour.end(), image.rgba.begin() + std::ptrdiff_t(i));
    image.rgba[i + 3] = 255;
  }
  return image;
}

// Pixels that do not compress: a film of them outgrows a small limit within a few pictures.
Image noise(int frame, int width = kWidth, int height = kHeight) {
  Image image = solid(width, height, {0, 0, 0});
  unsigned state = 2463534242u + unsigned(frame);
  for (std::uint8_t& value : image.rgba) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    value = static_cast<std::uint8_t>(state);
  }
  return image;
}

// The largest difference, over every pixel and channel, from the colour.
int farthestFrom(const Image& image, Colour colour) {
  int farthest = 0;
  for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
    for (int c = 0; c < 3; ++c)
      farthest = std::max(farthest, std::abs(image.rgba[i + c] - colour[c]));
  }
  return farthest;
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class VideoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("cannoncar-video-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string path(const char* name) const { return (dir / name).string(); }

  fs::path dir;
};

TEST_F(VideoTest, FilmsReadBackWithTheirCodecSizePaceAndColours) {
  struct Case {
    const char* name;
    int width, height;
    double fps;
    const char* codec;
  };
  const Case cases[] = {
      {"film.mp4", kWidth, kHeight, 60, "h264"},
      {"film.webm", kWidth, kHeight, 60, "vp9"},
      // a pace halved by the window's keys; an odd size made even by its last column and row
      {"odd.MP4", kWidth - 1, kHeight - 1, 7.5, "h264"},
      {"odd.webm", kWidth - 1, kHeight - 1, 7.5, "vp9"},
  };
  constexpr int kFrames = 12;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    {
      // a queue of one: the frame loop waits for the encoder at every picture
      VideoQueue film(1);
      ASSERT_TRUE(film.open(path(c.name), c.width, c.height, c.fps, error)) << error;
      for (int frame = 0; frame < kFrames; ++frame)
        ASSERT_TRUE(film.write(solid(c.width, c.height, kColours[frame % 6])));
      EXPECT_EQ(film.frames(), kFrames);
      ASSERT_TRUE(film.finish(error)) << error;
    }
    DecodedFilm film;
    ASSERT_TRUE(readFilm(path(c.name), film, error)) << error;
    EXPECT_EQ(film.codec, c.codec);
    EXPECT_EQ(film.width, c.width + c.width % 2);
    EXPECT_EQ(film.height, c.height + c.height % 2);
    EXPECT_NEAR(film.fps, c.fps, 1e-6);
    // the container went back to its start to say how long the film lasts
    EXPECT_NEAR(film.seconds, kFrames / c.fps, 0.5 / c.fps);
    ASSERT_EQ(film.pictures.size(), std::size_t(kFrames));
    for (int frame = 0; frame < kFrames; ++frame) {
      EXPECT_LE(farthestFrom(film.pictures[frame], kColours[frame % 6]), kColourLoss)
          << "picture " << frame;
    }
  }
}

// A window resized during a film: its pictures are scaled to the film's size, which stays.
TEST_F(VideoTest, APictureOfAnotherSizeIsScaledToTheFilms) {
  const int sizes[][2] = {{kWidth, kHeight}, {2 * kWidth, kHeight}, {kWidth / 2 + 1, 3 * kHeight}};
  std::string error;
  {
    VideoQueue film(2);
    ASSERT_TRUE(film.open(path("resized.mp4"), kWidth, kHeight, 60, error)) << error;
    for (int frame = 0; frame < 3; ++frame)
      ASSERT_TRUE(film.write(solid(sizes[frame][0], sizes[frame][1], kColours[frame])));
    ASSERT_TRUE(film.finish(error)) << error;
  }
  DecodedFilm film;
  ASSERT_TRUE(readFilm(path("resized.mp4"), film, error)) << error;
  EXPECT_EQ(film.width, kWidth);
  EXPECT_EQ(film.height, kHeight);
  ASSERT_EQ(film.pictures.size(), 3u);
  for (int frame = 0; frame < 3; ++frame)
    EXPECT_LE(farthestFrom(film.pictures[frame], kColours[frame]), kColourLoss) << frame;
}

// A pipe cannot be gone back in: the film is written front to back (an MP4 in fragments) and a
// player at the other end reads it whole.
TEST_F(VideoTest, AFilmIntoAPipeReadsBackWhole) {
  constexpr int kFrames = 12;
  for (const char* name : {"pipe.mp4", "pipe.webm"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(mkfifo(path(name).c_str(), 0600), 0);
    const std::string copy = path(name) + ".read";
    std::thread player([&] {
      std::ifstream in(path(name), std::ios::binary);
      std::ofstream(copy, std::ios::binary) << in.rdbuf();
    });
    std::string error;
    VideoQueue film(2);
    const bool opened = film.open(path(name), kWidth, kHeight, 60, error);
    for (int frame = 0; opened && frame < kFrames; ++frame)
      EXPECT_TRUE(film.write(solid(kWidth, kHeight, kColours[frame % 6])));
    EXPECT_TRUE(opened && film.finish(error)) << error;
    player.join();
    DecodedFilm read;
    ASSERT_TRUE(readFilm(copy, read, error)) << error;
    ASSERT_EQ(read.pictures.size(), std::size_t(kFrames));
    for (int frame = 0; frame < kFrames; ++frame)
      EXPECT_LE(farthestFrom(read.pictures[frame], kColours[frame % 6]), kColourLoss);
  }
}

TEST_F(VideoTest, AFilmOfNoKnownFormatIsRefusedAndNothingIsMade) {
  for (const char* name : {"film.avi", "film", "film.mp4.part"}) {
    SCOPED_TRACE(name);
    std::string error;
    VideoWriter film;
    EXPECT_FALSE(film.open(path(name), kWidth, kHeight, 60, error));
    EXPECT_NE(error.find(name), std::string::npos) << error;
    EXPECT_NE(error.find(".mp4 (H.264), .webm (VP9)"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(path(name)));
  }
}

// As every output: a film refused, dropped before its first picture or finished with none (no
// player reads a film of no pictures) leaves a file that was there as it was, and one it made
// goes; a film written over one replaces it.
TEST_F(VideoTest, AFilmNeverStartedLeavesTheFileAsItWas) {
  enum class End { Refused, Dropped, FinishedEmpty, Finished };
  struct Case {
    const char* name;
    bool existed;
    End end;
    bool kept;
  };
  const Case cases[] = {
      {"refused-old.mp4", true, End::Refused, true},
      {"dropped-old.mp4", true, End::Dropped, true},
      {"dropped-new.webm", false, End::Dropped, false},
      {"empty-old.webm", true, End::FinishedEmpty, true},
      {"empty-new.mp4", false, End::FinishedEmpty, false},
      {"finished-old.webm", true, End::Finished, true},
  };
  const std::string old = "the player's own file\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.existed) std::ofstream(path(c.name), std::ios::binary) << old;
    std::string error;
    {
      VideoQueue film(2);
      const int width = c.end == End::Refused ? 0 : kWidth;
      ASSERT_EQ(film.open(path(c.name), width, kHeight, 60, error), c.end != End::Refused);
      if (c.end == End::Finished) {
        ASSERT_TRUE(film.write(solid(kWidth, kHeight, kColours[0])));
      }
      if (c.end >= End::FinishedEmpty) {
        ASSERT_TRUE(film.finish(error)) << error;
      }
    }
    ASSERT_EQ(fs::exists(path(c.name)), c.kept);
    if (c.end == End::Finished) {
      DecodedFilm film;
      EXPECT_TRUE(readFilm(path(c.name), film, error)) << error;
      EXPECT_EQ(film.pictures.size(), 1u);
    } else if (c.kept) {
      EXPECT_EQ(readFile(path(c.name)), old);
    }
  }
}

TEST_F(VideoTest, AFilmThatCannotBeWrittenIsReported) {
  std::string error;
  // no folder to make it in
  VideoWriter missing;
  EXPECT_FALSE(missing.open(path("missing/film.mp4"), kWidth, kHeight, 60, error));
  EXPECT_NE(error.find("missing/film.mp4"), std::string::npos) << error;
  EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;

  // a full disk: the device stays, and so does the link to it
  fs::create_symlink("/dev/full", path("full.webm"));
  VideoQueue full(2);
  ASSERT_TRUE(full.open(path("full.webm"), kWidth, kHeight, 60, error)) << error;
  for (int frame = 0; frame < 30 && full.write(noise(frame));) ++frame;
  EXPECT_FALSE(full.finish(error));
  EXPECT_NE(error.find("full.webm"), std::string::npos) << error;
  EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;
  EXPECT_TRUE(fs::is_symlink(path("full.webm")));

  // a player that goes after the first byte: the pipe breaks, and stays
  const sighandler_t action = signal(SIGPIPE, SIG_IGN);
  ASSERT_EQ(mkfifo(path("gone.mp4").c_str(), 0600), 0);
  std::thread player([&] { std::ifstream(path("gone.mp4"), std::ios::binary).get(); });
  VideoQueue gone(2);
  // pictures that do not compress, larger than the pipe's and FFmpeg's buffers together
  constexpr int kLargeWidth = 320, kLargeHeight = 240;
  if (gone.open(path("gone.mp4"), kLargeWidth, kLargeHeight, 60, error)) {
    for (int frame = 0; frame < 100 && gone.write(noise(frame, kLargeWidth, kLargeHeight));)
      ++frame;
    EXPECT_FALSE(gone.finish(error));
  }
  player.join();
  signal(SIGPIPE, action);
  EXPECT_NE(error.find("gone.mp4"), std::string::npos) << error;
  EXPECT_NE(error.find("Broken pipe"), std::string::npos) << error;
  EXPECT_TRUE(fs::exists(path("gone.mp4")));
}

// A file that may grow no more (EFBIG) fails the film in the middle: the frame loop learns it at
// its next picture rather than waiting on a queue that no longer empties, and the part written
// goes.
TEST_F(VideoTest, AFilmFailedMidwayStopsTakingPicturesAndIsRemoved) {
  struct rlimit before;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  struct rlimit limit = before;
  limit.rlim_cur = 16 * 1024;
  const sighandler_t action = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  std::string error;
  bool refused = false;
  {
    VideoQueue film(1);
    ASSERT_TRUE(film.open(path("big.mp4"), kWidth, kHeight, 60, error)) << error;
    for (int frame = 0; frame < 200 && !refused; ++frame) refused = !film.write(noise(frame));
    EXPECT_FALSE(film.finish(error));
  }
  setrlimit(RLIMIT_FSIZE, &before);
  signal(SIGXFSZ, action);
  EXPECT_TRUE(refused);
  EXPECT_NE(error.find("File too large"), std::string::npos) << error;
  EXPECT_NE(error.find("the unfinished film was removed"), std::string::npos) << error;
  EXPECT_FALSE(fs::exists(path("big.mp4")));
}

}  // namespace
