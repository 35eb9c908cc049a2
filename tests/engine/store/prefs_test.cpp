/*
 * Checks that static Prefs calls reach the bound KeyValueStore, or a shared memory store when none
 * is bound. Since the binding and that memory store outlive a single test, the fixture resets
 * both. The tests then bind, destroy and reopen stores to see when a binding ends and which values
 * last.
 */
#include "engine/store/prefs.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/store/store_test_support.h"

namespace {

using engine::KeyValueStore;
using engine::Prefs;
using store_test::TempFolder;

class PrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Unbind first: DeleteAll works on the current store, so the wipe then empties the memory
    // fallback.
    Prefs::Bind(nullptr);
    Prefs::DeleteAll();  // the fallback lives for the whole process
  }
  void TearDown() override { Prefs::Bind(nullptr); }
  TempFolder folder_;
};

TEST_F(PrefsTest, UnboundCallsUseAMemoryStore) {
  EXPECT_EQ(Prefs::Bound(), nullptr);
  EXPECT_FALSE(Prefs::Current().IsPersistent());
  EXPECT_EQ(Prefs::GetInt("Level", -1), -1);
  EXPECT_TRUE(Prefs::SetInt("Level", 3));
  EXPECT_TRUE(Prefs::SetFloat("Volume", 0.5f));
  EXPECT_TRUE(Prefs::SetString("Name", "rider"));
  EXPECT_EQ(Prefs::GetInt("Level"), 3);
  EXPECT_EQ(Prefs::GetFloat("Volume"), 0.5f);
  EXPECT_EQ(Prefs::GetString("Name"), "rider");
  EXPECT_TRUE(Prefs::DeleteKey("Level"));
  EXPECT_FALSE(Prefs::HasKey("Level"));
  EXPECT_TRUE(Prefs::DeleteAll());
  EXPECT_FALSE(Prefs::HasKey("Name"));
}

TEST_F(PrefsTest, BoundCallsReachTheStoreAndItsFile) {
  {
    KeyValueStore store(folder_.Path());
    ASSERT_TRUE(store.IsPersistent());
    Prefs::Bind(&store);
    EXPECT_EQ(&Prefs::Current(), &store);
    EXPECT_TRUE(Prefs::SetInt("Money", 120));
    // The lambda returns nothing and still counts as success.
    EXPECT_TRUE(Prefs::Transaction([] {
      Prefs::SetInt("Level", 2);
      Prefs::SetString("Paint", "red");
    }));
    EXPECT_EQ(store.GetInt("Money"), 120);

    Prefs::Bind(nullptr);
    EXPECT_FALSE(Prefs::HasKey("Money"));  // back on the memory store
    Prefs::Bind(&store);
  }
  // Destroying the bound store unbinds it instead of leaving the facade dangling.
  EXPECT_EQ(Prefs::Bound(), nullptr);
  EXPECT_FALSE(Prefs::HasKey("Money"));

  KeyValueStore reopened(folder_.Path());
  Prefs::Bind(&reopened);
  // Money was a single write, Level and Paint came from the transaction; both kinds must be on
  // disk once the first store is gone.
  EXPECT_EQ(Prefs::GetInt("Money"), 120);
  EXPECT_EQ(Prefs::GetInt("Level"), 2);
  EXPECT_EQ(Prefs::GetString("Paint"), "red");
}

TEST_F(PrefsTest, DestroyingAnUnboundStoreLeavesTheBindingAlone) {
  KeyValueStore bound;
  Prefs::Bind(&bound);
  { KeyValueStore other; }
  EXPECT_EQ(Prefs::Bound(), &bound);
}

}  // namespace
