// The window's pace under a clock of the test's own: each frame due one period after the last, a
// fresh start after a stall, PageUp and PageDown felt at the next frame, vsync only where it paces
// the rate; and the rate measured for the HUD.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "frame_pacing.h"

namespace {

using std::chrono::milliseconds;

// Time moves when a frame is drawn (work) and when the window waits.
class FakeClock : public Clock {
 public:
  TimePoint now() override { return now_; }
  void waitUntil(TimePoint deadline) override {
    waits.push_back(seconds(deadline));
    if (deadline > now_) now_ = deadline;
  }
  void work(milliseconds taken) { now_ += taken; }
  double seconds(TimePoint t) const { return std::chrono::duration<double>(t - start_).count(); }
  double seconds() const { return std::chrono::duration<double>(now_ - start_).count(); }

  std::vector<double> waits;  // the deadlines waited for, in seconds from the start

 private:
  TimePoint start_ = TimePoint{} + std::chrono::hours(1);
  TimePoint now_ = start_;
};

constexpr double kTick = 1e-6;

TEST(FramePacing, EachFrameIsDueOnePeriodAfterTheLastWhateverItsWorkTook) {
  FakeClock clock;
  FramePacing pacing(clock, 60);
  const milliseconds work[] = {milliseconds(2), milliseconds(10), milliseconds(20),
                               milliseconds(1)};
  for (milliseconds taken : work) {
    clock.work(taken);
    pacing.awaitNext(60);
  }
  ASSERT_EQ(clock.waits.size(), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(clock.waits[i], (i + 1) / 60.0, kTick) << i;
  // A frame that took a little longer than its period is made up by the next one's wait.
  EXPECT_NEAR(clock.seconds(), 4 / 60.0, kTick);
}

TEST(FramePacing, AfterAStallThePaceStartsAfresh) {
  FakeClock clock;
  FramePacing pacing(clock, 0);
  clock.work(milliseconds(5));
  pacing.awaitNext(10);  // due at 0.1
  clock.work(milliseconds(500));
  pacing.awaitNext(10);  // due at 0.2, long past: the next frame now, at 0.6
  clock.work(milliseconds(5));
  pacing.awaitNext(10);
  ASSERT_EQ(clock.waits.size(), 3u);
  EXPECT_NEAR(clock.waits[0], 0.1, kTick);
  EXPECT_NEAR(clock.waits[1], 0.6, kTick);
  // Not four frames at once to catch up: one period after the fresh start.
  EXPECT_NEAR(clock.waits[2], 0.7, kTick);

  // Late by less than a period: the lost time is made up, the pace kept.
  clock.work(milliseconds(150));
  pacing.awaitNext(10);
  EXPECT_NEAR(clock.waits[3], 0.8, kTick);
  EXPECT_NEAR(clock.seconds(), 0.85, kTick);
}

TEST(FramePacing, PageUpAndPageDownChangeTheNextPeriod) {
  FakeClock clock;
  FramePacing pacing(clock, 0);
  const double rates[] = {20, 40, 40, 10, 10};  // PageUp, then PageDown twice
  double due = 0;
  for (double fps : rates) {
    pacing.awaitNext(fps);
    due += 1 / fps;
    EXPECT_NEAR(clock.waits.back(), due, kTick) << fps;
  }
}

TEST(FramePacing, VsyncPacesTheDefaultRateOnly) {
  FakeClock clock;
  const FramePacing byDefault(clock, 60);
  EXPECT_EQ(byDefault.swapInterval(60), 1);
  EXPECT_EQ(byDefault.swapInterval(120), 0) << "PageUp";
  EXPECT_EQ(byDefault.swapInterval(30), 0) << "PageDown";
  // --fps chose the rate: the clock alone paces it, even at 60.
  const FramePacing chosen(clock, 0);
  EXPECT_EQ(chosen.swapInterval(60), 0);
}

TEST(FrameRateMeter, MeasuresEachWholeSecondAndHoldsItMeanwhile) {
  FakeClock clock;
  FrameRateMeter meter;
  EXPECT_EQ(meter.frameShown(clock.now()), -1) << "the first frame starts the count";
  // 30 frames in the first second: nothing measured until it is whole.
  for (int frame = 1; frame < 30; ++frame) {
    clock.work(milliseconds(1000 / 30 + 1));
    EXPECT_EQ(meter.frameShown(clock.now()), -1) << frame;
  }
  clock.work(milliseconds(1000 - 29 * 34));
  EXPECT_NEAR(meter.frameShown(clock.now()), 30, 1e-9);
  // Then a frame every 25 ms: 40 a second, shown once a whole second has passed, held meanwhile.
  for (int frame = 1; frame < 50; ++frame) {
    clock.work(milliseconds(25));
    EXPECT_NEAR(meter.frameShown(clock.now()), frame < 40 ? 30 : 40, 1e-9) << frame;
  }
}

}  // namespace
