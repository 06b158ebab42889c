// What filming costs a picture at the game's 800 x 600: the game's own frames, drawn offscreen
// once, encoded one after the other into a file as the encoder's thread does in a window. Each
// codec and setting is one benchmark; their CPU time is the whole process's (the encoder's own
// threads included), the figure that must fit beside the frame loop on the machine's cores.
// Film/still: the camera stands, the car and the MiGs move (most of the picture is the same from
// one frame to the next); Film/moving: the camera turns a degree a frame, so every pixel changes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "backend.h"
#include "bench/game_window.h"
#include "bench/gl_context.h"
#include "controls/controls.h"
#include "core/game_state.h"
#include "frame_painter.h"
#include "recording.h"
#include "sim/sim.h"
#include "video_writer.h"
#include "view.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr double kFps = 60;
// Pictures drawn for each camera: a second of the game.
constexpr int kPictures = 60;
// How far the moving camera turns a frame, in degrees.
constexpr float kTurn = 1.0f;
// Presses of the speed-up key before the frames: the car drives across the picture.
constexpr int kSpeedUps = 10;

struct Pictures {
  std::vector<Image> still, moving;
  std::string error;
};

// The game's frames after the warm-up, the car driving, drawn as a window shows them.
std::vector<Image> drawPictures(FramePainter& painter, bool moving) {
  RecordingBackend recording;
  startWindow();
  for (int i = 0; i < kSpeedUps; ++i) command('w');
  setBackend(&recording);
  View view;
  for (int i = 0; i < 3; ++i) {
    view.xyz[i] = game.viewXyz[i];
    view.hpr[i] = game.viewHpr[i];
  }
  view.textureDir = CANNONCAR_SOURCE_DIR "/textures";
  std::vector<Image> pictures;
  for (int frame = 0; frame < kPictures; ++frame) {
    recording.draws.clear();
    simLoop(0);
    if (moving) view.hpr[0] += kTurn;
    pictures.push_back(painter.paint(recording.draws, view, kWidth, kHeight) ? painter.read()
                                                                             : Image{});
  }
  setBackend(nullptr);
  endWindow();
  return pictures;
}

Pictures drawBoth() {
  Pictures pictures;
  FramePainter painter;
  if (!makeBenchContext(pictures.error) || !painter.init(pictures.error)) return pictures;
  pictures.still = drawPictures(painter, false);
  pictures.moving = drawPictures(painter, true);
  return pictures;
}

const std::vector<Image>& pictures(bool moving, benchmark::State& state) {
  static const Pictures drawn = drawBoth();
  if (drawn.still.empty()) state.SkipWithError(drawn.error.c_str());
  return moving ? drawn.moving : drawn.still;
}

void film(benchmark::State& state, const char* extension, const char* options, bool moving) {
  const std::vector<Image>& frames = pictures(moving, state);
  if (frames.empty()) return;
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("cannoncar-bench-" + std::to_string(::getpid()) + extension))
                               .string();
  VideoWriter writer;
  std::string error;
  if (!writer.open(path, kWidth, kHeight, kFps, error, options)) {
    state.SkipWithError(error.c_str());
    return;
  }
  std::size_t next = 0;
  for (auto _ : state) {
    if (!writer.write(frames[next])) break;
    next = (next + 1) % frames.size();
  }
  // the pictures the encoder still holds are part of the film's cost too
  const bool finished = writer.finish(error);
  const auto bytes = std::filesystem::file_size(path);
  std::filesystem::remove(path);
  if (!finished) {
    state.SkipWithError(error.c_str());
    return;
  }
  state.counters["KB/picture"] = double(bytes) / 1024.0 / double(writer.frames());
}

const bool registered = [] {
  struct Setting {
    const char* name;
    const char* extension;
    const char* options;
  };
  // "mp4" and "webm" are the formats' own settings (video_format.cpp); the others are the
  // alternatives they were chosen from.
  const Setting settings[] = {
      {"mp4", ".mp4", ""},
      {"mp4/ultrafast", ".mp4", "preset=ultrafast:crf=23:threads=1"},
      {"mp4/superfast", ".mp4", "preset=superfast:crf=23:threads=1"},
      {"mp4/threads2", ".mp4", "preset=veryfast:crf=23:threads=2"},
      {"mp4/zerolatency", ".mp4", "preset=veryfast:tune=zerolatency:crf=23:threads=1"},
      {"webm", ".webm", ""},
      {"webm/cpu8", ".webm", "deadline=realtime:cpu-used=8:row-mt=1:crf=32:b=0:threads=1"},
      {"webm/threads2", ".webm", "deadline=realtime:cpu-used=6:row-mt=1:crf=32:b=0:threads=2"},
  };
  for (const Setting& s : settings) {
    for (const bool moving : {false, true}) {
      const std::string name = std::string("Film/") + (moving ? "moving/" : "still/") + s.name;
      benchmark::RegisterBenchmark(name.c_str(), film, s.extension, s.options, moving)
          ->MeasureProcessCPUTime()
          ->Unit(benchmark::kMillisecond);
    }
  }
  return true;
}();

}  // namespace
