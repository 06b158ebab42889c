/*
 * Empties the draw and print lists; std::vector::clear keeps their capacity for the next frame.
 */
#include "frame_calls.h"

void FrameCalls::clear() {
  draws.clear();
  prints.clear();
}
