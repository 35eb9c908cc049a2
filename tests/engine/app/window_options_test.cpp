/*
 * Tests the window defaults, the check that rejects a bad size, and the reading of one
 * command-line option at a time. A table of cases runs through a single parameterised test, which
 * compares the result, the options, the index and the error text.
 */
#include "engine/app/window_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

TEST(WindowOptionsTest, DefaultsArePortraitAndResizable) {
  const WindowOptions o;
  EXPECT_EQ(o.width, 540);
  EXPECT_EQ(o.height, 960);
  EXPECT_TRUE(o.resizable);
  EXPECT_FALSE(o.fullscreen);
  EXPECT_TRUE(o.Check().empty());
  // Check returns a message, and an empty one means the options are good.
  WindowOptions bad;
  bad.width = 0;
  EXPECT_NE(bad.Check().find("size"), std::string::npos);
}

// One command line and what should come of it. The args are views of string literals, which last
// for the whole program.
struct OptionCase {
  std::vector<std::string_view> args;
  WindowOptionResult result;
  int width;
  int height;
  bool fullscreen;
  std::size_t next;  // index after the option
};

class TakeWindowOptionTest : public ::testing::TestWithParam<OptionCase> {};

TEST_P(TakeWindowOptionTest, ReadsTheOptionOrSaysWhatIsWrong) {
  const OptionCase& c = GetParam();
  WindowOptions o;
  std::size_t i = 0;
  std::string error;
  EXPECT_EQ(TakeWindowOption(c.args, i, o, error), c.result);
  EXPECT_EQ(o.width, c.width);
  EXPECT_EQ(o.height, c.height);
  EXPECT_EQ(o.fullscreen, c.fullscreen);
  if (c.result == WindowOptionResult::Taken) {
    // A taken option leaves i on the last argument it used, so a caller's own increment reaches
    // the next one: "--size", "720x1280" ends with i = 1 and next = 2. For other results next is
    // not looked at.
    EXPECT_EQ(i + 1, c.next);
  }
  EXPECT_EQ(error.empty(), c.result != WindowOptionResult::Bad) << error;
}

// Every Bad or NotMine row expects 540 by 960, so a refused option must leave the defaults
// untouched, even when half of it is readable, as in "540x".
INSTANTIATE_TEST_SUITE_P(
    Cases, TakeWindowOptionTest,
    ::testing::Values(OptionCase{{"--fullscreen"}, WindowOptionResult::Taken, 540, 960, true, 1},
                      OptionCase{
                          {"--size", "720x1280", "--x"}, WindowOptionResult::Taken, 720, 1280, false, 2},
                      OptionCase{{"--size=1080X1920"}, WindowOptionResult::Taken, 1080, 1920, false, 1},
                      OptionCase{{"--size"}, WindowOptionResult::Bad, 540, 960, false, 0},
                      OptionCase{{"--size", "wide"}, WindowOptionResult::Bad, 540, 960, false, 0},
                      OptionCase{{"--size", "0x960"}, WindowOptionResult::Bad, 540, 960, false, 0},
                      OptionCase{{"--size", "540x"}, WindowOptionResult::Bad, 540, 960, false, 0},
                      OptionCase{{"--size", "540x960x2"}, WindowOptionResult::Bad, 540, 960, false, 0},
                      OptionCase{{"--size", "99999x960"}, WindowOptionResult::Bad, 540, 960, false, 0},
                      OptionCase{{"--size", "-5x960"}, WindowOptionResult::Bad, 540, 960, false, 0},
                      OptionCase{{"--scene", "Main"}, WindowOptionResult::NotMine, 540, 960, false, 0}));

}  // namespace
}  // namespace engine
