#include "engine/app/frame_pacer.h"

#include <gtest/gtest.h>

#include <vector>

namespace engine {
namespace {

struct FakeClock final : MonotonicSource {
  double now = 100.0;
  double Seconds() override { return now; }
};

class FramePacerTest : public ::testing::Test {
 protected:
  // Each frame takes `work` seconds, then the pacer waits; returns the frame start times.
  std::vector<double> Run(const std::vector<double>& work, int fps) {
    std::vector<double> starts;
    for (double w : work) {
      starts.push_back(clock.now);
      clock.now += w;
      pacer.Wait(fps);
    }
    return starts;
  }
  FakeClock clock;
  std::vector<double> sleeps;
  FramePacer pacer{clock, [this](double s) {
                     sleeps.push_back(s);
                     clock.now += s;
                   }};
};

TEST_F(FramePacerTest, FastFramesAreHeldToTheTargetRate) {
  const std::vector<double> starts = Run(std::vector<double>(61, 0.002), 60);
  // The first frame sets the cadence; after it frames start a sixtieth of a second apart.
  for (std::size_t i = 2; i < starts.size(); ++i) EXPECT_NEAR(starts[i] - starts[i - 1], 1.0 / 60.0, 1e-9);
  EXPECT_NEAR(starts.back() - starts[1], 59.0 / 60.0, 1e-9);
}

TEST_F(FramePacerTest, ALateFrameRestartsTheCadenceInsteadOfRushingTheNext) {
  const std::vector<double> starts = Run({0.002, 0.002, 0.1, 0.002, 0.002}, 60);
  // After the slow frame the next one starts at once, then the cadence holds again.
  EXPECT_NEAR(starts[3] - starts[2], 0.1, 1e-9);
  EXPECT_NEAR(starts[4] - starts[3], 1.0 / 60.0, 1e-9);
}

TEST_F(FramePacerTest, FramesAlreadyAtTheRateOrNoTargetWaitForNothing) {
  Run(std::vector<double>(10, 1.0 / 59.0), 60);
  EXPECT_TRUE(sleeps.empty());
  Run(std::vector<double>(10, 0.001), 0);
  EXPECT_TRUE(sleeps.empty());
  pacer.Reset();
  const double before = clock.now;
  Run({0.001}, 60);
  EXPECT_NEAR(clock.now - before, 0.001, 1e-12);  // after a reset the first frame does not wait
}

}  // namespace
}  // namespace engine
