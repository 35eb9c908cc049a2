/*
 * Checks component look-up by type against a slow but plain reference that walks an object's
 * components and compares typeid. The comparison is repeated after each stage of adding and
 * removing, so a look-up that keeps a stale answer would show up. A second test uses a type of the
 * same name from another translation unit, reached through two functions that hand it over as a
 * plain Component pointer.
 */
#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"

namespace component_lookup {
// The other Probe lives in an unnamed namespace, so this file cannot name it and sees it only
// through its base class.
engine::Component* AttachOtherProbe(engine::GameObject& go);
engine::Component* FindOtherProbe(const engine::GameObject& go);
}  // namespace component_lookup

namespace {

using engine::Component;
using engine::GameObject;

struct Probe final : Component {
  int from = 1;
};
struct Wheelish final : Component {};
// Not final, unlike the others, so a look-up for Shape has to accept derived types as well.
struct Shape : Component {};
struct Round final : Shape {};
struct Square final : Shape {};

// What a look-up by exact type must answer: the first component whose dynamic type is T.
template <class T>
Component* FirstOfType(const GameObject& go) {
  // The components are polymorphic, so typeid of the dereferenced pointer gives the dynamic type.
  // The walk follows the object's own order, which decides which of several matches is first.
  for (const auto& c : go.components())
    if (typeid(*c) == typeid(T)) return c.get();
  return nullptr;
}
template <class T>
std::size_t CountOfType(const GameObject& go) {
  std::size_t n = 0;
  for (const auto& c : go.components())
    if (typeid(*c) == typeid(T)) ++n;
  return n;
}

// T must have no derived component on the object: for a base such as Shape the reference finds
// nothing while GetComponent returns a derived one. The order of the GetComponents results is not
// checked, just their number and types.
template <class T>
void ExpectLookUpsMatchTypes(const GameObject& go) {
  // A failure inside this template would not say which T it concerns, so the type's name is added
  // to the message.
  SCOPED_TRACE(typeid(T).name());
  EXPECT_EQ(go.GetComponent<T>(), FirstOfType<T>(go));
  std::vector<T*> all;
  go.GetComponents<T>(all);
  EXPECT_EQ(all.size(), CountOfType<T>(go));
  for (T* t : all) EXPECT_TRUE(typeid(*t) == typeid(T));
}

void ExpectAllMatch(const GameObject& go) {
  ExpectLookUpsMatchTypes<Probe>(go);
  ExpectLookUpsMatchTypes<Wheelish>(go);
  ExpectLookUpsMatchTypes<Round>(go);
  ExpectLookUpsMatchTypes<Square>(go);
  ExpectLookUpsMatchTypes<engine::Transform>(go);
}

TEST(ComponentLookUpTest, FindsExactlyTheComponentsOfTheAskedTypeThroughAddsAndRemovals) {
  engine::Runtime rt;
  GameObject* go = rt.CreateGameObject("holder");
  ExpectAllMatch(*go);
  EXPECT_EQ(go->GetComponent<engine::Transform>(), &go->transform());

  Round* round = go->AddComponent<Round>();
  Wheelish* first = go->AddComponent<Wheelish>();
  Wheelish* second = go->AddComponent<Wheelish>();
  // Added as a plain Component pointer, as the registry's factories do.
  auto made = std::make_unique<Square>();
  // The raw pointer is taken before the move, which leaves made empty.
  Square* square = made.get();
  go->AddComponent(std::move(made), 0, nullptr);
  ExpectAllMatch(*go);
  EXPECT_EQ(go->GetComponent<Round>(), round);
  EXPECT_EQ(go->GetComponent<Wheelish>(), first);
  EXPECT_EQ(go->GetComponent<Square>(), square);
  EXPECT_EQ(go->GetComponent<Probe>(), nullptr);
  // A base type is still found through its finals.
  EXPECT_EQ(go->GetComponent<Shape>(), round);

  // Removal is immediate, so the next look-up must already pass over the destroyed component and
  // reach the second of the same type.
  rt.DestroyImmediate(first);
  ExpectAllMatch(*go);
  EXPECT_EQ(go->GetComponent<Wheelish>(), second);
  rt.DestroyImmediate(round);
  ExpectAllMatch(*go);
  EXPECT_EQ(go->GetComponent<Round>(), nullptr);
  EXPECT_EQ(go->GetComponent<Shape>(), square);
}

TEST(ComponentLookUpTest, KeepsApartLocalTypesOfTheSameNameFromTwoFiles) {
  engine::Runtime rt;
  GameObject* mine = rt.CreateGameObject("mine");
  GameObject* theirs = rt.CreateGameObject("theirs");
  Probe* own = mine->AddComponent<Probe>();
  Component* other = component_lookup::AttachOtherProbe(*theirs);
  ASSERT_NE(other, nullptr);
  // Types in unnamed namespaces of two files are distinct even when spelled alike, so a look-up
  // that went by name alone would mix them up.
  EXPECT_FALSE(typeid(*other) == typeid(Probe));

  EXPECT_EQ(mine->GetComponent<Probe>(), own);
  EXPECT_EQ(theirs->GetComponent<Probe>(), nullptr);
  EXPECT_EQ(component_lookup::FindOtherProbe(*theirs), other);
  EXPECT_EQ(component_lookup::FindOtherProbe(*mine), nullptr);

  // Both on one object: each file finds its own.
  Component* otherHere = component_lookup::AttachOtherProbe(*mine);
  EXPECT_EQ(mine->GetComponent<Probe>(), own);
  EXPECT_EQ(component_lookup::FindOtherProbe(*mine), otherHere);
  EXPECT_EQ(own->from, 1);
}

}  // namespace
