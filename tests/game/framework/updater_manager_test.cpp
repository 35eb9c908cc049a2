/*
 * Tests a registry that calls its updaters in registration order on each Update. Add takes effect
 * from the next pass when made during one, while Remove only notes the updater in a second list
 * that is applied after a pass has finished. That delay keeps the list being walked stable, at the
 * price of one more call for an updater removed beforehand. Init has to come before use, which the
 * fixture takes care of.
 */
#include "game/framework/updater_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "framework_test_support.h"

namespace TarnFramework::Core::test {
namespace {

// The registry on its own: a pass is one Update call.
class UpdaterManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { manager.Init(); }
  UpdaterManager manager;
};

TEST_F(UpdaterManagerTest, CallsEveryUpdaterInRegistrationOrderWithTheTime) {
  std::vector<std::string> order;
  ProbeUpdater a(&order, "a");
  ProbeUpdater b(&order, "b");
  manager.Add(&a);
  manager.Add(&b);
  manager.Update(0.25f);
  EXPECT_EQ(order, (std::vector<std::string>{"a", "b"}));
  EXPECT_FLOAT_EQ(a.lastDt, 0.25f);
}

TEST_F(UpdaterManagerTest, AnUpdaterRemovingItselfFinishesThePassAndIsGoneAfter) {
  std::vector<std::string> order;
  ProbeUpdater self(&order, "self");
  ProbeUpdater after(&order, "after");
  // Removes itself while the list is being walked. If the entry were erased on the spot, the
  // updater after it could be skipped.
  self.onCall = [&] { manager.Remove(&self); };
  manager.Add(&self);
  manager.Add(&after);
  manager.Update(0.1f);
  EXPECT_EQ(order, (std::vector<std::string>{"self", "after"}));
  order.clear();
  manager.Update(0.1f);
  EXPECT_EQ(order, std::vector<std::string>{"after"});
  EXPECT_EQ(self.calls, 1);
}

TEST_F(UpdaterManagerTest, AnUpdaterRemovedByAnEarlierOneIsStillCalledInThatPass) {
  ProbeUpdater first;
  ProbeUpdater victim;
  first.onCall = [&] { manager.Remove(&victim); };
  manager.Add(&first);
  manager.Add(&victim);
  manager.Update(0.1f);
  // The removal is pending until the pass ends, so an updater must remain alive and callable for
  // the rest of the pass in which it is removed.
  EXPECT_EQ(victim.calls, 1);
  manager.Update(0.1f);
  EXPECT_EQ(victim.calls, 1);
}

TEST_F(UpdaterManagerTest, RemovalOutsideAPassTakesEffectAfterTheNextPass) {
  ProbeUpdater u;
  manager.Add(&u);
  manager.Remove(&u);  // e.g. from a button handler between frames
  manager.Update(0.1f);
  EXPECT_EQ(u.calls, 1) << "one more call";
  manager.Update(0.1f);
  EXPECT_EQ(u.calls, 1);
  EXPECT_TRUE(manager.updaters.empty());
  // The pending list is emptied as well, so an old removal cannot hit a later registration of the
  // same updater.
  EXPECT_TRUE(manager.updatersRecyle.empty());
}

TEST_F(UpdaterManagerTest, RegistrationCountsTable) {
  struct Case {
    const char* what;
    int adds;
    int removes;
    int expectedCallsPerPassAfter;
  };
  // Each Remove cancels one registration, and a surplus one has no effect. Added twice and removed
  // once, the updater gets two calls in the first pass and one in the second.
  const Case cases[] = {
      {"never added, removed", 0, 1, 0},
      {"added twice", 2, 0, 2},
      {"added twice, removed once", 2, 1, 1},
      {"added once, removed twice", 1, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UpdaterManager m;
    m.Init();
    ProbeUpdater other;
    ProbeUpdater u;
    m.Add(&other);
    for (int i = 0; i < c.adds; ++i) m.Add(&u);
    for (int i = 0; i < c.removes; ++i) m.Remove(&u);
    m.Update(0.1f);  // removals apply after this pass
    // Drops the calls of the first pass, which still include the registrations being removed.
    u.calls = 0;
    m.Update(0.1f);
    EXPECT_EQ(u.calls, c.expectedCallsPerPassAfter);
    EXPECT_EQ(other.calls, 2) << "others are untouched";
  }
}

TEST_F(UpdaterManagerTest, MoreThanTheCapacityIsTaken) {
  std::vector<std::unique_ptr<ProbeUpdater>> many;
  // 750 is past the 500 reserved by default, so the list has to grow.
  for (int i = 0; i < 750; ++i) {
    many.push_back(std::make_unique<ProbeUpdater>());
    manager.Add(many.back().get());
  }
  manager.Update(0.1f);
  for (const auto& u : many) ASSERT_EQ(u->calls, 1);
  EXPECT_EQ(manager.updaters.size(), 750u);
}

TEST_F(UpdaterManagerTest, InitReservesTheDefaultCapacityAndHalf) {
  // Without a root there is no configured capacity to read, so Init falls back on its defaults.
  ASSERT_EQ(FrameworkMain::instance, nullptr);
  EXPECT_GE(manager.updaters.capacity(), 500u);
  EXPECT_GE(manager.updatersRecyle.capacity(), 250u);
}

TEST_F(UpdaterManagerTest, AnUpdaterAddedDuringAPassStartsWithTheNextOne) {
  ProbeUpdater late;
  ProbeUpdater adder;
  adder.onCall = [&] {
    // The probe counts a call before running this hook, so 1 means the first pass. The guard keeps
    // the second pass from registering the updater again.
    if (adder.calls == 1) manager.Add(&late);
  };
  manager.Add(&adder);
  manager.Update(0.1f);
  EXPECT_EQ(late.calls, 0);
  manager.Update(0.1f);
  EXPECT_EQ(late.calls, 1);
}

TEST_F(UpdaterManagerTest, DestoryClearsBothLists) {
  ProbeUpdater u;
  manager.Add(&u);
  manager.Remove(&u);
  // Clears the pending removal along with the registration, so the later pass finds nothing to
  // call.
  manager.Destory();
  EXPECT_TRUE(manager.updaters.empty());
  EXPECT_TRUE(manager.updatersRecyle.empty());
  manager.Update(0.1f);
  EXPECT_EQ(u.calls, 0);
}

}  // namespace
}  // namespace TarnFramework::Core::test
