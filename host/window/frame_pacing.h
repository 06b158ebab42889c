// The window's frames paced by a clock: each frame due one period (one over the rate set now)
// after the last, the pace started afresh after a stall, vsync where it paces the rate; and the
// rate they came at, measured for the HUD.
#pragma once

#include <chrono>

// The time the frames are paced by, and how the window waits for it: passed in, so that a test
// paces with a clock of its own.
class Clock {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  virtual ~Clock() = default;
  virtual TimePoint now() = 0;
  // Waits until then, or less when something must be answered sooner (the window's close).
  virtual void waitUntil(TimePoint deadline) = 0;
};

class FramePacing {
 public:
  // `vsyncRate`: the one rate vsync paces (the default rate, where --fps chose none), or 0. The
  // first frame is due now.
  FramePacing(Clock& clock, double vsyncRate);
  // After a frame: waits until the next one is due at `fps` frames a second, the rate set now
  // (PageUp and PageDown change it between frames).
  void awaitNext(double fps);
  // The swap interval for frames at `fps`: 1 where vsync paces them, else 0.
  int swapInterval(double fps) const { return vsyncRate_ > 0 && fps == vsyncRate_ ? 1 : 0; }

 private:
  Clock& clock_;
  double vsyncRate_;
  Clock::TimePoint deadline_;
};

// Frames per second over the last whole second, for the HUD; -1 until a second has passed.
class FrameRateMeter {
 public:
  // A frame shown at `now`; returns the rate measured.
  double frameShown(Clock::TimePoint now);

 private:
  Clock::TimePoint start_;
  long frames_ = -1;
  double measured_ = -1;
};
