// The golden game's results, as this repository's game gives them with Debian's ODE 0.16.2
// (double-precision reals). golden_game_test.cpp plays the game's script and compares.
//
// Change them only on purpose: when the game's rules or behaviour were changed on purpose, or when
// the engine's version (or its precision) changed. Any other difference is a fault. The failing
// test prints the new values in this file's form; the commit that stores them says why they moved.
#pragma once

#include <cstdint>

// The engine the values were taken with, as pkg-config names its version.
inline constexpr const char* kGoldenEngineVersion = "0.16.2";

// FNV-1a (64 bits) of the frames as the script plays them (each frame's keys, pause, drawing calls
// and printed texts), running: entry i covers frames 0 to 500 * (i + 1) - 1.
inline constexpr std::uint64_t kGoldenHashes[] = {
    0xfa84bfaf76978146, 0xe7703974bf8150ef, 0xdb4cfa0ae9f47d24, 0x608104e45efa9add,
    0x8cbc8d8ac72e514f, 0x397096d61fb5052b, 0x23b1d65324c30386, 0x9a8d6d39b08bb1e9,
};

// The totals line at the end: the score and the missiles fired since the last reset.
inline constexpr int kGoldenScore = 83;
inline constexpr int kGoldenMissilesFired = 45;
