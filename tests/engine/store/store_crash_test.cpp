// Kill tests: a child process writes and tells the parent after each write returned; the parent
// kills it with SIGKILL at a seeded random moment and checks that everything reported is there,
// whole. The child only runs store code and leaves with _exit, so forking from the test process
// stays safe (also under the address sanitizer).
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "engine/core/log.h"
#include "engine/store/data_folder.h"
#include "engine/store/key_value_store.h"
#include "engine/store/store_test_support.h"

namespace {

using engine::DataFolder;
using engine::KeyValueStore;
using store_test::TempFolder;

constexpr std::uint64_t kSeed = 0x5eed'0f'a11'cafeULL;
constexpr std::int32_t kChildLimit = 1 << 20;  // far more than a child lives to write

// splitmix64: the same sequence on every platform.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  std::uint32_t Below(std::uint32_t n) { return static_cast<std::uint32_t>(Next() % n); }

 private:
  std::uint64_t state_;
};

std::string IntKey(int round, std::int32_t i) {
  return "r" + std::to_string(round) + "_int_" + std::to_string(i);
}
std::string TextKey(int round, std::int32_t i) {
  return "r" + std::to_string(round) + "_text_" + std::to_string(i);
}
std::string FloatKey(int round, std::int32_t i) {
  return "r" + std::to_string(round) + "_float_" + std::to_string(i);
}

// Long enough to span several database pages, and every byte depends on (round, i): a value that
// is cut short or mixed with another write does not compare equal.
std::string Payload(int round, std::int32_t i) {
  const size_t length = 64 + static_cast<size_t>((i * 2654435761u + static_cast<unsigned>(round)) % 9000u);
  std::string text = std::to_string(round) + ":" + std::to_string(i) + ":";
  std::uint32_t x = static_cast<std::uint32_t>(i) * 2246822519u + static_cast<std::uint32_t>(round) + 1u;
  while (text.size() < length) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    text += static_cast<char>('a' + x % 26);
  }
  text += ":end";
  return text;
}

float FloatValue(std::int32_t i) {
  return static_cast<float>(i) + 0.25f;
}

// Every third step is one batch of three writes; the others are three single writes.
bool IsBatchStep(std::int32_t i) {
  return i % 3 == 2;
}

[[noreturn]] void RunStoreWriter(const std::filesystem::path& folder, int round, int reportFd) {
  KeyValueStore store(folder);
  if (!store.IsPersistent()) _exit(3);
  for (std::int32_t i = 0; i < kChildLimit; ++i) {
    bool ok = false;
    if (IsBatchStep(i)) {
      ok = store.Transaction([&] {
        return store.SetInt(IntKey(round, i), i) && store.SetString(TextKey(round, i), Payload(round, i)) &&
               store.SetFloat(FloatKey(round, i), FloatValue(i));
      });
    } else {
      ok = store.SetInt(IntKey(round, i), i) && store.SetString(TextKey(round, i), Payload(round, i)) &&
           store.SetFloat(FloatKey(round, i), FloatValue(i));
    }
    if (!ok) _exit(4);
    if (::write(reportFd, &i, sizeof i) != static_cast<ssize_t>(sizeof i)) _exit(5);
  }
  _exit(0);
}

[[noreturn]] void RunFileWriter(const std::filesystem::path& folder, int round, int reportFd) {
  const DataFolder data(folder);
  for (std::int32_t i = 0; i < kChildLimit; ++i) {
    if (!data.WriteText("save.txt", Payload(round, i))) _exit(4);
    if (::write(reportFd, &i, sizeof i) != static_cast<ssize_t>(sizeof i)) _exit(5);
  }
  _exit(0);
}

// Forks `body`, waits for `reportsBeforeKill` reports, lets a random few microseconds pass, kills
// the child and returns the last step it reported (-1 for none), or nullopt after a failure.
template <typename Body>
std::optional<std::int32_t> RunAndKill(Rng& rng, std::uint32_t reportsBeforeKill, Body body) {
  int fds[2];
  if (::pipe(fds) != 0) {
    ADD_FAILURE() << "pipe failed";
    return std::nullopt;
  }
  std::fflush(nullptr);  // nothing buffered gets written twice
  const pid_t pid = ::fork();
  if (pid < 0) {
    ADD_FAILURE() << "fork failed";
    return std::nullopt;
  }
  if (pid == 0) {
    ::close(fds[0]);
    body(fds[1]);
  }
  ::close(fds[1]);

  std::int32_t last = -1;
  bool childEnded = false;
  auto readReport = [&](int timeoutMs) {
    pollfd p{fds[0], POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0) return false;
    std::int32_t step = 0;
    if (::read(fds[0], &step, sizeof step) != static_cast<ssize_t>(sizeof step)) {
      childEnded = true;
      return false;
    }
    EXPECT_EQ(step, last + 1);
    last = step;
    return true;
  };
  bool stalled = false;
  for (std::uint32_t n = 0; n < reportsBeforeKill && !childEnded; ++n) {
    if (!readReport(10000)) stalled = !childEnded;
  }
  const timespec pause{0, static_cast<long>(rng.Below(400)) * 1000};
  ::nanosleep(&pause, nullptr);
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  while (readReport(0)) {
  }
  ::close(fds[0]);

  if (stalled || !WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL) {
    ADD_FAILURE() << "writer ended on its own or stalled (status " << status << ") after step " << last;
    return std::nullopt;
  }
  return last;
}

class StoreCrashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(temp_.Path().empty());
    engine::Log::SetConsole(false);
  }
  void TearDown() override { engine::Log::SetConsole(true); }
  TempFolder temp_;
};

// Checks one round: steps up to `last` complete and exact; the step in flight whole or absent
// (a batch all or nothing); nothing beyond it.
void ExpectRound(const KeyValueStore& store, int round, std::int32_t last) {
  for (std::int32_t i = 0; i <= last; ++i) {
    ASSERT_EQ(store.GetInt(IntKey(round, i), -1), i) << "round " << round << " step " << i;
    ASSERT_EQ(store.GetString(TextKey(round, i)), Payload(round, i)) << "round " << round << " step " << i;
    ASSERT_EQ(store.GetFloat(FloatKey(round, i), -1.0f), FloatValue(i)) << "round " << round << " step " << i;
  }
  const std::int32_t next = last + 1;
  const bool hasInt = store.HasKey(IntKey(round, next));
  const bool hasText = store.HasKey(TextKey(round, next));
  const bool hasFloat = store.HasKey(FloatKey(round, next));
  if (hasInt) {
    EXPECT_EQ(store.GetInt(IntKey(round, next), -1), next) << "round " << round;
  }
  if (hasText) {
    EXPECT_EQ(store.GetString(TextKey(round, next)), Payload(round, next)) << "round " << round;
  }
  if (hasFloat) {
    EXPECT_EQ(store.GetFloat(FloatKey(round, next), -1.0f), FloatValue(next)) << "round " << round;
  }
  // Single writes land in order; a batch lands whole or not at all.
  if (IsBatchStep(next)) {
    EXPECT_TRUE(hasInt == hasText && hasText == hasFloat) << "torn batch in round " << round;
  } else {
    EXPECT_TRUE((!hasText || hasInt) && (!hasFloat || hasText)) << "out of order in round " << round;
  }
  EXPECT_FALSE(store.HasKey(IntKey(round, next + 1))) << "round " << round;
}

TEST_F(StoreCrashTest, ReportedWritesSurviveSigkill) {
  constexpr int kRounds = 200;
  Rng rng(kSeed);
  const std::filesystem::path folder = temp_.Path();
  std::int32_t lastOf[kRounds] = {};
  for (int round = 0; round < kRounds; ++round) {
    // Now and then a kill lands while the store is still opening.
    const std::uint32_t reports = rng.Below(8) == 0 ? 0 : 1 + rng.Below(24);
    const std::optional<std::int32_t> last =
        RunAndKill(rng, reports, [&](int fd) { RunStoreWriter(folder, round, fd); });
    ASSERT_TRUE(last) << "round " << round << " (seed " << kSeed << ")";
    lastOf[round] = *last;

    KeyValueStore store(folder);
    ASSERT_TRUE(store.IsPersistent()) << "round " << round;
    ExpectRound(store, round, *last);
    if (HasFatalFailure() || HasNonfatalFailure()) FAIL() << "seed " << kSeed << ", round " << round;
  }
  // Later crashes and recoveries lost nothing of earlier rounds.
  KeyValueStore store(folder);
  for (int round = 0; round < kRounds; ++round) ExpectRound(store, round, lastOf[round]);
}

TEST_F(StoreCrashTest, WrittenFilesAreNeverTornBySigkill) {
  constexpr int kRounds = 60;
  Rng rng(kSeed + 1);
  const std::filesystem::path folder = temp_.Path();
  const DataFolder data(folder);
  ASSERT_TRUE(data.IsUsable());
  std::string previous;
  for (int round = 0; round < kRounds; ++round) {
    const std::uint32_t reports = rng.Below(16);
    const std::optional<std::int32_t> last =
        RunAndKill(rng, reports, [&](int fd) { RunFileWriter(folder, round, fd); });
    ASSERT_TRUE(last) << "round " << round;
    const std::optional<std::string> text = data.ReadText("save.txt");
    ASSERT_TRUE(text || (round == 0 && *last < 0)) << "round " << round;
    if (!text) continue;
    // Either the last reported version or the one in flight; with nothing reported this round,
    // the one left by the round before.
    const std::string& before = *last >= 0 ? Payload(round, *last) : previous;
    EXPECT_TRUE(*text == before || *text == Payload(round, *last + 1))
        << "round " << round << ": file holds " << text->substr(0, 24) << "... of " << text->size()
        << " bytes";
    previous = *text;
  }
}

}  // namespace
