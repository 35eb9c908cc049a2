// Moving a transform marks everything below it: each object's version goes up by one, its pose
// follows, and the watchers are told depth first, children in order. The walk works from a list
// of what is below, kept until the tree changes; these tests change the tree every way it can
// change and check the marks against a walk of the tree as it stands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/core/transform_journal.h"

namespace {

using engine::GameObject;
using engine::Transform;
using engine::TransformWatch;
using engine::Vector3;

class TransformMarkTest : public ::testing::Test {
 protected:
  engine::Runtime rt;
  engine::TransformJournal journal;
  std::vector<std::unique_ptr<TransformWatch>> watches;
  std::vector<GameObject*> objects;
  float nudge = 0.0f;

  GameObject* Make(const std::string& name, GameObject* parent) {
    GameObject* go = rt.CreateGameObject(name, parent != nullptr ? &parent->transform() : nullptr);
    go->transform().SetLocalPosition(Vector3(1.0f, 0.5f, -0.25f));
    auto w = std::make_unique<TransformWatch>();
    w->owner = go;
    journal.Watch(*w, go->transform());
    watches.push_back(std::move(w));
    objects.push_back(go);
    return go;
  }
  void TearDown() override {
    for (auto& w : watches) journal.Unwatch(*w);
  }

  // Destroys `go` and everything below it, and forgets them.
  void DestroyBranch(GameObject* go) {
    std::vector<const Transform*> gone{&go->transform()};
    Below(go->transform(), gone);
    for (GameObject*& o : objects)
      if (o != nullptr && std::find(gone.begin(), gone.end(), &o->transform()) != gone.end()) o = nullptr;
    rt.DestroyImmediate(go);
  }

  // The order a walk of the tree as it stands visits what is below `t`.
  static void Below(const Transform& t, std::vector<const Transform*>& out) {
    for (const Transform* c : t.children()) {
      out.push_back(c);
      Below(*c, out);
    }
  }

  // Moves `top` (or turns it) and checks every object's marks against the tree as it stands.
  void ExpectMarksFollowTheTree(GameObject* top, bool turn = false) {
    SCOPED_TRACE("moving " + top->name());
    std::vector<const Transform*> expected{&top->transform()};
    Below(top->transform(), expected);
    std::map<const Transform*, std::uint64_t> before;
    for (GameObject* go : objects)
      if (go != nullptr) before[&go->transform()] = go->transform().version();
    for (GameObject* go : objects)
      if (go != nullptr) (void)go->transform().position();  // every pose clean first
    journal.Clear();
    nudge += 0.125f;
    if (turn)
      top->transform().SetLocalRotation(engine::Quaternion(0.9f, 0.1f * nudge, 0.3f, -0.2f));
    else
      top->transform().SetPositionAndRotation(Vector3(nudge, -2.0f * nudge, 3.0f),
                                              engine::Quaternion(1.0f, 0.0f, 0.0f, 0.0f));

    std::vector<const Transform*> told;
    for (const TransformWatch* w : journal.changed())
      told.push_back(&static_cast<GameObject*>(w->owner)->transform());
    // Watchers told in the walk's order: those watching now.
    std::vector<const Transform*> watched;
    for (const Transform* t : expected)
      for (const auto& w : watches)
        if (w->transform == t) watched.push_back(t);
    EXPECT_EQ(told, watched);
    for (GameObject* go : objects) {
      if (go == nullptr) continue;
      const Transform& t = go->transform();
      const bool below = std::find(expected.begin(), expected.end(), &t) != expected.end();
      EXPECT_EQ(t.version(), before[&t] + (below ? 1u : 0u)) << go->name();
      // The pose follows the parent's (a stale one would be a move, 0.125 m or more, away).
      if (t.parent() != nullptr) {
        const Vector3 want = t.parent()->TransformPoint(t.localPosition());
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(t.position()[k], want[k], 1e-4f) << go->name();
      }
    }
  }
};

TEST_F(TransformMarkTest, AMoveMarksWhatIsBelowAsTheTreeStandsThroughEveryChangeOfTheTree) {
  GameObject* root = Make("root", nullptr);
  GameObject* a = Make("a", root);
  GameObject* a1 = Make("a1", a);
  GameObject* a2 = Make("a2", a);
  GameObject* a2x = Make("a2x", a2);
  GameObject* b = Make("b", root);
  GameObject* b1 = Make("b1", b);
  GameObject* loose = Make("loose", nullptr);
  ExpectMarksFollowTheTree(root);
  ExpectMarksFollowTheTree(a);
  ExpectMarksFollowTheTree(root, true);

  a1->transform().SetParent(&b->transform());  // moved across
  ExpectMarksFollowTheTree(root);
  ExpectMarksFollowTheTree(a);
  ExpectMarksFollowTheTree(b);

  a2->transform().SetSiblingIndex(0);  // reordered
  b->transform().SetAsFirstSibling();
  ExpectMarksFollowTheTree(root);

  GameObject* deep = Make("deep", a2x);  // joins far below
  ExpectMarksFollowTheTree(root);
  ExpectMarksFollowTheTree(a);

  loose->transform().SetParent(&a2x->transform(), false);  // a root joins
  ExpectMarksFollowTheTree(root, true);

  a->transform().SetParent(nullptr);  // a branch leaves: its old root must not mark it
  ExpectMarksFollowTheTree(root);
  ExpectMarksFollowTheTree(a);

  DestroyBranch(b1);  // destroyed
  ExpectMarksFollowTheTree(root);
  ExpectMarksFollowTheTree(b);

  a->transform().SetParent(&b->transform());  // back, under another
  deep->transform().SetAsFirstSibling();
  ExpectMarksFollowTheTree(root);
  ExpectMarksFollowTheTree(a2);
}

TEST_F(TransformMarkTest, ASubtreeMarkedAgainAndAgainWhileItGrowsFollowsEveryObject) {
  // A body that carries more and more (a rider taking parts, effects joining): far more than its
  // first list held.
  GameObject* body = Make("body", nullptr);
  GameObject* last = body;
  for (int i = 0; i < 40; ++i) {
    GameObject* parent = i % 3 == 0 ? body : last;
    last = Make("part" + std::to_string(i), parent);
    ExpectMarksFollowTheTree(body, i % 2 == 0);
  }
  // Then it sheds branches (each with what is below it) from the far end.
  for (std::size_t i = objects.size(); i-- > 1;) {
    if (i % 5 != 0 || objects[i] == nullptr) continue;
    DestroyBranch(objects[i]);
    ExpectMarksFollowTheTree(body);
  }
}

TEST_F(TransformMarkTest, WatchersStartedAndEndedBetweenMovesAreToldInTheWalksOrder) {
  GameObject* root = Make("root", nullptr);
  GameObject* a = Make("a", root);
  GameObject* a1 = Make("a1", a);
  GameObject* b = Make("b", root);
  GameObject* b1 = Make("b1", b);
  Make("b2", b);
  ExpectMarksFollowTheTree(root);
  // Ends some watches (as parked colliders do) and starts them again, also on another journal's
  // behalf and twice on one object.
  journal.Unwatch(*watches[2]);  // a1
  journal.Unwatch(*watches[0]);  // root
  ExpectMarksFollowTheTree(root);
  ExpectMarksFollowTheTree(a);
  journal.Watch(*watches[2], a1->transform());
  ExpectMarksFollowTheTree(root);
  auto second = std::make_unique<TransformWatch>();
  second->owner = b1;
  journal.Watch(*second, b1->transform());
  watches.push_back(std::move(second));
  ExpectMarksFollowTheTree(root, true);
  journal.Unwatch(*watches[4]);                // b1's first
  journal.Watch(*watches[0], b->transform());  // root's watch moved to b
  watches[0]->owner = b;
  ExpectMarksFollowTheTree(root);
  ExpectMarksFollowTheTree(b);
}

}  // namespace
