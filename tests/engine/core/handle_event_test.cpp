/*
 * Covers two ways of referring to something that may go away: delegates held by an event, and Ref
 * handles to engine objects. Delegates are compared by value, so a registration can be removed
 * with one built afresh. A handle to a destroyed object reads as empty, even after a new object
 * has been created.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"

namespace {

struct Listener {
  std::vector<int> got;
  void On(int v) { got.push_back(v); }
  void Other(int v) { got.push_back(-v); }
};

TEST(EventTest, DelegatesCompareByMethodAndTarget) {
  Listener a, b;
  using D = engine::Delegate<int>;
  // The extra parentheses keep the commas in the template arguments from splitting the macro's
  // argument.
  EXPECT_TRUE((D::Bind<Listener, &Listener::On>(&a) == D::Bind<Listener, &Listener::On>(&a)));
  EXPECT_FALSE((D::Bind<Listener, &Listener::On>(&a) == D::Bind<Listener, &Listener::On>(&b)));
  EXPECT_FALSE((D::Bind<Listener, &Listener::On>(&a) == D::Bind<Listener, &Listener::Other>(&a)));
}

TEST(EventTest, RemoveTakesOneRegistrationBuiltAnew) {
  Listener a;
  engine::Event<int> e;
  using D = engine::Delegate<int>;
  // The same delegate is registered twice on purpose: Invoke(1) then calls it twice, Invoke(2)
  // once after one removal and Invoke(3) not at all, which gives {1, 1, 2}.
  e.Add(D::Bind<Listener, &Listener::On>(&a));
  e.Add(D::Bind<Listener, &Listener::On>(&a));
  e.Invoke(1);
  e.Remove(D::Bind<Listener, &Listener::On>(&a));
  e.Invoke(2);
  e.Remove(D::Bind<Listener, &Listener::On>(&a));
  e.Remove(D::Bind<Listener, &Listener::On>(&a));  // nothing left: no effect
  e.Invoke(3);
  EXPECT_EQ(a.got, (std::vector<int>{1, 1, 2}));
  EXPECT_FALSE(e.HasListeners());
}

TEST(HandleTest, RefsToDestroyedObjectsReadEmptyAndIdsAreNotReused) {
  engine::Runtime rt;
  engine::GameObject* a = rt.CreateGameObject("A");
  const engine::ObjectId oldId = a->Id();
  engine::Ref<engine::GameObject> ref(a);
  // The transform is destroyed along with its object, so a handle to it must empty as well.
  engine::Ref<engine::Transform> tref(&a->transform());
  rt.DestroyImmediate(a);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(tref);
  engine::GameObject* b = rt.CreateGameObject("B");  // may take the same slot
  EXPECT_FALSE(b->Id() == oldId);
  EXPECT_FALSE(ref) << "a new object in the old slot is not the old object";
  EXPECT_EQ(engine::Ref<engine::GameObject>(nullptr).Get(), nullptr);
}

}  // namespace
