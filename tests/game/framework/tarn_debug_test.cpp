/*
 * Checks how log messages are turned into text and which engine channel they reach. A message is
 * first converted to text, then wrapped with a flag and a colour, and finally written by a log
 * chosen from the root's isDev value. The channel tests build a runtime with a root, capture the
 * engine log and compare the captured lines. The console is switched off while they run and back
 * on at the end.
 */
#include "game/framework/tarn_debug.h"

#include <gtest/gtest.h>

#include <optional>

#include "framework_test_support.h"

namespace TarnFramework::Core::test {
namespace {

TEST(TarnDebugFormat, WritesColourFlagAndMessage) {
  EXPECT_EQ(TarnDebug::Format("Info", "loaded", "#00ff00"), "<color=#00ff00>[Info] : loaded</color>");
  EXPECT_EQ(TarnDebug::Format("Error", "x"), "<color=#ffffff>[Error] : x</color>") << "white by default";
  EXPECT_EQ(TarnDebug::Format("Warning", 42, "#ffff00"), "<color=#ffff00>[Warning] : 42</color>");
  EXPECT_EQ(TarnDebug::Format("Info", ""), "<color=#ffffff>[Info] : </color>");
}

TEST(TarnDebugFormat, MessagesOfAnyKindUseTheirText) {
  struct WithText {
    std::string ToString() const { return "lap 3"; }
  };
  EXPECT_EQ(LogTextOf(std::string("text")), "text");
  EXPECT_EQ(LogTextOf(7), "7");
  EXPECT_EQ(LogTextOf(2.5f), "2.5");
  EXPECT_EQ(LogTextOf(true), "True");
  EXPECT_EQ(LogTextOf(WithText{}), "lap 3");
  // The cast gives the null a pointer type, which a bare nullptr lacks, so the engine object
  // conversion is the one tested.
  EXPECT_EQ(LogTextOf(static_cast<const engine::Object*>(nullptr)), "null");
}

enum class Level { Info, Warnning, Error };

struct ChannelCase {
  bool isDev;
  Level call;
  std::optional<engine::LogLevel> channel;  // nullopt: nothing written
  const char* line;
};

TEST(TarnDebugChannels, EachBuildWritesEachLevelToItsChannel) {
  // The development log sends all three levels to the Info channel and tells them apart by colour.
  // The other log drops Info and writes warnings and errors to their own channels in the default
  // white.
  const ChannelCase cases[] = {
      {true, Level::Info, engine::LogLevel::Info, "<color=#00ff00>[Info] : m</color>"},
      {true, Level::Warnning, engine::LogLevel::Info, "<color=#ffff00>[Warning] : m</color>"},
      {true, Level::Error, engine::LogLevel::Info, "<color=#ff0000>[Error] : m</color>"},
      {false, Level::Info, std::nullopt, ""},
      {false, Level::Warnning, engine::LogLevel::Warning, "<color=#ffffff>[Warning] : m</color>"},
      {false, Level::Error, engine::LogLevel::Error, "<color=#ffffff>[Error] : m</color>"},
  };
  engine::Log::SetConsole(false);
  for (const ChannelCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "isDev " << c.isDev << ", level " << static_cast<int>(c.call));
    auto runtime = MakeRuntime();
    // isDev is set in the callback because the root picks its log while it is being made.
    AddRoot(*runtime, [&](FrameworkMain& r) { r.isDev = c.isDev; });
    // Capturing starts after the root exists, so lines written during its setup do not count
    // towards the single one expected.
    engine::LogCapture log;
    switch (c.call) {
      case Level::Info:
        TarnDebug::Info("m");
        break;
      case Level::Warnning:
        TarnDebug::Warnning("m");
        break;
      case Level::Error:
        TarnDebug::Error("m");
        break;
    }
    if (!c.channel) {
      EXPECT_TRUE(log.Lines().empty());
      continue;
    }
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, *c.channel);
    EXPECT_EQ(log.Lines()[0].text, c.line);
  }
  engine::Log::SetConsole(true);
}

TEST(TarnDebugChannels, TheLogIsFixedWhenTheRootIsMade) {
  engine::Log::SetConsole(false);
  auto runtime = MakeRuntime();
  FrameworkMain* root = AddRoot(*runtime, [](FrameworkMain& r) { r.isDev = false; });
  root->isDev = true;  // too late for the log
  engine::LogCapture log;
  TarnDebug::Info("dropped");
  // Had the later change to isDev taken effect, the development log would have written this line.
  EXPECT_TRUE(log.Lines().empty());
  runtime.reset();
  engine::Log::SetConsole(true);
}

TEST(TarnDebugChannels, WithoutARootTheDevelopmentLogIsUsed) {
  // Holds only if the runtimes of earlier tests cleared the instance as they went away, otherwise
  // this test would use a leftover log.
  ASSERT_EQ(TarnDebug::logInstance, nullptr);
  engine::Log::SetConsole(false);
  engine::LogCapture log;
  TarnDebug::Error("early");
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].level, engine::LogLevel::Info);
  EXPECT_EQ(log.Lines()[0].text, "<color=#ff0000>[Error] : early</color>");
  engine::Log::SetConsole(true);
}

}  // namespace
}  // namespace TarnFramework::Core::test
