// The camera the game starts with, as the player first sees it: where the tests draw from, and
// what the game must set.
#pragma once

#include <array>

inline constexpr std::array<float, 3> kStartXyz = {3.8548f, 9.0843f, 7.5900f};
inline constexpr std::array<float, 3> kStartHpr = {-145.5f, -22.5f, 0.25f};  // degrees
