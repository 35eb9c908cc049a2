// The preset camera: switching at once and animated (on unscaled time, calling back at the end),
// the bus message, following with held axes and smoothing, recording presets, local mode.
#include "game/race/camera/camera_controller.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/core/time.h"
#include "engine/input/screen.h"
#include "game/framework/notifacition_manager.h"
#include "tests/game/race/camera/camera_test_support.h"

namespace RaceGame::Camera {
namespace {

using engine::EulerDegrees;
using engine::Vector3;

// Runs CameraController in a live runtime and checks where the camera ends up. The fixture puts a
// target at (10, 0, 0) and builds a controller whose fields are filled in before it wakes; the
// first Tick then lets it start and measure its offset from the target. After that a test moves
// the target, switches presets or calls the controller directly, ticks again where time has to
// pass, and reads back the transform, the distance and the field of view.
void ExpectNear(const Vector3& a, const Vector3& b, float tolerance = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

class CameraControllerTest : public test::CameraTest {
 protected:
  void SetUp() override {
    test::CameraTest::SetUp();
    target = Object("Target", Vector3(10.0f, 0.0f, 0.0f));
  }
  /// A controller on a camera object at `position`, with two presets, configured further by `more`.
  CameraController* Controller(const Vector3& position = Vector3(10.0f, 5.0f, -8.0f),
                               const std::function<void(CameraController&)>& more = {}) {
    // The default position is the target's plus (0, 5, -8), the same offset as preset 0, so the
    // camera starts out already standing on that preset.
    engine::GameObject* go = Object("CameraController", position);
    go->AddComponent<engine::Camera>();
    return AddConfigured<CameraController>(go, [&](CameraController& c) {
      c.target = &target->transform();
      c.cameraDatas = {CameraData{Vector3(0.0f, 5.0f, -8.0f), Vector3(20.0f, 0.0f, 0.0f), 60.0f},
                       CameraData{Vector3(0.0f, 2.0f, -4.0f), Vector3(10.0f, 90.0f, 0.0f), 40.0f}};
      // Runs last, so a test can override the defaults above; the check is needed because calling
      // an empty std::function throws.
      if (more) more(c);
    });
  }
  engine::GameObject* target = nullptr;
};

TEST_F(CameraControllerTest, StartTakesTheOffsetFollowsAndListens) {
  CameraController* c = Controller();
  runtime->Tick();
  EXPECT_EQ(c->status, 1);
  ExpectNear(c->distance, Vector3(0.0f, 5.0f, -8.0f));
  EXPECT_NE(c->camera.Get(), nullptr) << "the camera on the same object";
  target->transform().SetPosition(Vector3(0.0f, 0.0f, 100.0f));
  runtime->Tick();
  // The offset measured at the start is added to the new target position: (0, 0, 100) + (0, 5,
  // -8).
  ExpectNear(c->transform().position(), Vector3(0.0f, 5.0f, 92.0f));
}

TEST_F(CameraControllerTest, ChangingToTheCurrentPresetOnlyCallsBack) {
  CameraController* c = Controller();
  runtime->Tick();
  const Vector3 distance = c->distance;
  const engine::Quaternion rotation = c->transform().localRotation();
  int calls = 0;
  for (bool animated : {false, true}) c->ChangeTo(0, animated, 0.8f, [&] { ++calls; });
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(c->distance, distance);
  EXPECT_EQ(c->transform().localRotation(), rotation);
  EXPECT_EQ(tweens->ActiveCount(), 0u) << "no animation started";
}

TEST_F(CameraControllerTest, AnInstantSwitchSetsOffsetAndAnglesButNotTheFieldOfView) {
  CameraController* c = Controller();
  runtime->Tick();
  int calls = 0;
  c->ChangeTo(1, false, 0.8f, [&] { ++calls; });
  EXPECT_EQ(c->currentId, 1);
  ExpectNear(c->distance, Vector3(0.0f, 2.0f, -4.0f));
  ExpectNear(c->transform().localEulerAngles(), Vector3(10.0f, 90.0f, 0.0f), 1e-2f);
  // Preset 1 asks for 40, but an instant switch leaves the lens at 60; the animated path does
  // change it.
  EXPECT_FLOAT_EQ(c->camera->fieldOfView(), 60.0f);
  EXPECT_EQ(calls, 1);
}

TEST_F(CameraControllerTest, AnAnimatedSwitchRunsOnUnscaledTimeAndCallsBackAtTheEnd) {
  CameraController* c = Controller();
  runtime->Tick();
  runtime->time().timeScale = 0.0f;  // a paused game still switches
  int calls = 0;
  c->ChangeTo(1, true, 0.5f, [&] { ++calls; });
  EXPECT_EQ(c->currentId, 1);
  runtime->RunFrames(15);  // a quarter second
  // At 60 frames per second, 15 frames are 0.25 s of a 0.5 s switch. The wide bounds leave room
  // for easing, which need not stand at exactly half here.
  EXPECT_GT(c->percent, 0.1f);
  EXPECT_LT(c->percent, 1.0f);
  EXPECT_GT(c->distance.z, -8.0f);
  EXPECT_LT(c->distance.z, -4.0f);
  EXPECT_EQ(calls, 0);
  runtime->RunFrames(20);
  EXPECT_EQ(calls, 1);
  EXPECT_FLOAT_EQ(c->percent, 1.0f);
  ExpectNear(c->distance, Vector3(0.0f, 2.0f, -4.0f));
  EXPECT_NEAR(c->camera->fieldOfView(), 40.0f, 1e-3f);
  ExpectNear(c->transform().localEulerAngles(), Vector3(10.0f, 90.0f, 0.0f), 1e-2f);
}

TEST_F(CameraControllerTest, TheBusMessageSwitchesWithAnimation) {
  CameraController* c = Controller();
  runtime->Tick();
  CameraController::ChangeTo(1, 0.2f);
  // Holds without a tick in between, so the message is acted on inside the call and not queued for
  // the next frame.
  EXPECT_EQ(c->currentId, 1);
  EXPECT_GT(tweens->ActiveCount(), 0u);
  runtime->RunFrames(20);
  ExpectNear(c->distance, Vector3(0.0f, 2.0f, -4.0f));

  // Other commands on the channel are not switches.
  TarnFramework::Core::NotifacitionManager::Post(TarnFramework::Core::NotifyType::Msg_CameraController,
                                                 TarnFramework::Core::NotifySender(), "Other", 0, 0.1f);
  // The message carried id 0, so acting on it would have moved currentId back from 1.
  EXPECT_EQ(c->currentId, 1);
}

TEST_F(CameraControllerTest, ADestroyedControllerNoLongerListens) {
  CameraController* c = Controller();
  runtime->Tick();
  runtime->Destroy(&c->gameObject());
  runtime->Tick();
  CameraController::ChangeTo(1, 0.2f);  // nobody there to answer: no crash
  // Looks for the key itself: a channel left behind with an empty listener list would still count
  // as 1.
  EXPECT_EQ(TarnFramework::Core::NotifacitionManager::instance->notifications.count(
                TarnFramework::Core::NotifyType::Msg_CameraController),
            0u);
}

TEST_F(CameraControllerTest, AnUnknownPresetIsLoggedAndChangesNothing) {
  CameraController* c = Controller();
  runtime->Tick();
  int calls = 0;
  c->ChangeTo(7, true, 0.5f, [&] { ++calls; });
  EXPECT_EQ(c->currentId, 0);
  // Callers cannot rely on the callback as an end signal: with an id outside the list it is not
  // called.
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "cameraDatas"));
  // For an id with no preset the method falls back to the target's own position, as if the offset
  // were zero.
  ExpectNear(c->GetPositionById(7), target->transform().position());
  ExpectNear(c->GetPositionById(1), target->transform().position() + Vector3(0.0f, 2.0f, -4.0f));
  EXPECT_EQ(c->GetRotationById(1), Vector3(10.0f, 90.0f, 0.0f));
}

TEST_F(CameraControllerTest, WithoutATargetItIsReportedAndStaysPut) {
  engine::GameObject* go = Object("Lonely", Vector3(1.0f, 2.0f, 3.0f));
  CameraController* c = AddConfigured<CameraController>(go, [](CameraController&) {});
  runtime->RunFrames(3);
  EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "field 'target'"));
  EXPECT_EQ(c->status, 1);
  ExpectNear(c->transform().position(), Vector3(1.0f, 2.0f, 3.0f));
  c->ConvertToLocal();
  EXPECT_EQ(c->transform().parent(), nullptr);
}

TEST_F(CameraControllerTest, HeldAxesKeepTheirWorldCoordinate) {
  CameraController* c = Controller(Vector3(10.0f, 5.0f, -8.0f), [](CameraController& cc) {
    // One flag per axis: 1 follows the target, 0 holds the world coordinate.
    cc.freezon = {1, 0, 1};
  });
  runtime->Tick();
  target->transform().SetPosition(Vector3(20.0f, 7.0f, 3.0f));
  runtime->Tick();
  // x is 20 + 0 and z is 3 - 8; y stays at 5, where following would have given 7 + 5 = 12.
  ExpectNear(c->transform().position(), Vector3(20.0f, 5.0f, -5.0f));
  EXPECT_EQ(c->updatePos.y, 5.0f);
}

TEST_F(CameraControllerTest, SmoothFollowClosesInWithoutPassing) {
  CameraController* c =
      Controller(Vector3(10.0f, 5.0f, -8.0f), [](CameraController& cc) { cc.isSmoothFollow = true; });
  runtime->Tick();
  target->transform().SetPosition(Vector3(10.0f, 0.0f, 20.0f));
  float last = c->transform().position().z;
  for (int i = 0; i < 300; ++i) {
    runtime->Tick();
    const float z = c->transform().position().z;
    ASSERT_GE(z, last - 1e-4f);
    // The goal is the target's z of 20 plus the offset of -8, so 12. Together the two asserts
    // demand steady movement towards it, with 1e-4 left for float rounding.
    ASSERT_LE(z, 12.0f + 1e-4f);
    last = z;
  }
  EXPECT_NEAR(last, 12.0f, 0.05f);
}

TEST_F(CameraControllerTest, StoppedItStaysAndLooksAtItsAimWhileFollowing) {
  engine::GameObject* aim = Object("Aim", Vector3(10.0f, 0.0f, 10.0f));
  CameraController* c = Controller(Vector3(10.0f, 5.0f, -8.0f),
                                   [&](CameraController& cc) { cc.lookAtTarget = &aim->transform(); });
  runtime->Tick();
  const Vector3 toAim = glm::normalize(aim->transform().position() - c->transform().position());
  ExpectNear(c->transform().forward(), toAim);
  c->Stop();
  target->transform().SetPosition(Vector3(0.0f, 0.0f, 50.0f));
  runtime->Tick();
  ExpectNear(c->transform().position(), Vector3(10.0f, 5.0f, -8.0f));
  c->Begin();
  runtime->Tick();
  // Begin takes up the following again with the offset from before the stop: (0, 0, 50) + (0, 5,
  // -8).
  ExpectNear(c->transform().position(), Vector3(0.0f, 5.0f, 42.0f));
}

TEST_F(CameraControllerTest, RecordedPresetsAreRelativeToTheTarget) {
  CameraController* c = Controller();
  runtime->Tick();
  engine::GameObject* pose = Object("Pose", Vector3(12.0f, 3.0f, 1.0f));
  pose->transform().SetRotation(EulerDegrees(Vector3(0.0f, 45.0f, 0.0f)));
  c->AddData(&pose->transform(), Vector3(0.0f, 1.0f, 0.0f), 35.0f);
  c->AddData(&pose->transform(), Vector3(0.0f), -1.0f);
  ASSERT_EQ(c->cameraDatas.size(), 4u);
  ExpectNear(c->cameraDatas[2].position, Vector3(2.0f, 4.0f, 1.0f));
  ExpectNear(c->cameraDatas[2].rotation, Vector3(0.0f, 45.0f, 0.0f), 1e-2f);
  EXPECT_FLOAT_EQ(c->cameraDatas[2].fieldOfView, 35.0f);
  EXPECT_FLOAT_EQ(c->cameraDatas[3].fieldOfView, 60.0f) << "the camera's own field of view";

  c->transform().SetPosition(Vector3(10.0f, 9.0f, 9.0f));
  // Appends the camera's present place as a new preset and makes it the offset in use; without the
  // second part the next tick would pull the camera back to (10, 5, -8).
  c->BeginWithCurrent();
  ASSERT_EQ(c->cameraDatas.size(), 5u);
  ExpectNear(c->cameraDatas[4].position, Vector3(0.0f, 9.0f, 9.0f));
  ExpectNear(c->distance, Vector3(0.0f, 9.0f, 9.0f));
  runtime->Tick();
  ExpectNear(c->transform().position(), Vector3(10.0f, 9.0f, 9.0f));  // shown as it stood
}

TEST_F(CameraControllerTest, FieldFitWidensOnANarrowScreen) {
  // Set before the controller is built, because the fit has been worked out from the screen size
  // by the end of the first tick.
  engine::Screen::SetResolution(1080, 2400);
  CameraController* c =
      Controller(Vector3(10.0f, 5.0f, -8.0f), [](CameraController& cc) { cc.isFieldFit = true; });
  runtime->Tick();
  // The resolution is static state that outlives the test, so it is put back before another test
  // can see it.
  engine::Screen::ResetResolution();
  // 0.5625 / 0.45 = 1.25, so the camera goes from 60 to 75 and preset 1 from 40 to 50.
  const float widen = (1080.0f / 1920.0f) / (1080.0f / 2400.0f);
  EXPECT_NEAR(c->camera->fieldOfView(), 60.0f * widen, 1e-3f);
  EXPECT_NEAR(c->cameraDatas[1].fieldOfView, 40.0f * widen, 1e-3f);
}

TEST_F(CameraControllerTest, LocalModeRidesUnderTheTargetAndComesBack) {
  target->transform().SetRotation(EulerDegrees(Vector3(0.0f, 90.0f, 0.0f)));
  CameraController* c =
      Controller(Vector3(10.0f, 5.0f, -8.0f), [](CameraController& cc) { cc.isLocal = true; });
  runtime->Tick();
  EXPECT_EQ(c->transform().parent(), &target->transform());
  ExpectNear(c->transform().localPosition(), c->distance);
  target->transform().SetPosition(Vector3(0.0f, 0.0f, 30.0f));
  runtime->Tick();
  EXPECT_EQ(c->transform().localPosition(), c->distance) << "local mode only sets the local position";

  // Written directly and not through ChangeTo, so distance still holds the old offset and the
  // check below shows that ConvertToWorld refreshes it from the current preset.
  c->currentId = 1;
  c->ConvertToWorld();
  EXPECT_FALSE(c->isLocal);
  EXPECT_EQ(c->transform().parent(), nullptr);
  // Presets turn with the target: (0, 2, -4) seen from a target turned a quarter right.
  ExpectNear(c->cameraDatas[1].position, Vector3(-4.0f, 2.0f, 0.0f));
  // The target's yaw of 90 is added to the preset's 90; the pitch of 10 stays.
  ExpectNear(c->cameraDatas[1].rotation, Vector3(10.0f, 180.0f, 0.0f), 1e-2f);
  ExpectNear(c->distance, Vector3(-4.0f, 2.0f, 0.0f));
  c->ConvertToWorld();  // already world: nothing more
  // Turning the preset a second time would give (0, 2, 4).
  ExpectNear(c->cameraDatas[1].position, Vector3(-4.0f, 2.0f, 0.0f));
}

TEST_F(CameraControllerTest, PresetsReadAndWriteByTheirFieldNames) {
  TarnFramework::Core::test::FieldNames names;
  CameraData d;
  d.Fields(names);
  // Scene documents use these names as keys, so renaming one breaks scenes already written.
  EXPECT_EQ(names.names, (std::vector<std::string>{"position", "rotation", "fieldOfView"}));
}

}  // namespace
}  // namespace RaceGame::Camera
