// The golden game: a long script of driving, steering, salvos, pauses, resets and both steppers,
// played from a fresh start, must give the results stored in golden_game.h to the last bit.
// Other tests compare two runs of today's game with each other; this one notices when a change in
// the game or in a library moves what the game does at all, by a hair or by a mile.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <iomanip>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "backend.h"
#include "controls/controls.h"
#include "core/game_state.h"
#include "sim/sim.h"
#include "tests/game/golden_game.h"
#include "tests/support/fresh_game.h"

namespace {

constexpr long kFrames = 4000;
constexpr long kFramesPerHash = 500;
static_assert(std::size(kGoldenHashes) == kFrames / kFramesPerHash);

struct ScriptFrame {
  std::string keys;  // delivered before the frame, in order (each space is a shot)
  bool paused = false;
};

std::vector<ScriptFrame> goldenScript() {
  std::vector<ScriptFrame> script(kFrames);
  auto keys = [&](long frame, const char* k) { script[frame].keys += k; };
  auto pause = [&](long from, long to) {
    for (long frame = from; frame < to; ++frame) script[frame].paused = true;
  };

  // drive off, weaving left and right, while the cannon swings round and fires salvos of four
  keys(0, "wwww");
  for (long frame = 40; frame < 900; frame += 80) keys(frame, frame / 80 % 2 ? "aaa" : "ddd");
  for (long frame = 30; frame < 1000; frame += 45) {
    const long turn = frame / 45 % 3;
    keys(frame, turn == 0 ? "jji    " : turn == 1 ? "lkk    " : "jw    ");
  }
  // paused, but for two single frames; keys pressed meanwhile wait for the next running frame
  pause(1000, 1030);
  pause(1032, 1100);
  keys(1050, "jjj  w");
  // the exact stepper, with the whole ring fired in one frame and then salvos of two
  keys(1200, "f");
  keys(1250, "                ");
  for (long frame = 1300; frame < 1900; frame += 60) keys(frame, "ia  ");
  // back to the quick stepper; the auto-enable depth up and down
  keys(1900, "fgg");
  keys(1950, "hhhh");
  // stop, then drive backwards turning right, firing as the cannon turns
  keys(2000, "z");
  keys(2050, "sssdd");
  for (long frame = 2060; frame < 2500; frame += 35) keys(frame, "l  ");
  // a reset keeps the controls
  keys(2500, "r");
  for (long frame = 2510; frame < 3200; frame += 40) keys(frame, frame / 40 % 2 ? "w   " : "kj  ");
  // a reset under the exact stepper, then flat out with shots to the end, paused for a while
  keys(3200, "f");
  keys(3300, "rwwww");
  for (long frame = 3310; frame < 3700; frame += 25) keys(frame, "  ");
  keys(3700, "fzaaa ");
  for (long frame = 3710; frame < kFrames; frame += 50) keys(frame, "w  ");
  pause(3900, 3950);
  return script;
}

// FNV-1a (64 bits) of every frame's keys and pause and of the game's drawing calls and printed
// texts, each number by its bits (little-endian, whatever the machine).
class GoldenHash : public Backend {
 public:
  std::uint64_t value() const { return hash_; }

  void frame(long index, const ScriptFrame& frame) {
    word(static_cast<std::uint32_t>(index));
    text(frame.keys);
    byte(frame.paused);
  }
  void draw(const DrawCall& call) override {
    byte(static_cast<std::uint8_t>(call.shape));
    numbers(call.pos, 3);
    // the fourth value of each rotation row is padding the game leaves as it finds it
    for (int row = 0; row < 3; ++row) numbers(call.R + 4 * row, 3);
    numbers(call.sides, 3);
    numbers(&call.radius, 1);
    numbers(&call.length, 1);
    numbers(call.color, 3);
    word(static_cast<std::uint32_t>(call.texture));
  }
  void print(std::string_view printed) override {
    ++prints;
    text(printed);
  }

  long prints = 0;

 private:
  void byte(std::uint8_t b) {
    hash_ ^= b;
    hash_ *= 0x100000001b3;
  }
  void word(std::uint32_t w) {
    for (int i = 0; i < 4; ++i) byte(static_cast<std::uint8_t>(w >> (8 * i)));
  }
  void numbers(const float* values, int count) {
    for (int i = 0; i < count; ++i) word(std::bit_cast<std::uint32_t>(values[i]));
  }
  void text(std::string_view t) {
    word(static_cast<std::uint32_t>(t.size()));
    for (char c : t) byte(static_cast<std::uint8_t>(c));
  }

  std::uint64_t hash_ = 0xcbf29ce484222325;
};

std::string hex(std::uint64_t value) {
  std::ostringstream out;
  out << "0x" << std::hex << std::setw(16) << std::setfill('0') << value;
  return out.str();
}

TEST(GoldenGameTest, ScriptedGameGivesTheStoredResults) {
  GoldenHash hash;
  setBackend(&hash);
  startFreshGame();
  const std::vector<ScriptFrame> script = goldenScript();
  std::vector<std::uint64_t> hashes;
  for (long frame = 0; frame < kFrames; ++frame) {
    hash.frame(frame, script[frame]);
    for (char key : script[frame].keys) command(key);
    simLoop(script[frame].paused ? 1 : 0);
    if ((frame + 1) % kFramesPerHash == 0) hashes.push_back(hash.value());
  }
  const int score = game.score, fired = game.missilesFired, migsBuilt = game.migCount;
  endGame();
  setBackend(nullptr);

  // a game that really played: scoring contacts, MiGs leaving the band and coming back, shots
  EXPECT_GT(hash.prints, 0);
  EXPECT_GT(migsBuilt, 10);
  EXPECT_GT(fired, 0);

  long firstDiffering = -1;
  for (std::size_t i = 0; i < hashes.size() && firstDiffering < 0; ++i) {
    if (hashes[i] != kGoldenHashes[i]) firstDiffering = static_cast<long>(i);
  }
  if (firstDiffering < 0 && score == kGoldenScore && fired == kGoldenMissilesFired) return;

  std::ostringstream values;
  values << "inline constexpr std::uint64_t kGoldenHashes[] = {\n";
  for (std::uint64_t h : hashes) values << "    " << hex(h) << ",\n";
  values << "};\ninline constexpr int kGoldenScore = " << score
         << ";\ninline constexpr int kGoldenMissilesFired = " << fired << ";\n";
  std::ostringstream where;
  if (firstDiffering >= 0) {
    where << ", first in frames " << firstDiffering * kFramesPerHash << " to "
          << (firstDiffering + 1) * kFramesPerHash - 1;
  } else {
    where << " in the totals";
  }
  ADD_FAILURE()
      << "The golden game's results differ from those stored in tests/game/golden_game.h"
      << where.str() << ".\n"
      << "Store new values only for a change that is meant to move the game's results: a change "
         "of the game's rules or behaviour, or another version of the ODE engine (the values are "
         "ODE "
      << kGoldenEngineVersion << "'s; this build has ODE " << CANNONCAR_ODE_VERSION
      << "). Any other difference is a fault to find.\n"
      << "To store them, put these in tests/game/golden_game.h and say in the commit why they "
         "moved:\n"
      << values.str();
}

}  // namespace
