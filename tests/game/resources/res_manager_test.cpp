// The resource manager's hand-out: loads first, then copies in arrival order under the per-frame
// budget, each to the request's callback and to the bus, and "All" once the queue is empty.
#include "game/resources/res_manager.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

#include "engine/core/log.h"
#include "resource_test_support.h"

namespace TarnFramework::Core::test {
namespace {

class ResManagerTest : public ResourceTest {
 protected:
  /// Copies seen per frame, in frame order.
  static std::vector<int> PerFrame(const std::vector<SeenCopy>& seen) {
    // The map sorts by frame number. A frame without copies leaves no entry, so gaps do not show
    // in the result and have to be checked separately.
    std::map<std::int64_t, int> counts;
    for (const SeenCopy& s : seen) counts[s.frame] += 1;
    std::vector<int> out;
    for (const auto& [frame, n] : counts) out.push_back(n);
    return out;
  }
};

TEST_F(ResManagerTest, CopiesComeUnderTheBudgetOnConsecutiveFramesThenAll) {
  struct Case {
    int copies;
    int budget;
    std::vector<int> perFrame;
  };
  // 40 copies under a budget of 15 come as 15, 15 and 10, while 30 fill two frames exactly.
  const Case cases[] = {
      {40, 15, {15, 15, 10}}, {30, 15, {15, 15}}, {1, 15, {1}},
      {4, 1, {1, 1, 1, 1}},   {3, 0, {1, 1, 1}},  // a budget of 0 still hands out (one a frame) instead of
                                                  // stalling
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.copies) + " copies, budget " + std::to_string(c.budget));
    // The recorders are made anew for each case, so the counts below belong to that case alone.
    BusRecorder bus;
    RecordingCallback cb;
    Res().frameLoadNum = c.budget;
    Res().LoadRes(kSpark, c.copies, &cb);
    const std::int64_t queuedIn = Frame();
    // Ten ticks are more than any case needs; the longest takes four frames.
    for (int i = 0; i < 10; ++i) runtime->Tick();

    ASSERT_EQ(static_cast<int>(cb.seen.size()), c.copies);
    EXPECT_EQ(PerFrame(cb.seen), c.perFrame);
    // No copy goes out in the frame of the request itself, even if the budget would allow it.
    EXPECT_EQ(cb.seen.front().frame, queuedIn + 1) << "the load completes on the next frame";
    for (int i = 1; i < c.copies; ++i) EXPECT_LE(cb.seen[i].frame - cb.seen[i - 1].frame, 1) << "no gaps";
    for (const SeenCopy& s : cb.seen) {
      auto* go = dynamic_cast<engine::GameObject*>(s.obj);
      ASSERT_NE(go, nullptr) << "a prefab is handed out as new instances";
      EXPECT_EQ(go->name(), "Spark");
    }
    if (c.copies > 1) {
      EXPECT_NE(cb.seen[0].obj, cb.seen.back().obj);
    }

    // The bus saw each copy (same object as the callback) and one "All", in the last frame.
    ASSERT_EQ(bus.Count(kSpark), c.copies);
    // One announcement for the whole queue, not one per request or per frame, and it comes after
    // the last copy without costing another frame.
    ASSERT_EQ(bus.Count("All"), 1);
    EXPECT_EQ(bus.seen.back().path, "All");
    EXPECT_EQ(bus.seen.back().frame, cb.seen.back().frame);
    // Both receivers get the same instance; announcing a copy does not create a second one.
    EXPECT_EQ(bus.seen[0].obj, cb.seen[0].obj);
    EXPECT_TRUE(Res().resLoadCells.empty());
    EXPECT_EQ(Res().status, 0);
    EXPECT_EQ(Res().number, 0);
  }
}

TEST_F(ResManagerTest, RequestsOfOneFrameAreServedInArrivalOrder) {
  RecordingCallback a;
  RecordingCallback b;
  BusRecorder bus;
  Res().LoadRes(kSpark, 2, &a);
  Res().LoadRes(kNote, 2, &b);
  runtime->RunFrames(3);
  // Two copies for each request plus the closing "All". The four copies fit into one budget, so
  // order and not the limit is what is tested.
  ASSERT_EQ(bus.seen.size(), 5u);
  const char* expected[] = {kSpark, kSpark, kNote, kNote, "All"};
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(bus.seen[i].path, expected[i]) << i;
  EXPECT_EQ(a.seen.size(), 2u);
  EXPECT_EQ(b.seen.size(), 2u);
}

TEST_F(ResManagerTest, NothingIsHandedOutWhileAQueuedResourceIsStillLoading) {
  RecordingCallback first;
  RecordingCallback second;
  // This load is started before the plain one below, so it completes first. The second request is
  // then added in the same frame, before anything has been handed out.
  Res().LoadRes(kSpark, 3, &first);
  // Queued just after the first request's load completes, in the next frame.
  engine::Resources::LoadAsync(kNote)->OnCompleted(
      [&](engine::AsyncOperation&) { Res().LoadRes(kNote, 1, &second); });
  const std::int64_t start = Frame();
  // The first request is loaded by now, but the hand-out waits until every queued request is.
  runtime->Tick();
  EXPECT_TRUE(first.seen.empty()) << "the second request was still loading";
  EXPECT_EQ(Res().status, 0);
  runtime->Tick();
  ASSERT_EQ(first.seen.size(), 3u);
  ASSERT_EQ(second.seen.size(), 1u);
  EXPECT_EQ(first.seen[0].frame, start + 2);
  EXPECT_EQ(second.seen[0].frame, start + 2) << "the older request first, then the newer, same frame";
}

TEST_F(ResManagerTest, AMissingPathHandsOutEmptyCopiesWithoutALogLine) {
  engine::LogCapture log;
  BusRecorder bus;
  RecordingCallback cb;
  Res().LoadRes(kMissing, 2, &cb);
  runtime->RunFrames(2);
  // The requested number of copies arrives even though there is nothing to copy, so a caller that
  // counts them still gets to the end. It has to expect null.
  ASSERT_EQ(cb.seen.size(), 2u);
  EXPECT_EQ(cb.seen[0].obj, nullptr);
  EXPECT_EQ(cb.seen[1].obj, nullptr);
  ASSERT_EQ(bus.Count(kMissing), 2);
  EXPECT_EQ(bus.seen[0].obj, nullptr);
  EXPECT_EQ(bus.Count("All"), 1);
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ResManagerTest, ACallbackThatQueuesARequestStopsTheFrameAndOldestGoesOnFirst) {
  RecordingCallback a;
  RecordingCallback c;
  BusRecorder bus;
  a.onLoad = [&](const SeenCopy&) {
    // The recorder notes the copy before it calls this, so a size of 2 means the second copy, and
    // the condition holds only once.
    if (a.seen.size() == 2) Res().LoadRes(kNote, 1, &c);
  };
  Res().LoadRes(kSpark, 5, &a);
  runtime->Tick();
  const std::int64_t f1 = Frame();
  // 13 of the budget of 15 are unused, so the stop comes from the new request and not from the
  // limit.
  EXPECT_EQ(a.seen.size(), 2u) << "hand-out stops once a new request is queued";
  EXPECT_EQ(Res().status, 0);
  runtime->Tick();
  ASSERT_EQ(a.seen.size(), 5u);
  // The next frame serves the three copies still owed to the older request and then the new one,
  // four in all and within one budget.
  ASSERT_EQ(c.seen.size(), 1u);
  EXPECT_EQ(a.seen[2].frame, f1 + 1);
  EXPECT_EQ(c.seen[0].frame, f1 + 1);
  EXPECT_EQ(bus.seen.back().path, "All");
  EXPECT_EQ(bus.Count(kSpark), 5);
}

TEST_F(ResManagerTest, AFailingCallbackIsLoggedAndItsRequestGoesOnNextFrame) {
  engine::LogCapture log;
  RecordingCallback cb;
  BusRecorder bus;
  // Throws on the second copy only; when the request goes on, sizes 3 and 4 pass without trouble.
  cb.onLoad = [&](const SeenCopy&) {
    if (cb.seen.size() == 2) throw std::runtime_error("boom");
  };
  Res().LoadRes(kSpark, 4, &cb);
  runtime->Tick();
  EXPECT_EQ(cb.seen.size(), 2u);
  // Copies left 2, budget left 13; the development log writes errors on the ordinary channel.
  EXPECT_TRUE(
      log.Contains(engine::LogLevel::Info, "Res Load Error: Tests/Resources/Spark number:2 left:13  boom"));
  EXPECT_EQ(bus.Count(kSpark), 2) << "the failed copy counts as handed out, so it is announced";
  // The request still has copies to give, so the queue is not empty and the end is not announced.
  EXPECT_EQ(bus.Count("All"), 0);
  ASSERT_EQ(Res().resLoadCells.size(), 1u);

  runtime->Tick();
  // The failed copy is not handed out again: two came before the failure and two after it, which
  // makes the four requested.
  EXPECT_EQ(cb.seen.size(), 4u);
  EXPECT_EQ(bus.Count(kSpark), 4);
  EXPECT_EQ(bus.Count("All"), 1);
}

TEST_F(ResManagerTest, WhatACopyIsDependsOnTheResourceAndTheRequest) {
  struct Case {
    const char* what;
    const char* path;
    bool instantiate;
    bool gameObject;  // a new instance, else the ResAsset
    bool hasPrefab;
  };
  // Only a prefab that is asked for as an instance gives new objects. For text and tables the
  // instantiate flag changes nothing and the resource itself is handed out.
  const Case cases[] = {
      {"prefab, instantiated", kSpark, true, true, true},  {"prefab, as itself", kSpark, false, false, true},
      {"text, instantiated", kNote, true, false, false},   {"text, as itself", kNote, false, false, false},
      {"table, instantiated", kTable, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::LogCapture log;
    RecordingCallback cb;
    // The number of objects in the runtime reveals an instance that was created but not passed to
    // the callback.
    const std::size_t objectsBefore = runtime->ObjectCount();
    Res().LoadRes(c.path, 2, &cb, c.instantiate);
    runtime->RunFrames(2);
    ASSERT_EQ(cb.seen.size(), 2u);
    if (c.gameObject) {
      EXPECT_NE(dynamic_cast<engine::GameObject*>(cb.seen[0].obj), nullptr);
      EXPECT_NE(cb.seen[0].obj, cb.seen[1].obj);
      EXPECT_GT(runtime->ObjectCount(), objectsBefore);
    } else {
      auto* asset = dynamic_cast<ResAsset*>(cb.seen[0].obj);
      ASSERT_NE(asset, nullptr);
      EXPECT_EQ(asset->path(), c.path);
      EXPECT_EQ(asset->prefab() != nullptr, c.hasPrefab);
      // The source text can be read for each kind of resource here, prefabs and tables included.
      EXPECT_FALSE(asset->text().empty());
      EXPECT_EQ(cb.seen[1].obj, cb.seen[0].obj) << "the resource itself, both times";
      EXPECT_EQ(runtime->ObjectCount(), objectsBefore) << "nothing instantiated";
    }
    EXPECT_TRUE(log.Of(engine::LogLevel::Error).empty());
  }
}

// Keeps a share of the first copy, or only watches it.
class AssetHolder final : public IResLoadCallback {
 public:
  explicit AssetHolder(bool keep) : keep_(keep) {}
  void OnLoad(const std::string&, engine::Object* _obj, const std::any&) override {
    auto* asset = dynamic_cast<ResAsset*>(_obj);
    if (asset == nullptr) return;
    // Watching takes a weak pointer, which tells later whether the resource still exists without
    // keeping it alive.
    watched = asset->weak_from_this();
    // This share is what lets the resource outlast its request.
    if (keep_) kept = asset->shared_from_this();
  }
  std::weak_ptr<ResAsset> watched;
  std::shared_ptr<ResAsset> kept;

 private:
  bool keep_;
};

TEST_F(ResManagerTest, AHandedOutResourceLivesOnOnlyWithAHolder) {
  AssetHolder holder(true);
  AssetHolder watcher(false);
  Res().LoadRes(kNote, 1, &holder, false);
  // The same path is requested a second time. As the watched resource expires while the first
  // holder keeps its own, each request must have its own ResAsset.
  Res().LoadRes(kNote, 1, &watcher, false);
  runtime->RunFrames(3);
  // The queue is checked first because a request still in it could be what keeps a resource alive.
  ASSERT_TRUE(Res().resLoadCells.empty()) << "the manager let go of both requests";
  ASSERT_NE(holder.kept, nullptr);
  EXPECT_EQ(holder.kept->text(), "Tip of the day: lean into the bends.\n");
  EXPECT_EQ(holder.kept->file(), "assets/Tests/Resources/Note.txt");
  EXPECT_TRUE(watcher.watched.expired()) << "nothing is kept for a caller that kept nothing";
}

TEST_F(ResManagerTest, ATableAskedForAsAGameObjectIsLoggedAndHandsOutNothing) {
  engine::LogCapture log;
  RecordingCallback cb;
  // Naming the type makes the difference: the same table requested without one is handed out as a
  // resource and logs no error.
  Res().LoadRes<engine::GameObject>(kTable, 2, &cb);
  runtime->RunFrames(2);
  ASSERT_EQ(cb.seen.size(), 2u);
  // The copies still arrive, as null, so the count of the request holds here as well.
  EXPECT_EQ(cb.seen[0].obj, nullptr);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "assets/Tests/Resources/Table.json"));
}

TEST_F(ResManagerTest, DataComesBackUnchangedWithEveryCopy) {
  RecordingCallback cb;
  // A missing path is enough, since the data travels with the request and not with the resource.
  Res().LoadRes(kMissing, 3, &cb, true, std::string("rider-7"));
  runtime->RunFrames(2);
  ASSERT_EQ(cb.seen.size(), 3u);
  // The cast throws if the stored type is anything but std::string, so the type is checked along
  // with the value.
  for (const SeenCopy& s : cb.seen) EXPECT_EQ(std::any_cast<std::string>(s.data), "rider-7");
}

TEST_F(ResManagerTest, ACallbackThatGoesAwayIsNotCalledButItsCopiesAreStillAnnounced) {
  BusRecorder bus;
  auto cb = std::make_unique<RecordingCallback>();
  Res().LoadRes(kMissing, 2, cb.get());
  // The callback is destroyed while its request is still queued. The manager has to find out that
  // it is gone before calling it, because the caller does not cancel anything.
  cb.reset();
  runtime->RunFrames(2);
  EXPECT_EQ(bus.Count(kMissing), 2);
  EXPECT_EQ(bus.Count("All"), 1);
}

TEST_F(ResManagerTest, AnEmptyRequestQueuedFromACallbackDoesNotJamTheQueue) {
  RecordingCallback first;
  RecordingCallback later;
  BusRecorder bus;
  // A request for zero copies never has a last copy to finish it, so the queue has to drop it by
  // itself. Queued from a callback, it also stops the hand-out of that frame, which puts "All" off
  // until it is gone.
  first.onLoad = [&](const SeenCopy&) { Res().LoadRes(kNote, 0); };
  Res().LoadRes(kSpark, 1, &first);
  runtime->RunFrames(3);
  ASSERT_EQ(first.seen.size(), 1u);
  EXPECT_TRUE(Res().resLoadCells.empty());
  // A count left over from the empty request would keep later requests from being seen as loaded.
  EXPECT_EQ(Res().number, 0);
  EXPECT_EQ(bus.Count("All"), 1) << "once, when the empty request was done with";

  Res().LoadRes(kSpark, 2, &later);
  runtime->RunFrames(2);
  EXPECT_EQ(later.seen.size(), 2u) << "later requests are still handed out";
  // Each time the queue runs empty it is announced again, so the second batch brings a second
  // "All".
  EXPECT_EQ(bus.Count("All"), 2);
}

TEST_F(ResManagerTest, TheStatusWaitsForEveryLoadAndDropsWithEachNewRequest) {
  // Fifty copies need more than three frames at 15 each, so the queue is still busy throughout the
  // test.
  Res().LoadRes(kMissing, 50);
  EXPECT_EQ(Res().status, 0);
  runtime->Tick();
  EXPECT_EQ(Res().status, 1) << "loaded and handing out";
  EXPECT_EQ(Res().number, 1);
  Res().LoadRes(kMissing, 1);
  EXPECT_EQ(Res().status, 0) << "a new request stops the hand-out until it is loaded";
  // 35 copies are left after the first frame; the next one takes 15 more and leaves 20.
  const int left = Res().resLoadCells[0]->number;
  runtime->Tick();
  // The new request loads during this tick and the hand-out resumes in the same frame, so the
  // interruption costs the older request no frame.
  EXPECT_EQ(Res().status, 1);
  EXPECT_EQ(Res().resLoadCells[0]->number, left - 15);
}

}  // namespace
}  // namespace TarnFramework::Core::test
