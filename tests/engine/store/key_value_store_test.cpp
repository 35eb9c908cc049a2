/*
 * Tests a key-value store kept in an SQLite file: typed reads and writes, deletion, batches, and
 * what happens when the file is locked, damaged or missing. Tests usually open a store on a
 * temporary folder, change it, and read it back through the same store, a second one on the same
 * file or one opened later. Where the store's own view is not enough, they use the SQLite C API on
 * the file directly, to take a lock, plant odd values or read a setting. Failures must show both
 * in the return value and in the captured log, and a store that cannot use its file must still
 * work in memory.
 */
#include "engine/store/key_value_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/store/store_test_support.h"

namespace {

using engine::KeyValueStore;
using engine::LogCapture;
using engine::LogLevel;
using store_test::TempFolder;

// Gives each test its own temporary folder, and so its own database file. The console log is
// silenced meanwhile, since several tests cause errors on purpose.
class KeyValueStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder_.Path().empty());
    engine::Log::SetConsole(false);
  }
  void TearDown() override { engine::Log::SetConsole(true); }

  // Each call makes a separate store on the same file, so two of them act as independent
  // connections. The pointer lets a test close a store early with reset(). Tests that expect the
  // fallback to memory construct the store themselves, because this helper expects a persistent
  // one.
  std::unique_ptr<KeyValueStore> OpenStore() {
    auto store = std::make_unique<KeyValueStore>(folder_.Path());
    EXPECT_TRUE(store->IsPersistent());
    return store;
  }
  std::filesystem::path File() const { return folder_ / std::string(KeyValueStore::kDefaultFileName); }

  // Runs one statement on the file behind the store's back, as a hand edit or another program would.
  void RawExec(const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(File().c_str(), &db), SQLITE_OK);
    // sqlite3_exec allocates the message only on an error and otherwise leaves it null, which
    // sqlite3_free accepts.
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
    EXPECT_EQ(rc, SQLITE_OK) << (message ? message : "");
    sqlite3_free(message);
    sqlite3_close(db);
  }

  TempFolder folder_;
};

// Includes both ends of the 32-bit range, where a conversion that is too narrow or has the wrong
// sign would show.
const std::vector<std::int32_t> kInts = {
    0, 1, -1, 42, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()};
// Holds the values most easily lost on the way through a database: negative zero, the smallest
// denormal, both ends of the range and the infinities.
const std::vector<float> kFloats = {0.0f,
                                    -0.0f,
                                    0.1f,
                                    -3.25f,
                                    1.0e-30f,
                                    std::numeric_limits<float>::denorm_min(),
                                    std::numeric_limits<float>::min(),
                                    std::numeric_limits<float>::max(),
                                    std::numeric_limits<float>::lowest(),
                                    std::numeric_limits<float>::infinity(),
                                    -std::numeric_limits<float>::infinity()};
// The explicit length 10 keeps the NUL and the six letters after it; a plain literal would stop at
// "nul". The other entries cover empty, multi-byte, SQL-like and long text.
const std::vector<std::string> kStrings = {"",
                                           "plain",
                                           "Müller fährt 120 km/h ✓ 🏍",
                                           std::string("nul\0inside", 10),
                                           "'; DROP TABLE entries; --",
                                           std::string(100000, 'x'),
                                           "1,2,3"};

// Joins prefix and index, so Key("i", 3) is "i3". The prefixes i, f and s keep the three value
// lists from sharing keys.
std::string Key(const char* prefix, size_t i) {
  return std::string(prefix) + std::to_string(i);
}

// Expects every value of the three lists, and a NaN, under the keys the calling tests wrote. The
// defaults 7, 7.0f and "default" occur in none of the lists, so a missing key cannot pass for a
// stored value.
void ExpectAllValues(const KeyValueStore& store) {
  for (size_t i = 0; i < kInts.size(); ++i) EXPECT_EQ(store.GetInt(Key("i", i), 7), kInts[i]) << i;
  for (size_t i = 0; i < kFloats.size(); ++i) {
    // Bit patterns, so -0 and 0 are told apart.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(store.GetFloat(Key("f", i), 7.0f)),
              std::bit_cast<std::uint32_t>(kFloats[i]))
        << i << ": " << kFloats[i];
  }
  for (size_t i = 0; i < kStrings.size(); ++i)
    EXPECT_EQ(store.GetString(Key("s", i), "default"), kStrings[i]) << i;
  // NaN compares unequal even to itself, so it is tested by kind and not by value. The default is
  // a number, so an absent key would fail here.
  EXPECT_TRUE(std::isnan(store.GetFloat("nan", 7.0f)));
}

TEST_F(KeyValueStoreTest, EveryTypeRoundTripsAndSurvivesReopening) {
  {
    auto store = OpenStore();
    for (size_t i = 0; i < kInts.size(); ++i) ASSERT_TRUE(store->SetInt(Key("i", i), kInts[i]));
    for (size_t i = 0; i < kFloats.size(); ++i) ASSERT_TRUE(store->SetFloat(Key("f", i), kFloats[i]));
    for (size_t i = 0; i < kStrings.size(); ++i) ASSERT_TRUE(store->SetString(Key("s", i), kStrings[i]));
    ASSERT_TRUE(store->SetFloat("nan", std::numeric_limits<float>::quiet_NaN()));
    ExpectAllValues(*store);
  }
  // The first store was destroyed at the end of the block, so these values can only come from the
  // file.
  auto reopened = OpenStore();
  ExpectAllValues(*reopened);
}

TEST_F(KeyValueStoreTest, InMemoryStoreRoundTripsToo) {
  // Built without a folder, the store has no file path and says it is not persistent, yet must
  // hold the same values.
  KeyValueStore store;
  EXPECT_FALSE(store.IsPersistent());
  EXPECT_TRUE(store.FilePath().empty());
  for (size_t i = 0; i < kInts.size(); ++i) ASSERT_TRUE(store.SetInt(Key("i", i), kInts[i]));
  for (size_t i = 0; i < kFloats.size(); ++i) ASSERT_TRUE(store.SetFloat(Key("f", i), kFloats[i]));
  for (size_t i = 0; i < kStrings.size(); ++i) ASSERT_TRUE(store.SetString(Key("s", i), kStrings[i]));
  ASSERT_TRUE(store.SetFloat("nan", std::numeric_limits<float>::quiet_NaN()));
  ExpectAllValues(store);
}

TEST_F(KeyValueStoreTest, AbsentKeysGiveTheDefault) {
  auto store = OpenStore();
  EXPECT_FALSE(store->HasKey("Level"));
  EXPECT_EQ(store->GetInt("Level", -1), -1);
  // Without an explicit default, an absent int reads as 0 and, further down, an absent string as
  // "".
  EXPECT_EQ(store->GetInt("Level"), 0);
  EXPECT_EQ(store->GetFloat("Volume", 0.75f), 0.75f);
  EXPECT_EQ(store->GetString("Name", "rider"), "rider");
  EXPECT_EQ(store->GetString("Name"), "");
  // A key differing only in case is another key.
  ASSERT_TRUE(store->SetInt("level", 3));
  EXPECT_FALSE(store->HasKey("Level"));
  EXPECT_EQ(store->GetInt("Level", -1), -1);
}

TEST_F(KeyValueStoreTest, SettingAKeyReplacesItsValueAndType) {
  auto store = OpenStore();
  ASSERT_TRUE(store->SetInt("Money", 100));
  ASSERT_TRUE(store->SetInt("Money", 250));
  EXPECT_EQ(store->GetInt("Money"), 250);
  ASSERT_TRUE(store->SetString("Money", "lots"));
  EXPECT_EQ(store->GetString("Money"), "lots");
  // A key has one value of one type. Once the string is written, the earlier 250 is gone and an
  // int read gives the default, -5.
  EXPECT_EQ(store->GetInt("Money", -5), -5);
}

// A value read as another type than it was written gives the default: no conversion, no parse.
TEST_F(KeyValueStoreTest, ReadingAnotherTypeGivesTheDefault) {
  auto store = OpenStore();
  LogCapture log;
  ASSERT_TRUE(store->SetInt("asInt", 5));
  ASSERT_TRUE(store->SetFloat("asFloat", 2.5f));
  // "12" would parse as a number, so a store that converted on reading would return 12 below and
  // not -1.
  ASSERT_TRUE(store->SetString("asString", "12"));

  EXPECT_EQ(store->GetFloat("asInt", -1.0f), -1.0f);
  EXPECT_EQ(store->GetString("asInt", "d"), "d");
  EXPECT_EQ(store->GetInt("asFloat", -1), -1);
  EXPECT_EQ(store->GetString("asFloat", "d"), "d");
  EXPECT_EQ(store->GetInt("asString", -1), -1);
  EXPECT_EQ(store->GetFloat("asString", -1.0f), -1.0f);

  // The values themselves are untouched and the key still counts as present.
  EXPECT_EQ(store->GetInt("asInt"), 5);
  EXPECT_EQ(store->GetFloat("asFloat"), 2.5f);
  EXPECT_EQ(store->GetString("asString"), "12");
  for (const char* key : {"asInt", "asFloat", "asString"}) EXPECT_TRUE(store->HasKey(key)) << key;
  // Asking for the wrong type is not an error and logs none, unlike a stored value that does not
  // fit its own declared type.
  EXPECT_TRUE(log.Of(LogLevel::Error).empty());
}

TEST_F(KeyValueStoreTest, DeleteKeyRemovesOnlyThatKeyAndPersists) {
  {
    auto store = OpenStore();
    ASSERT_TRUE(store->SetInt("a", 1));
    ASSERT_TRUE(store->SetString("b", "two"));
    ASSERT_TRUE(store->DeleteKey("a"));
    // Deleting a key that was never there counts as success: true means the key is absent
    // afterwards, not that something was removed.
    EXPECT_TRUE(store->DeleteKey("never-there"));
    EXPECT_FALSE(store->HasKey("a"));
    EXPECT_EQ(store->GetInt("a", -1), -1);
  }
  // A new store on the same file shows that the deletion was written to disk and "b" was left
  // alone.
  auto store = OpenStore();
  EXPECT_FALSE(store->HasKey("a"));
  EXPECT_EQ(store->GetString("b"), "two");
}

TEST_F(KeyValueStoreTest, DeleteAllEmptiesTheStoreAndPersists) {
  {
    auto store = OpenStore();
    ASSERT_TRUE(store->SetInt("a", 1));
    ASSERT_TRUE(store->SetFloat("b", 2.0f));
    ASSERT_TRUE(store->SetString("c", "3"));
    ASSERT_TRUE(store->DeleteAll());
    for (const char* key : {"a", "b", "c"}) EXPECT_FALSE(store->HasKey(key)) << key;
    ASSERT_TRUE(store->SetInt("after", 9));  // still writable
  }
  auto store = OpenStore();
  for (const char* key : {"a", "b", "c"}) EXPECT_FALSE(store->HasKey(key)) << key;
  EXPECT_EQ(store->GetInt("after"), 9);
}

// Keys are bound as data, so text that looks like SQL is just an odd key.
TEST_F(KeyValueStoreTest, KeysThatLookLikeSqlAreOrdinaryKeys) {
  auto store = OpenStore();
  ASSERT_TRUE(store->SetInt("Level", 4));
  ASSERT_TRUE(store->SetInt("Money", 8));
  // "%" is a wildcard in LIKE patterns, "?1" is how SQLite writes a numbered parameter, and the
  // empty string is a valid key too.
  const std::string tricky[] = {"x' OR '1'='1", "'; DELETE FROM entries; --", "%", "?1", ""};
  for (const std::string& key : tricky) {
    // Has and delete run on each key before it is written. If the text acted as SQL or as a
    // pattern, Level and Money would be hit, and the checks at the end would show it.
    EXPECT_FALSE(store->HasKey(key)) << key;
    EXPECT_TRUE(store->DeleteKey(key)) << key;
    ASSERT_TRUE(store->SetString(key, "value of " + key)) << key;
  }
  // A second loop, after all the writes, also catches one odd key overwriting another, since each
  // value contains its own key.
  for (const std::string& key : tricky) EXPECT_EQ(store->GetString(key), "value of " + key) << key;
  EXPECT_EQ(store->GetInt("Level"), 4);
  EXPECT_EQ(store->GetInt("Money"), 8);
}

// Each write is committed on its own: another connection sees it at once.
TEST_F(KeyValueStoreTest, EverySingleWriteIsCommittedAtOnce) {
  auto writer = OpenStore();
  auto reader = OpenStore();
  ASSERT_TRUE(writer->SetInt("Level", 12));
  EXPECT_EQ(reader->GetInt("Level"), 12);
  ASSERT_TRUE(writer->DeleteKey("Level"));
  EXPECT_FALSE(reader->HasKey("Level"));

  // The write-ahead log mode is recorded in the database file, so a fresh connection can read it
  // back. In that mode readers carry on while a writer has a transaction open, which the batch
  // tests below rely on.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(File().c_str(), &db), SQLITE_OK);
  sqlite3_stmt* stmt = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &stmt, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
  // The text belongs to the statement and is valid only until it is finalized, so the comparison
  // comes first.
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "wal");
  sqlite3_finalize(stmt);
  sqlite3_close(db);
}

TEST_F(KeyValueStoreTest, BatchWritesLandTogetherOnCommit) {
  auto store = OpenStore();
  auto other = OpenStore();
  ASSERT_TRUE(store->SetInt("Money", 1));
  {
    KeyValueStore::Batch batch(*store);
    ASSERT_TRUE(store->SetInt("Level", 5));
    ASSERT_TRUE(store->SetInt("Money", 900));
    // Deleting an absent key must succeed inside a batch as well, and must not spoil the commit.
    ASSERT_TRUE(store->DeleteKey("PlayerN2"));
    // The batch reads its own writes; nobody else sees them before the commit.
    EXPECT_EQ(store->GetInt("Money"), 900);
    EXPECT_FALSE(other->HasKey("Level"));
    EXPECT_EQ(other->GetInt("Money"), 1);
    ASSERT_TRUE(batch.Commit());
  }
  EXPECT_EQ(other->GetInt("Level"), 5);
  EXPECT_EQ(other->GetInt("Money"), 900);
  // Both connections are closed first, so the reopened store depends on nothing but what is on
  // disk.
  store.reset();
  other.reset();
  auto reopened = OpenStore();
  EXPECT_EQ(reopened->GetInt("Level"), 5);
}

TEST_F(KeyValueStoreTest, BatchWithoutCommitUndoesItsWrites) {
  auto store = OpenStore();
  ASSERT_TRUE(store->SetInt("Money", 1));
  ASSERT_TRUE(store->SetString("Name", "kept"));
  {
    KeyValueStore::Batch batch(*store);
    ASSERT_TRUE(store->SetInt("Money", 900));
    ASSERT_TRUE(store->SetInt("Level", 5));
    // The block ends without Commit, so the batch's destructor takes back all three changes: Money
    // returns from 900 to 1, Level disappears and Name is restored.
    ASSERT_TRUE(store->DeleteKey("Name"));
  }
  EXPECT_EQ(store->GetInt("Money"), 1);
  EXPECT_FALSE(store->HasKey("Level"));
  EXPECT_EQ(store->GetString("Name"), "kept");
  ASSERT_TRUE(store->SetInt("Level", 6));  // single writes work again afterwards
  auto reopened = OpenStore();
  EXPECT_EQ(reopened->GetInt("Level"), 6);
}

TEST_F(KeyValueStoreTest, TransactionCommitsOrRollsBackByItsBody) {
  auto store = OpenStore();
  // A body that returns nothing counts as a success and is committed.
  EXPECT_TRUE(store->Transaction([&] {
    store->SetInt("a", 1);
    store->SetInt("b", 2);
  }));
  EXPECT_EQ(store->GetInt("a"), 1);
  EXPECT_EQ(store->GetInt("b"), 2);

  // Returning false rolls the writes back, and Transaction passes the failure on as its own
  // result, so "a" stays 1 and not 10.
  EXPECT_FALSE(store->Transaction([&] {
    store->SetInt("a", 10);
    return false;
  }));
  EXPECT_EQ(store->GetInt("a"), 1);

  // An exception also rolls back, and must still reach the caller.
  EXPECT_THROW(store->Transaction([&] {
    store->SetInt("b", 20);
    throw std::runtime_error("gave up");
  }),
               std::runtime_error);
  EXPECT_EQ(store->GetInt("b"), 2);
  // A body returning true commits. That this works right after the throw shows no transaction was
  // left open.
  EXPECT_TRUE(store->Transaction([&] { return store->SetInt("c", 3); }));
  EXPECT_EQ(store->GetInt("c"), 3);
}

TEST_F(KeyValueStoreTest, NestedBatchesJoinTheOuterOne) {
  auto store = OpenStore();
  auto other = OpenStore();
  {
    KeyValueStore::Batch outer(*store);
    ASSERT_TRUE(store->SetInt("outer", 1));
    {
      KeyValueStore::Batch inner(*store);
      ASSERT_TRUE(store->SetInt("inner", 2));
      ASSERT_TRUE(inner.Commit());
    }
    EXPECT_FALSE(other->HasKey("inner"));  // an inner commit waits for the outer one
    {
      // Dropping an inner batch undoes only what was written since it began: "dropped" vanishes
      // and "outer" goes from 99 back to 1, while the earlier inner commit stays.
      KeyValueStore::Batch dropped(*store);
      ASSERT_TRUE(store->SetInt("dropped", 3));
      ASSERT_TRUE(store->SetInt("outer", 99));
    }
    EXPECT_FALSE(store->HasKey("dropped"));
    EXPECT_EQ(store->GetInt("outer"), 1);
    ASSERT_TRUE(outer.Commit());
  }
  EXPECT_EQ(other->GetInt("outer"), 1);
  EXPECT_EQ(other->GetInt("inner"), 2);
  EXPECT_FALSE(other->HasKey("dropped"));

  // An outer batch that is rolled back takes its committed inner batches with it.
  {
    KeyValueStore::Batch outer(*store);
    // Transaction joins an open batch like any inner one. It returns true although its write is
    // not final, and when the outer batch ends without Commit, "inner" goes back from 50 to 2.
    EXPECT_TRUE(store->Transaction([&] { store->SetInt("inner", 50); }));
  }
  EXPECT_EQ(other->GetInt("inner"), 2);
}

// Another program holding the write lock: the write waits, then reports failure instead of
// pretending, and a batch that cannot start refuses its writes rather than committing them alone.
TEST_F(KeyValueStoreTest, WritesBlockedByAnotherWriterReportFailure) {
  auto store = OpenStore();
  ASSERT_TRUE(store->SetInt("Money", 1));
  sqlite3* locker = nullptr;
  ASSERT_EQ(sqlite3_open(File().c_str(), &locker), SQLITE_OK);
  // BEGIN IMMEDIATE takes SQLite's write lock at once, without waiting for a first write, so every
  // write by the store is blocked from here on.
  ASSERT_EQ(sqlite3_exec(locker, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

  LogCapture log;
  EXPECT_FALSE(store->SetInt("Money", 2));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "could not write key 'Money'"));
  {
    // The batch cannot start, yet its constructor does not throw. The failure shows in the refused
    // write and in Commit returning false.
    KeyValueStore::Batch batch(*store);
    EXPECT_FALSE(store->SetInt("Level", 3));
    EXPECT_FALSE(batch.Commit());
  }
  EXPECT_TRUE(log.Contains(LogLevel::Error, "could not begin a batch"));

  // The lock has to be released before the last checks, which expect writes to succeed again.
  // Money is still 1 and Level absent, so none of the refused writes was applied late.
  ASSERT_EQ(sqlite3_exec(locker, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(locker);
  EXPECT_EQ(store->GetInt("Money"), 1);
  EXPECT_FALSE(store->HasKey("Level"));
  EXPECT_TRUE(store->SetInt("Money", 4));
  EXPECT_EQ(store->GetInt("Money"), 4);
}

TEST_F(KeyValueStoreTest, CorruptFileFallsBackToMemoryAndIsLeftAlone) {
  // 8192 bytes of one letter lack the header every SQLite file starts with, so the file cannot be
  // opened as a database.
  const std::string garbage(8192, 'G');
  { std::ofstream(File(), std::ios::binary) << garbage; }
  LogCapture log;
  KeyValueStore store(folder_.Path());
  EXPECT_FALSE(store.IsPersistent());
  EXPECT_TRUE(log.Contains(LogLevel::Error, File().string()));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "kept in memory"));
  ASSERT_TRUE(store.SetInt("Level", 3));
  EXPECT_EQ(store.GetInt("Level"), 3);

  std::ifstream in(File(), std::ios::binary);
  const std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The file must be the same byte for byte: falling back to memory must neither repair nor
  // replace it, so its owner can still recover it.
  EXPECT_EQ(after, garbage);
}

TEST_F(KeyValueStoreTest, DamagedPagesFallBackToMemory) {
  {
    auto store = OpenStore();
    // 400 values of 200 bytes are 80,000 bytes, about twenty pages of 4096. Leaving the block
    // closes the only connection, which makes SQLite move its write-ahead log into the main file,
    // so the pages are there to be damaged.
    for (int i = 0; i < 400; ++i)
      ASSERT_TRUE(store->SetString(Key("k", static_cast<size_t>(i)), std::string(200, 'v')));
  }
  // Keep the header page, scribble over the table's pages.
  std::fstream file(File(), std::ios::binary | std::ios::in | std::ios::out);
  file.seekp(4096);
  // 3 * 4096 is 12,288 bytes, written from offset 4096 up to 16,384. That is well inside the file,
  // so it damages existing pages and does not just append to the end.
  const std::string scribble(3 * 4096, '\x5a');
  file.write(scribble.data(), static_cast<std::streamsize>(scribble.size()));
  // Closing flushes the stream, so the damage is on disk before the store opens the file.
  file.close();

  LogCapture log;
  KeyValueStore store(folder_.Path());
  EXPECT_FALSE(store.IsPersistent());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "kept in memory"));
}

TEST_F(KeyValueStoreTest, MissingOrEmptyFolderFallsBackToMemory) {
  struct Case {
    std::filesystem::path folder;
    const char* logged;
  };
  // The first folder is missing below an existing one; the second is an empty path. Each has its
  // own message, but both must leave a working store in memory.
  const Case cases[] = {{folder_ / "not" / "there", "does not exist"}, {{}, "no data folder"}};
  for (const Case& c : cases) {
    LogCapture log;
    KeyValueStore store(c.folder);
    EXPECT_FALSE(store.IsPersistent()) << c.folder;
    EXPECT_TRUE(log.Contains(LogLevel::Error, c.logged)) << c.folder;
    EXPECT_TRUE(store.SetInt("a", 1));
    EXPECT_EQ(store.GetInt("a"), 1);
  }
  // The store must not create a missing folder on its own.
  EXPECT_FALSE(std::filesystem::exists(folder_ / "not"));
}

// Values edited by hand (or by a broken tool) that do not fit their declared type: the default
// and an error naming the file, the key and the field.
TEST_F(KeyValueStoreTest, BadStoredValuesGiveTheDefaultAndALoggedError) {
  // Opening a store and dropping it at once creates the file and its table, which the raw INSERT
  // needs.
  OpenStore().reset();
  // Kinds 0, 1 and 2 are int, float and string. 4294967296 is 2^32 and would become 0 if cut to 32
  // bits, while 1e300 is far above the largest float, about 3.4e38. Both must be rejected, not
  // squeezed in.
  RawExec(
      "INSERT INTO entries (key, kind, value) VALUES"
      " ('intAsText', 0, 'seven'), ('intTooBig', 0, 4294967296), ('intAsReal', 0, 1.5),"
      " ('floatAsText', 1, 'x'), ('floatTooBig', 1, 1e300), ('stringAsInt', 2, 5),"
      " ('stringAsBlob', 2, x'00ff')");
  auto store = OpenStore();
  struct Case {
    const char* key;
    int type;  // 0 int, 1 float, 2 string
  };
  const Case cases[] = {{"intAsText", 0},   {"intTooBig", 0},   {"intAsReal", 0},   {"floatAsText", 1},
                        {"floatTooBig", 1}, {"stringAsInt", 2}, {"stringAsBlob", 2}};
  for (const Case& c : cases) {
    // The capture is new for each case, so exactly one error must come from this single read.
    LogCapture log;
    switch (c.type) {
      case 0:
        EXPECT_EQ(store->GetInt(c.key, -9), -9) << c.key;
        break;
      case 1:
        EXPECT_EQ(store->GetFloat(c.key, -9.0f), -9.0f) << c.key;
        break;
      default:
        EXPECT_EQ(store->GetString(c.key, "dflt"), "dflt") << c.key;
        break;
    }
    const std::vector<std::string> errors = log.Of(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u) << c.key;
    EXPECT_NE(errors[0].find(File().string()), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(std::string("'") + c.key + "'"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("field 'value'"), std::string::npos) << errors[0];
  }
  // Overwriting replaces the planted text, so the key then reads as an ordinary int.
  EXPECT_TRUE(store->SetInt("intAsText", 7));  // a bad value can be overwritten
  EXPECT_EQ(store->GetInt("intAsText"), 7);
}

}  // namespace
