// A frame's calls: the game's drawing calls, each with the colour and texture in force, and the
// texts it printed. The one type that keeps them: the run loop collects each frame in it, the
// window and the offscreen pictures draw from it, the tests read it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "backend.h"

class FrameCalls : public Backend {
 public:
  std::vector<DrawCall> draws;
  std::vector<std::string> prints;

  // Each frame begun starts afresh. Calls made outside a frame (a test calling the game's step
  // directly) are kept until clear().
  void beginFrame(const FrameInfo&) override { clear(); }
  void draw(const DrawCall& call) override { draws.push_back(call); }
  void print(std::string_view text) override { prints.emplace_back(text); }
  void clear();

  bool operator==(const FrameCalls& other) const {
    return prints == other.prints && draws == other.draws;
  }
};
