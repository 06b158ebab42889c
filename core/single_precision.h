// The game's rules are written for an engine whose reals are floats; Debian's engine takes doubles.
// So that it simulates the world the rules describe, every real the game hands the engine is a
// float's value: constants are floats (core/dimensions.h), and a value worked out in double is
// rounded with singlePrecision before it is handed on.
#pragma once

// The float nearest to value. The empty asm makes the rounded float something the optimiser must
// produce and cannot see through: GCC 12 at -O2 and above, when it vectorises, turns a float
// rounding whose result goes on as a double back into the unrounded double.
inline float singlePrecision(double value) {
  float rounded = static_cast<float>(value);
  asm("" : "+m"(rounded));
  return rounded;
}
