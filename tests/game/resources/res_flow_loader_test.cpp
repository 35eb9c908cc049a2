// Load plans: steps run one after another, each counted down per copy announced for its path, with
// progress per copy and per step, copies placed under the step's parent, pool steps filling pools.
#include "game/resources/res_flow_loader.h"

#include <gtest/gtest.h>

#include "resource_test_support.h"

namespace TarnFramework::Core::test {
namespace {

/// Records the flow's progress as lines ("obj Tests/Resources/Spark 1", "step ...", "all").
class FlowListener final : public IResFlowLoaderCallback {
 public:
  void OnObjectLoad(engine::Object* target, const std::string& path, int left,
                    const std::any& data) override {
    // left is the number of copies the step still waits for, so a step of two writes 1 and then 0.
    events.push_back("obj " + path + " " + std::to_string(left));
    targets.push_back(target);
    // A resource handed out as itself lives only as long as someone shares it, so the listener
    // takes a share for checks made after the flow has ended. Instances and null targets fail the
    // cast and are not kept here.
    if (auto* asset = dynamic_cast<ResAsset*>(target)) kept.push_back(asset->shared_from_this());
    frames.push_back(engine::Time::FrameCount());
    datas.push_back(data);
  }
  void OnStepComplete(const std::string& path) override { events.push_back("step " + path); }
  void OnAllComplete() override { events.push_back("all"); }
  std::vector<std::string> events;
  // Targets, frames and datas grow together and share an index, one entry per copy. The pointers
  // do not own what they point to.
  std::vector<engine::Object*> targets;
  std::vector<std::int64_t> frames;
  std::vector<std::any> datas;
  std::vector<std::shared_ptr<ResAsset>> kept;
};

class ResFlowLoaderTest : public ResourceTest {
 protected:
  // Turns the path constants into std::string, because a string literal and a char pointer cannot
  // be joined with +.
  std::string S(const char* p) const { return p; }
};

TEST_F(ResFlowLoaderTest, StepsRunInOrderAndReportEveryCopyStepAndTheEnd) {
  FlowListener listener;
  ResFlowLoader flow(&listener);
  flow.Add(kSpark, 2, 10);
  flow.AddTexture(kNote);
  flow.Add(kMissing, 1, 3);
  int ended = 0;
  // The end action writes into the listener's own list, so one comparison also fixes that it runs
  // after OnAllComplete.
  flow.Begin([&] {
    listener.events.push_back("action");
    ++ended;
  });
  runtime->RunFrames(10);
  const std::vector<std::string> expected = {"obj " + S(kSpark) + " 1",
                                             "obj " + S(kSpark) + " 0",
                                             "step " + S(kSpark),
                                             "obj " + S(kNote) + " 0",
                                             "step " + S(kNote),
                                             "obj " + S(kMissing) + " 0",
                                             "step " + S(kMissing),
                                             "all",
                                             "action"};
  EXPECT_EQ(listener.events, expected);
  EXPECT_EQ(ended, 1);
  EXPECT_FALSE(flow.IsRunning());
  // The middle texture step set its own budget in between; 3 belongs to the missing path, which
  // ran last.
  EXPECT_EQ(Res().frameLoadNum, 3) << "the last step's budget stays";
  EXPECT_EQ(NotifacitionManager::instance->notifications.count(NotifyType::Msg_Resouce_Load), 0u)
      << "the flow stopped listening";
  // The texture step hands the resource itself, not an instance.
  EXPECT_NE(dynamic_cast<ResAsset*>(listener.targets[2]), nullptr);
  // Without an announcement for the missing path its count would never reach zero and the plan
  // would stop there.
  EXPECT_EQ(listener.targets[3], nullptr) << "a missing path still counts down";
}

TEST_F(ResFlowLoaderTest, TexturesAndMaterialsArriveAsThemselvesOneAFrame) {
  FlowListener listener;
  ResFlowLoader flow(&listener);
  flow.AddTexture("Tests/Resources/Textures/Grip");
  flow.AddMaterial("Tests/Resources/Materials/Paint");
  flow.Begin({});
  runtime->RunFrames(5);
  // Both resources are read through the listener's shares, as the flow and the manager are
  // finished with them by now.
  ASSERT_EQ(listener.kept.size(), 2u);
  const engine::TextureHandle texture = listener.kept[0]->texture();
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->width, 16);
  EXPECT_EQ(texture->pattern, "stripes");
  const engine::MaterialHandle material = listener.kept[1]->material();
  ASSERT_NE(material, nullptr);
  EXPECT_EQ(material->texture, "Tests/Resources/Textures/Grip");
  EXPECT_FLOAT_EQ(material->material.GetFloat("_Glossiness"), 0.3f);
  // Texture and material steps take no budget argument here and leave it at one copy a frame.
  EXPECT_EQ(Res().frameLoadNum, 1);
}

TEST_F(ResFlowLoaderTest, EachStepSetsTheHandOutBudget) {
  FlowListener listener;
  ResFlowLoader flow(&listener);
  flow.Add(kSpark, 3, 1);
  flow.Add(kSpark, 4, 2);
  flow.Begin({});
  runtime->RunFrames(12);
  // With f as the first frame, the seven copies arrive in frames f, f+1, f+2, then f+3, f+3, f+4,
  // f+4. Indexes 0 to 2 belong to the first step and 3 to 6 to the second.
  ASSERT_EQ(listener.frames.size(), 7u);
  // Step 1: one a frame; step 2 (loaded a frame after step 1 ends): two a frame.
  for (int i = 1; i < 3; ++i) EXPECT_EQ(listener.frames[i] - listener.frames[i - 1], 1);
  EXPECT_EQ(listener.frames[3], listener.frames[2] + 1) << "the next step loads on the next frame";
  EXPECT_EQ(listener.frames[4], listener.frames[3]);
  EXPECT_EQ(listener.frames[5], listener.frames[4] + 1);
  EXPECT_EQ(listener.frames[6], listener.frames[5]);
}

TEST_F(ResFlowLoaderTest, HandedOutCopiesGoUnderTheStepsParentOrTheSceneRoot) {
  engine::GameObject* holder = runtime->CreateGameObject("Holder");
  FlowListener listener;
  ResFlowLoader flow(&listener);
  // The false makes this an ordinary step, so the transform is just a parent for the copies and no
  // pool is filled.
  flow.Add(kSpark, 2, 5, false, &holder->transform());
  flow.Add(kSpark, 1, 5);
  flow.Begin({});
  runtime->RunFrames(6);
  ASSERT_EQ(listener.targets.size(), 3u);
  for (int i = 0; i < 2; ++i) {
    auto* go = dynamic_cast<engine::GameObject*>(listener.targets[i]);
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(go->transform().parent(), &holder->transform());
    EXPECT_TRUE(go->activeSelf()) << "handed-out copies stay as they came";
  }
  auto* loose = dynamic_cast<engine::GameObject*>(listener.targets[2]);
  ASSERT_NE(loose, nullptr);
  // The parent belongs to its step: the holder of the first step does not carry over to the
  // second.
  EXPECT_EQ(loose->transform().parent(), nullptr);
}

TEST_F(ResFlowLoaderTest, APoolStepFillsTheChosenPoolUnderItsParent) {
  engine::GameObject* container = runtime->CreateGameObject("Global");
  FlowListener listener;
  ResFlowLoader flow(&listener);
  // The first flag turns the step into a pool step and the last one picks the group, here the
  // run-long one.
  flow.Add(kSpark, 3, 5, true, &container->transform(), false);
  bool done = false;
  flow.Begin([&] { done = true; });
  runtime->RunFrames(4);
  ASSERT_TRUE(done);
  EXPECT_EQ(Pools().DontDestoryPool.FreeCount(kSpark), 3u);
  EXPECT_EQ(Pools().DestoryPool.FreeCount(kSpark), 0u);
  // The step also gives the group its parent, without which the group would refuse to load.
  EXPECT_EQ(Pools().DontDestoryPool.parent.Get(), &container->transform());
  EXPECT_EQ(container->transform().childCount(), 3);
  // Pool copies are reported to the listener like any others, although they are idle and belong to
  // the pool.
  for (engine::Object* t : listener.targets) {
    auto* go = dynamic_cast<engine::GameObject*>(t);
    ASSERT_NE(go, nullptr);
    EXPECT_FALSE(go->activeSelf()) << "idle in its pool";
  }
  EXPECT_NE(Pools().Get(kSpark, false), nullptr);
}

TEST_F(ResFlowLoaderTest, CopiesOfOtherPathsDoNotCountForTheStep) {
  FlowListener listener;
  ResFlowLoader flow(&listener);
  // These two copies go out on the same bus while the flow is listening. The budget of 15 covers
  // all four copies, so only the comparison of paths keeps the notes out of the count.
  Res().LoadRes(kNote, 2);  // another caller, served first
  flow.Add(kSpark, 2, 15);
  flow.Begin({});
  runtime->RunFrames(3);
  const std::vector<std::string> expected = {"obj " + S(kSpark) + " 1", "obj " + S(kSpark) + " 0",
                                             "step " + S(kSpark), "all"};
  EXPECT_EQ(listener.events, expected);
}

TEST_F(ResFlowLoaderTest, AStepWithNothingToLoadCompletesAtOnce) {
  FlowListener listener;
  ResFlowLoader flow(&listener);
  // A step is normally finished by its last copy, so one with a count of zero has to be finished
  // by the flow itself, which then goes straight on to the next step.
  flow.Add(kSpark, 0, 5);
  flow.Add(kNote, 1, 5);
  flow.Begin({});
  const std::vector<std::string> atBegin = {"step " + S(kSpark)};
  EXPECT_EQ(listener.events, atBegin) << "no copy would ever come for it";
  // The second step was started inside Begin too and needs only its load and one copy.
  runtime->RunFrames(3);
  EXPECT_EQ(listener.events.back(), "all");
  EXPECT_FALSE(flow.IsRunning());
}

TEST_F(ResFlowLoaderTest, AnEmptyPlanEndsInBegin) {
  FlowListener listener;
  ResFlowLoader flow(&listener);
  int ended = 0;
  flow.Begin([&] { ++ended; });
  // Nothing is ticked here: the listener and the end action are both called before Begin returns.
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(listener.events, std::vector<std::string>{"all"});
}

TEST_F(ResFlowLoaderTest, TheStepsDataTagReachesEveryCopy) {
  FlowListener listener;
  ResFlowLoader flow(&listener);
  // The tag is set on the step that Add returns. The second step uses the same path without a tag,
  // which shows that the data follows the step and not the path.
  flow.Add(kMissing, 2, 5).data = 7;
  flow.Add(kMissing, 1, 5);
  flow.Begin({});
  runtime->RunFrames(5);
  ASSERT_EQ(listener.datas.size(), 3u);
  EXPECT_EQ(std::any_cast<int>(listener.datas[0]), 7);
  EXPECT_EQ(std::any_cast<int>(listener.datas[1]), 7);
  // An untagged step passes an empty std::any, so a listener has to check before it casts.
  EXPECT_FALSE(listener.datas[2].has_value());
}

TEST_F(ResFlowLoaderTest, PreparedStepsAppendInOrder) {
  FlowListener listener;
  ResFlowLoader flow(&listener);
  ResFlowNode a;
  a.path = kNote;
  a.count = 1;
  // The copy takes over the count of 1, and only the path differs.
  ResFlowNode b = a;
  b.path = kMissing;
  flow.Add(std::vector<ResFlowNode>{a, b});
  flow.Begin({});
  runtime->RunFrames(5);
  const std::vector<std::string> expected = {"obj " + S(kNote) + " 0", "step " + S(kNote),
                                             "obj " + S(kMissing) + " 0", "step " + S(kMissing), "all"};
  EXPECT_EQ(listener.events, expected);
}

TEST_F(ResFlowLoaderTest, AFlowThatGoesAwayStopsListening) {
  FlowListener listener;
  auto flow = std::make_unique<ResFlowLoader>(&listener);
  flow->Add(kSpark, 3, 1);
  flow->Begin({});
  runtime->Tick();
  // A budget of one leaves two copies outstanding, so the flow is destroyed in the middle of its
  // step.
  ASSERT_EQ(listener.events.size(), 1u);
  flow.reset();
  // The flow has to remove its own listener when it goes, or the next announcement would call into
  // a destroyed object.
  EXPECT_EQ(NotifacitionManager::instance->notifications.count(NotifyType::Msg_Resouce_Load), 0u);
  runtime->RunFrames(4);  // the remaining copies are still announced; nobody counts them
  EXPECT_EQ(listener.events.size(), 1u);
}

TEST_F(ResFlowLoaderTest, TheEndActionMayLetTheFlowGo) {
  auto flow = std::make_unique<ResFlowLoader>();
  flow->Add(kMissing, 1, 5);
  bool ended = false;
  flow->Begin([&] {
    // The action destroys the flow that is calling it and then still uses its captured variables.
    // The flow must therefore hold the action somewhere outside itself while it runs, and touch
    // none of its members afterwards.
    flow.reset();
    ended = true;
  });
  runtime->RunFrames(3);
  EXPECT_TRUE(ended);
  EXPECT_EQ(flow, nullptr);
}

}  // namespace
}  // namespace TarnFramework::Core::test
