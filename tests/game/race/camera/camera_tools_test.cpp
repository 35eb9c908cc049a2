// The small camera tools: the path flight, shakes by scene event and by message, the fixed-offset
// follower, the UI camera fitter, and every camera type placed from a scene document.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/screen.h"
#include "engine/scene/scene_loader.h"
#include "game/framework/notifacition_manager.h"
#include "game/race/camera/auto_cam.h"
#include "game/race/camera/camera_controller.h"
#include "game/race/camera/camera_event.h"
#include "game/race/camera/camera_follower.h"
#include "game/race/camera/camera_shake.h"
#include "game/race/camera/camera_track.h"
#include "game/race/camera/ui_camera_adapter.h"
#include "tests/game/race/camera/camera_test_support.h"

namespace RaceGame::Camera {
namespace {

using engine::Vector3;

// Tests the smaller camera components in a running runtime: a track that flies its object along
// points, shakes set off by direct calls or by a bus message, a follower that moves in physics
// steps, and the UI camera fitter. Motion is checked by running a number of frames at 60 per
// second and reading the transform partway and again after the end. The last two tests go through
// SceneLoader, which fills the components' fields from a JSON document before the first tick
// starts them.
void ExpectNear(const Vector3& a, const Vector3& b, float tolerance = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

class CameraToolsTest : public test::CameraTest {
 protected:
  CameraTrack* Track(const std::vector<Vector3>& points, bool isBack, bool autoBegin = false) {
    // The object starts at (0, 10, 0) and a flight lasts one second. The fields are set before the
    // component wakes, because autoBegin has to be in place when Start runs.
    return AddConfigured<CameraTrack>(Object("Track", Vector3(0.0f, 10.0f, 0.0f)), [&](CameraTrack& t) {
      t.trackData = points;
      t.isBack = isBack;
      t.autoBegin = autoBegin;
      t.time = 1.0f;
    });
  }
};

TEST_F(CameraToolsTest, EachBeginShiftsTheStoredTrackByTheOffset) {
  CameraTrack* track = Track({Vector3(0, 10, 10), Vector3(10, 10, 10)}, false);
  track->offset = Vector3(1.0f, 0.0f, 0.0f);
  // Begin adds the offset to the stored points in place, so a second Begin flies a different path
  // unless the offset is zero.
  track->Begin();
  EXPECT_EQ(track->trackData, (std::vector<Vector3>{Vector3(1, 10, 10), Vector3(11, 10, 10)}));
  track->Begin();
  EXPECT_EQ(track->trackData, (std::vector<Vector3>{Vector3(2, 10, 10), Vector3(12, 10, 10)}))
      << "the offset is added again";
}

TEST_F(CameraToolsTest, AFlightRunsThePathAtAnEvenPaceThenCallsBackAndTheEndEvent) {
  // Two legs of 10 m over one second: halfway through, the object is at the corner.
  CameraTrack* track = Track({Vector3(0, 10, 10), Vector3(10, 10, 10)}, false);
  std::vector<std::string> order;
  // Added before Begin is given its callback, so the order checked below does not simply repeat
  // the order of registration.
  track->endEvent.AddListener([&] { order.push_back("endEvent"); });
  track->Begin([&] { order.push_back("callback"); });
  runtime->RunFrames(30);
  // The path starts at the object's own position: (0, 10, 0) to (0, 10, 10) to (10, 10, 10), 20 m
  // in all. After 30 frames half of it is done, with 0.05 allowed for small timing errors.
  ExpectNear(track->transform().position(), Vector3(0, 10, 10), 0.05f);
  EXPECT_TRUE(order.empty());
  // Makes 61 frames, one more than a second needs, so that rounding in the summed frame times
  // cannot leave the flight just short of its end.
  runtime->RunFrames(31);
  ExpectNear(track->transform().position(), Vector3(10, 10, 10));
  EXPECT_EQ(order, (std::vector<std::string>{"callback", "endEvent"}));
}

TEST_F(CameraToolsTest, AFlightWithTheWayBackEndsWhereItBegan) {
  CameraTrack* track = Track({Vector3(0, 10, 10)}, true);
  track->Begin();
  runtime->RunFrames(30);
  // With isBack the flight returns to its starting position after the one stored point: 10 m out
  // and 10 m back, so halfway the object is at that point.
  ExpectNear(track->transform().position(), Vector3(0, 10, 10), 0.05f);
  runtime->RunFrames(31);
  ExpectNear(track->transform().position(), Vector3(0, 10, 0));
  EXPECT_EQ(track->trackData.size(), 1u) << "the way back is not stored";
}

TEST_F(CameraToolsTest, StartRunsTheStartEventAndFliesWhenAutomatic) {
  for (bool autoBegin : {true, false}) {
    CameraTrack* track = Track({Vector3(5, 10, 0)}, false, autoBegin);
    int starts = 0;
    track->startEvent.AddListener([&] { ++starts; });
    runtime->RunFrames(70);
    EXPECT_EQ(starts, 1);
    // The start event runs in both cases; autoBegin decides whether a flight follows it. Without
    // one the object stays at (0, 10, 0).
    ExpectNear(track->transform().position(), autoBegin ? Vector3(5, 10, 0) : Vector3(0, 10, 0));
  }
}

TEST_F(CameraToolsTest, ShakesMoveTheMainCameraAndSettleBack) {
  engine::Camera* cam = MainCamera(Vector3(0.0f, 2.0f, -5.0f));
  CameraShake* shake = Object("Shake")->AddComponent<CameraShake>();
  // Being a root object, it is moved to the persistent scene as soon as the component is added,
  // with no tick needed.
  EXPECT_EQ(shake->gameObject().scene(), runtime->PersistentScene()) << "survives scene changes";

  shake->OnShakePositoin();
  runtime->RunFrames(10);
  EXPECT_GT(glm::length(cam->transform().position() - Vector3(0.0f, 2.0f, -5.0f)), 1e-3f);
  // Brings the shake to 70 frames, about 1.17 s, by which time it has ended. A leftover offset
  // would add up from one shake to the next.
  runtime->RunFrames(60);
  ExpectNear(cam->transform().position(), Vector3(0.0f, 2.0f, -5.0f));

  shake->OnShakeRotation();
  runtime->RunFrames(10);
  // The camera starts unrotated, so this compares with the identity. The abs is needed because q
  // and -q are the same rotation; a value under 0.99999 means a turn of more than about 0.5
  // degrees.
  EXPECT_LT(std::abs(glm::dot(cam->transform().rotation(), engine::Quaternion(1, 0, 0, 0))), 0.99999f);
  runtime->RunFrames(60);
  EXPECT_NEAR(std::abs(glm::dot(cam->transform().rotation(), engine::Quaternion(1, 0, 0, 0))), 1.0f, 1e-5f);
}

TEST_F(CameraToolsTest, ANestedShakeLeavesItsLevelToEndWithTheScene) {
  engine::Scene* level = runtime->CreateScene("Level01");
  // Objects created from here on land in this scene, so it must be active before LevelRoot is
  // made.
  runtime->SetActiveScene(level);
  engine::GameObject* root = Object("LevelRoot");
  engine::GameObject* child = runtime->CreateGameObject("Shake", &root->transform());
  child->AddComponent<CameraShake>();
  EXPECT_EQ(root->scene(), level);
  EXPECT_EQ(child->scene(), level);
  // The component sits on a child, which is not moved to the persistent scene, so it logs a
  // warning and stays where it is.
  EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "not a root object"));
}

TEST_F(CameraToolsTest, AShakeWithoutAMainCameraIsOnlyAWarning) {
  CameraShake* shake = Object("Shake")->AddComponent<CameraShake>();
  shake->OnShakePositoin();
  shake->OnShakeRotation();
  EXPECT_TRUE(log->Contains(engine::LogLevel::Warning, "no main camera"));
  EXPECT_EQ(tweens->ActiveCount(), 0u);
}

TEST_F(CameraToolsTest, TheShakeMessageShakesTheCameraForHalfASecond) {
  engine::Camera* cam = MainCamera(Vector3(0.0f, 2.0f, -5.0f));
  // The main camera must exist before this line: the component has already looked it up when the
  // next check runs.
  Tarn::Game::CameraEvent* events = Object("CameraEvent")->AddComponent<Tarn::Game::CameraEvent>();
  EXPECT_EQ(events->camera.Get(), cam);
  namespace fw = TarnFramework::Core;
  fw::NotifacitionManager::Post(fw::NotifyType::Msg_Camera, "Other");
  EXPECT_EQ(tweens->ActiveCount(), 0u);
  fw::NotifacitionManager::Post(fw::NotifyType::Msg_Camera, "Shake");
  ASSERT_EQ(tweens->ActiveCount(), 1u);
  runtime->RunFrames(15);
  EXPECT_GT(glm::length(cam->transform().position() - Vector3(0.0f, 2.0f, -5.0f)), 1e-3f);
  runtime->RunFrames(16);
  EXPECT_EQ(tweens->ActiveCount(), 0u) << "over after half a second";
  ExpectNear(cam->transform().position(), Vector3(0.0f, 2.0f, -5.0f));

  // DestroyImmediate takes the listener off the bus at once, so no tick is needed before the next
  // message.
  runtime->DestroyImmediate(&events->gameObject());
  fw::NotifacitionManager::Post(fw::NotifyType::Msg_Camera, "Shake");
  EXPECT_EQ(tweens->ActiveCount(), 0u) << "a destroyed listener hears nothing";
}

TEST_F(CameraToolsTest, TheFollowerKeepsItsStartOffsetEveryPhysicsStep) {
  engine::Camera* cam = MainCamera();
  engine::GameObject* car = Object("Car", Vector3(1.0f, 0.0f, 1.0f));
  CameraFollower* follower =
      AddConfigured<CameraFollower>(Object("Follower", Vector3(1.0f, 3.0f, -4.0f)),
                                    [&](CameraFollower& f) { f.target = &car->transform(); });
  runtime->Tick();
  ExpectNear(follower->offset, Vector3(0.0f, 3.0f, -5.0f));
  EXPECT_EQ(follower->cameraTrans.Get(), &cam->transform());
  car->transform().SetPosition(Vector3(10.0f, 1.0f, 20.0f));
  // One frame is about 0.017 s, shorter than the physics step of 0.02 s, so a single frame might
  // not move the follower. Three frames, 0.05 s, hold at least two steps.
  runtime->RunFrames(3);
  ExpectNear(follower->transform().position(), Vector3(10.0f, 4.0f, 15.0f));
}

TEST_F(CameraToolsTest, TheUICameraShowsOnePixelPerUnit) {
  for (int height : {1920, 2341}) {
    engine::Screen::SetResolution(1080, height);
    engine::GameObject* go = Object("UICamera");
    engine::Camera* ui = go->AddComponent<engine::Camera>();
    AddConfigured<UICameraAdapter>(go, [&](UICameraAdapter& a) { a.uiCamera = ui; });
    // Half the height in whole pixels: 1920 gives 960, and 2341 gives 1170, not 1170.5, since the
    // integer division comes before the cast.
    EXPECT_EQ(ui->orthographicSize, static_cast<float>(height / 2));
  }
  engine::Screen::ResetResolution();
  AddConfigured<UICameraAdapter>(Object("Unset"), [](UICameraAdapter&) {});
  EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "uiCamera"));
}

// Every camera type with every field, as a level scene places them.
constexpr const char* kCameraScene = R"({
  "format": 1,
  "objects": [
    {"id": "player", "name": "Player", "tag": "Player", "position": [0, 0, 20]},
    {"id": "rig", "name": "CameraRig", "components": [
      {"type": "AutoCam", "m_Target": {"ref": "player", "component": "Transform"}, "autoTargetPlayer": false,
       "updateMode": "Manual", "m_MoveSpeed": 2, "m_TurnSpeed": 1.5, "m_RollSpeed": 0.3,
       "m_FollowVelocity": false, "m_FollowTilt": false, "m_SpinTurnLimit": 80,
       "m_TargetVelocityLowerLimit": 5, "m_SmoothTurnTime": 0.25, "m_LastFlatAngle": 0,
       "m_CurrentTurnAmount": 0, "m_TurnSpeedVelocityChange": 0, "m_RollUp": [0, 1, 0], "m_UpDir": [0, 1, 0],
       "moveVeolcity": [0, 0, 0], "lastPos": [0, 0, 0], "userControl": null}]},
    {"id": "cam", "name": "PresetCamera", "position": [0, 5, 12], "components": [
      {"type": "Camera"},
      {"type": "CameraController", "autoFollow": true, "target": {"ref": "player", "component": "Transform"},
       "lookAtTarget": null, "freezon": [1, 1, 1], "isSmoothFollow": false, "isLocal": false,
       "isFieldFit": false, "smoothTime": 0.3, "camera": {"ref": "cam", "component": "Camera"},
       "distance": [0, 0, 0], "updatePos": [0, 0, 0], "smoothSpeed": [0, 0, 0], "currentId": 0, "status": 0,
       "cameraDatas": [{"position": [0, 5, -8], "rotation": [20, 0, 0], "fieldOfView": 55},
                       {"position": [0, 3, -4], "rotation": [10, 0, 0], "fieldOfView": 45}],
       "percent": 0, "distance_start": [0, 0, 0], "distance_end": [0, 0, 0]},
      {"type": "CameraTrack", "autoBegin": false, "isBack": true, "isVirtual": false, "time": 2,
       "startEvent": [{"target": {"ref": "cam"}, "component": "CameraController", "method": "ChangeTo", "int": 1}],
       "endEvent": [{"target": {"ref": "cam"}, "component": "CameraController", "method": "Stop"}],
       "trackData": [[0, 5, 15], [3, 5, 18]], "offset": [0, 0, 0]},
      {"type": "CameraEvent", "camera": null}]},
    {"name": "Shake", "components": [
      {"type": "CameraShake", "duration": 0.5, "strength": 2, "vibrato": 12, "randomness": 45,
       "snapping": false, "fadeOut": true}]},
    {"name": "Follower", "components": [
      {"type": "CameraFollower", "target": {"ref": "player", "component": "Transform"}, "aimTarget": null,
       "car": null, "offset": [0, 0, 0], "cameraTrans": null}]},
    {"id": "ui", "name": "UICamera", "components": [
      {"type": "Camera", "orthographic": true},
      {"type": "UICameraAdapter", "uiCamera": {"ref": "ui", "component": "Camera"}}]}
  ]
})";

TEST_F(CameraToolsTest, EveryCameraTypeLoadsFromAScene) {
  std::vector<engine::GameObject*> roots;
  ASSERT_TRUE(engine::SceneLoader::BuildText(kCameraScene, "camera_scene.json", nullptr, &roots))
      << (log->Of(engine::LogLevel::Error).empty() ? "" : log->Of(engine::LogLevel::Error).back());
  // The roots come in document order: player, rig, preset camera, shake, follower, UI camera. The
  // indices below rely on it.
  ASSERT_EQ(roots.size(), 6u);
  auto* rig = roots[1]->GetComponent<Moto::AutoCam>();
  ASSERT_NE(rig, nullptr);
  EXPECT_EQ(rig->Target(), &roots[0]->transform());
  EXPECT_FLOAT_EQ(rig->m_MoveSpeed, 2.0f);
  EXPECT_FLOAT_EQ(rig->m_SpinTurnLimit, 80.0f);
  EXPECT_FALSE(rig->m_FollowTilt);

  auto* controller = roots[2]->GetComponent<CameraController>();
  ASSERT_NE(controller, nullptr);
  ASSERT_EQ(controller->cameraDatas.size(), 2u);
  EXPECT_FLOAT_EQ(controller->cameraDatas[1].fieldOfView, 45.0f);
  // The scene gives no orthographicSize; the adapter has set it to half of a screen height of 1920
  // during loading, before a tick.
  EXPECT_EQ(roots[5]->GetComponent<engine::Camera>()->orthographicSize, 960.0f);

  runtime->Tick();  // Start: the track's start event switches the controller to preset 1
  // The scene stores 0 for both currentId and status, so the values checked here come from the
  // first tick.
  EXPECT_EQ(controller->currentId, 1);
  EXPECT_EQ(controller->status, 1);
  auto* track = roots[2]->GetComponent<CameraTrack>();
  ASSERT_NE(track, nullptr);
  EXPECT_EQ(track->trackData.size(), 2u);
  EXPECT_NE(roots[3]->GetComponent<CameraShake>(), nullptr);
  EXPECT_NE(roots[4]->GetComponent<CameraFollower>(), nullptr);
  EXPECT_NE(roots[2]->GetComponent<Tarn::Game::CameraEvent>(), nullptr);
}

TEST_F(CameraToolsTest, AnUnknownFieldNamesTheFileTheObjectAndTheField) {
  // AutoCam has a field m_MoveSpeed but none called m_MoveSped, so the loader must refuse the
  // document and not skip the key.
  const char* bad = R"({"format": 1, "objects": [{"name": "CameraRig", "components": [
      {"type": "AutoCam", "m_MoveSped": 2}]}]})";
  EXPECT_FALSE(engine::SceneLoader::BuildText(bad, "bad_rig.json", nullptr));
  const auto errors = log->Of(engine::LogLevel::Error);
  ASSERT_FALSE(errors.empty());
  // All three names are looked for in the same, last error, so that one line is enough to find the
  // mistake.
  EXPECT_NE(errors.back().find("bad_rig.json"), std::string::npos);
  EXPECT_NE(errors.back().find("CameraRig"), std::string::npos);
  EXPECT_NE(errors.back().find("m_MoveSped"), std::string::npos);
}

}  // namespace
}  // namespace RaceGame::Camera
