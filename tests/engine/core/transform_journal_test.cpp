/*
 * Checks the list a TransformJournal keeps of the watched transforms that changed since the last
 * Clear. A TransformWatch ties one transform to the journal; a move, a new parent or a new layer
 * puts the watch on the list once and sets its noted flag until Clear. The caller owns the watches
 * and the journal points at them, so each has to be ended with Unwatch before it goes away.
 */
#include "engine/core/transform_journal.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"

namespace {

using engine::GameObject;
using engine::Runtime;
using engine::TransformJournal;
using engine::TransformWatch;

// Returned by value, so the result keeps its contents when the journal changes later.
std::vector<TransformWatch*> Changed(const TransformJournal& j) {
  return j.changed();
}

class TransformJournalTest : public ::testing::Test {
 protected:
  Runtime rt;
  TransformJournal journal;
  GameObject* parent = rt.CreateGameObject("Parent");
  GameObject* child = rt.CreateGameObject("Child", &parent->transform());
  GameObject* other = rt.CreateGameObject("Other");
  TransformWatch onParent, onChild, onOther, secondOnChild;

  void SetUp() override {
    journal.Watch(onParent, parent->transform());
    journal.Watch(onChild, child->transform());
    journal.Watch(onOther, other->transform());
  }
  void TearDown() override {
    // Members are destroyed in reverse order, watches before the journal, so the links are cut
    // here first. Some watches were never started or have already ended, and Unwatch has to accept
    // both.
    for (TransformWatch* w : {&onParent, &onChild, &onOther, &secondOnChild}) journal.Unwatch(*w);
  }
};

TEST_F(TransformJournalTest, NotesEachChangedTransformOnceInOrderOfChange) {
  EXPECT_TRUE(journal.changed().empty());
  other->transform().SetLocalPosition({1, 0, 0});
  parent->transform().SetLocalPosition({0, 2, 0});  // the child moves with it
  other->transform().SetLocalPosition({3, 0, 0});   // already noted
  // Entries stand in the order of first change: the second move of "Other" neither adds an entry
  // nor shifts the old one, and a parent comes before its child.
  EXPECT_EQ(Changed(journal), (std::vector<TransformWatch*>{&onOther, &onParent, &onChild}));
  EXPECT_TRUE(onParent.noted && onChild.noted && onOther.noted);

  journal.Clear();
  EXPECT_TRUE(journal.changed().empty());
  EXPECT_FALSE(onParent.noted || onChild.noted || onOther.noted);
  child->transform().SetLocalScale({2, 2, 2});  // a child alone: the parent is not noted
  EXPECT_EQ(Changed(journal), (std::vector<TransformWatch*>{&onChild}));
}

TEST_F(TransformJournalTest, ReparentingAndLayerChangesAreNotedButASameLayerIsNot) {
  child->transform().SetParent(&other->transform());
  // Only the object that moved in the tree is noted, neither its old parent nor its new one.
  EXPECT_EQ(Changed(journal), (std::vector<TransformWatch*>{&onChild}));
  journal.Clear();

  other->set_layer(other->layer());
  EXPECT_TRUE(journal.changed().empty());
  other->set_layer(5);
  EXPECT_EQ(Changed(journal), (std::vector<TransformWatch*>{&onOther}));
  journal.Clear();
  other->set_layer(40);  // clamped to 31: still a change
  EXPECT_EQ(other->layer(), 31);
  EXPECT_EQ(Changed(journal), (std::vector<TransformWatch*>{&onOther}));
}

TEST_F(TransformJournalTest, SeveralWatchesOnOneTransformAndEndingWatches) {
  journal.Watch(secondOnChild, child->transform());
  // Three watches from SetUp and this one.
  EXPECT_EQ(journal.watching(), 4u);
  child->transform().SetLocalPosition({0, 0, 1});
  // One move gives two entries, since the list holds watches and not transforms.
  EXPECT_EQ(journal.changed().size(), 2u);

  journal.Unwatch(onChild);  // noted: it leaves the list too
  EXPECT_EQ(Changed(journal), (std::vector<TransformWatch*>{&secondOnChild}));
  EXPECT_EQ(onChild.transform, nullptr);
  journal.Clear();
  child->transform().SetLocalPosition({0, 0, 2});
  EXPECT_EQ(Changed(journal), (std::vector<TransformWatch*>{&secondOnChild}));
  journal.Unwatch(onChild);  // twice: harmless
  // The repeated Unwatch must not lower the count again: 4 - 1 = 3.
  EXPECT_EQ(journal.watching(), 3u);

  // Watching again moves the watch to the new transform.
  journal.Clear();
  // The watch is still running on the child here; starting it elsewhere has to end that link, or
  // the child's next move would be noted.
  journal.Watch(secondOnChild, other->transform());
  child->transform().SetLocalPosition({0, 0, 3});
  EXPECT_TRUE(journal.changed().empty());
  other->transform().SetLocalPosition({0, 0, 3});
  // Compared without order, as the test does not fix which of two watches on one transform comes
  // first.
  EXPECT_THAT(Changed(journal), ::testing::UnorderedElementsAre(&onOther, &secondOnChild));
}

TEST_F(TransformJournalTest, ADestroyedTransformLeavesTheListAndItsWatchCanStillEnd) {
  parent->transform().SetLocalPosition({1, 1, 1});
  ASSERT_EQ(journal.changed().size(), 2u);
  rt.DestroyImmediate(parent);  // the child goes with it
  EXPECT_TRUE(journal.changed().empty());
  EXPECT_EQ(onParent.transform, nullptr);
  EXPECT_EQ(onChild.transform, nullptr);
  // Destruction clears each watch's transform pointer but does not end the watch, so the count
  // drops only with the Unwatch calls below, from 3 to 1.
  EXPECT_EQ(journal.watching(), 3u);  // the watchers still hold their watches
  journal.Unwatch(onParent);
  journal.Unwatch(onChild);
  EXPECT_EQ(journal.watching(), 1u);
  other->transform().SetLocalPosition({2, 0, 0});
  EXPECT_EQ(Changed(journal), (std::vector<TransformWatch*>{&onOther}));
}

}  // namespace
