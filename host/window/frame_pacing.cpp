#include "frame_pacing.h"

namespace {

constexpr double kMeterSeconds = 1.0;

}  // namespace

FramePacing::FramePacing(Clock& clock, double vsyncRate)
    : clock_(clock), vsyncRate_(vsyncRate), deadline_(clock.now()) {}

void FramePacing::awaitNext(double fps) {
  const auto period = std::chrono::duration_cast<Clock::TimePoint::duration>(
      std::chrono::duration<double>(1.0 / fps));
  deadline_ += period;
  // After a stall (a drag of the window, a slow picture) the pace starts afresh instead of running
  // the frames it missed at once.
  const auto now = clock_.now();
  if (deadline_ < now - period) deadline_ = now;
  clock_.waitUntil(deadline_);
}

double FrameRateMeter::frameShown(Clock::TimePoint now) {
  if (frames_ < 0) {
    start_ = now;
    frames_ = 0;
    return measured_;
  }
  ++frames_;
  const std::chrono::duration<double> elapsed = now - start_;
  if (elapsed.count() >= kMeterSeconds) {
    measured_ = frames_ / elapsed.count();
    start_ = now;
    frames_ = 0;
  }
  return measured_;
}
