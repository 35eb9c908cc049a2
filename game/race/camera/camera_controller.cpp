/*
 * Keeps an object at an offset from a target and switches that offset and the rotation between
 * stored presets. A switch, whether called directly or received from the message bus, only writes
 * `distance` and the local rotation; Logic turns `distance` into a position after the frame's
 * updates, and only while status is 1. Start measures the first offset, prepares the presets and
 * then begins listening. Presets hold positions relative to the target and rotations relative to
 * the controller's parent, so changing the parent means converting them.
 */
#include "game/race/camera/camera_controller.h"

#include <string>

#include "engine/core/mathf.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/follow_rig.h"
#include "engine/scene/fields.h"
#include "engine/tween/tween.h"
#include "game/data/game_helper.h"
#include "game/framework/notifacition_manager.h"
#include "game/race/camera/camera_log.h"

namespace RaceGame::Camera {

using engine::Quaternion;
using engine::Vector3;
using TarnFramework::Core::EventListenerDelegate;
using TarnFramework::Core::NotifacitionManager;
using TarnFramework::Core::NotifyType;

namespace {

// Registration and removal both build their delegate here, so the two always name the same object
// and method.
EventListenerDelegate Listener(CameraController* c) {
  return EventListenerDelegate::Bind<CameraController, &CameraController::CameraMsg>(c);
}

void LogProblem(const engine::Component& c, const char* field, const std::string& what) {
  LogFieldProblem(c, "CameraController", field, what);
}

// No transform stands for the world frame, so null gives the identity rotation (glm takes w
// first).
Quaternion WorldRotationOf(const engine::Transform* t) {
  return t != nullptr ? t->rotation() : Quaternion(1.0f, 0.0f, 0.0f, 0.0f);
}

}  // namespace

void CameraData::Fields(engine::Fields& f) {
  f.Field("position", position);
  f.Field("rotation", rotation);
  f.Field("fieldOfView", fieldOfView);
}

CameraController::~CameraController() {
  // Objects torn down without lifecycle calls (the end of a run) must not leave a listener behind.
  StopListening();
}

void CameraController::Awake() {
  // Authored without a camera: the one on this object, as a freshly added controller takes.
  if (!camera) camera = GetComponent<engine::Camera>();
}

void CameraController::Start() {
  if (engine::Transform* t = target.Get())
    distance = transform().position() - t->position();
  else
    LogProblem(*this, "target", "not set; the controller cannot follow");
  if (isFieldFit) {
    if (engine::Camera* cam = camera.Get())
      cam->SetFieldOfView(Data::GameHelper::CalcCamerafieldOfView(cam->fieldOfView()));
    FitField();
  }
  if (isLocal) ConvertToLocal();
  ChangeTo(currentId, false);
  if (autoFollow) status = 1;
  // Registered last, so that a bus message finds the offset and the presets already prepared.
  NotifacitionManager::AddObserver(NotifyType::Msg_CameraController, Listener(this));
  listening_ = true;
}

void CameraController::OnDestroy() {
  StopListening();
}

// Reached from both OnDestroy and the destructor. The flag makes the second call do nothing, and
// also covers a controller whose Start never ran.
void CameraController::StopListening() {
  if (!listening_) return;
  listening_ = false;
  NotifacitionManager::RemoveObserver(NotifyType::Msg_CameraController, Listener(this));
}

// ---- switching ---------------------------------------------------------------------------------

void CameraController::ChangeTo(int _id, bool _isAnimation, float _time, std::function<void()> callback) {
  // Tested before the id is validated, and currentId changes as soon as a switch begins. Asking
  // again for a preset that is still being animated to therefore calls back at once, without
  // waiting for the animation.
  if (_id == currentId) {
    if (callback) callback();
    return;
  }
  if (!ValidId(_id)) {
    LogProblem(*this, "cameraDatas",
               "no preset " + std::to_string(_id) + " (" + std::to_string(cameraDatas.size()) + " presets)");
    // The callback is dropped here, so a caller waiting on it gets no answer for an unknown id.
    return;
  }
  currentId = _id;
  ChangeTo(cameraDatas[static_cast<std::size_t>(_id)], _isAnimation, _time, std::move(callback));
}

void CameraController::ChangeTo(const CameraData& data, bool _isAnimation, float _time,
                                std::function<void()> callback) {
  if (!_isAnimation) {
    distance = data.position;
    transform().SetLocalEulerAngles(data.rotation);
    if (callback) callback();
    return;
  }
  // Starts from the present offset, so a switch begun halfway through another continues from where
  // the first had got to. From (0, 2, -6) to (0, 4, -10), p = 0.5 gives (0, 3, -8).
  distance_start = distance;
  distance_end = data.position;
  percent = 0.0f;
  engine::Tween::Value(0.0f, 1.0f, _time,
                       [this](float p) {
                         percent = p;
                         distance = distance_start + (distance_end - distance_start) * p;
                       })
      .SetTarget(this)
      .SetUnscaled();
  if (engine::Camera* cam = camera.Get())
    engine::Tween::FieldOfView(cam, data.fieldOfView, _time).SetUnscaled();
  engine::Tween rotate =
      engine::Tween::LocalRotate(&transform(), data.rotation, _time, engine::RotateMode::Shortest)
          .SetUnscaled();
  // The callback hangs on the rotation because that tween exists with or without a camera, unlike
  // the field of view's.
  if (callback) rotate.OnComplete(std::move(callback));
}

// The type of the second argument picks the overload: a bool switches this controller, a float
// posts to the bus for those listening.
void CameraController::ChangeTo(int _id, float _time) {
  NotifacitionManager::Post(NotifyType::Msg_CameraController, TarnFramework::Core::NotifySender(), "ChangeTo",
                            _id, _time);
}

void CameraController::CameraMsg(TarnFramework::Core::NotifyEvent* evt) {
  // Calls the overload that switches this controller, not the posting one, so a message is never
  // sent on again. Other commands on the channel are ignored.
  if (evt != nullptr && evt->Cmd == "ChangeTo") ChangeTo(evt->ParamsInt, true, evt->ParamsFloat);
}

// ---- presets -----------------------------------------------------------------------------------

void CameraController::BeginWithCurrent() {
  // Each call appends another preset and leaves currentId alone, so the pose shown is not the one
  // currentId names.
  CameraData data;
  Record(data, &transform(), Vector3(0.0f));
  cameraDatas.push_back(data);
  ChangeTo(data, false);
  status = 1;
}

void CameraController::AddData(engine::Transform* _trans, const Vector3& _offset, float _field) {
  // Returns before appending, so a null transform does not use up a preset id.
  if (_trans == nullptr) return;
  CameraData data;
  Record(data, _trans, _offset, _field);
  cameraDatas.push_back(data);
}

void CameraController::Record(CameraData& _data, engine::Transform* _trans, const Vector3& _offset,
                              float _field) const {
  if (_trans == nullptr) return;
  const engine::Camera* cam = camera.Get();
  // A positive `_field` wins, then the camera's value, then whatever `_data` already holds (60 in
  // a new preset).
  _data.fieldOfView = _field > 0.0f ? _field : (cam != nullptr ? cam->fieldOfView() : _data.fieldOfView);
  const engine::Transform* t = target.Get();
  // With the target at (10, 0, 5), `_trans` at (10, 3, -1) and an offset of (0, 1, 0), this stores
  // (0, 4, -6). Without a target it stores a world position.
  _data.position = _trans->position() - (t != nullptr ? t->position() : Vector3(0.0f)) + _offset;
  // ChangeTo applies a preset's rotation as local angles, so the world rotation is first expressed
  // in the frame of the controller's parent.
  const Quaternion parent = WorldRotationOf(transform().parent());
  _data.rotation = engine::ToEulerDegrees(glm::inverse(parent) * _trans->rotation());
}

Vector3 CameraController::GetPositionById(int _id) const {
  const engine::Transform* t = target.Get();
  const Vector3 base = t != nullptr ? t->position() : Vector3(0.0f);
  return ValidId(_id) ? base + cameraDatas[static_cast<std::size_t>(_id)].position : base;
}

Vector3 CameraController::GetRotationById(int _id) const {
  return ValidId(_id) ? cameraDatas[static_cast<std::size_t>(_id)].rotation : Vector3(0.0f);
}

// Overwrites the presets in place, so a second call starts from the results of the first.
void CameraController::FitField() {
  for (CameraData& d : cameraDatas) d.fieldOfView = Data::GameHelper::CalcCamerafieldOfView(d.fieldOfView);
}

void CameraController::ConvertToLocal() {
  isLocal = true;
  engine::Transform* t = target.Get();
  if (t == nullptr) {
    LogProblem(*this, "target", "not set; the presets stay as they are");
    return;
  }
  const Quaternion toLocal = glm::inverse(WorldRotationOf(t->parent()));
  for (CameraData& d : cameraDatas)
    d.rotation = engine::ToEulerDegrees(toLocal * engine::EulerDegrees(d.rotation));
  transform().SetParent(t, true);
}

void CameraController::ConvertToWorld() {
  // Without this check a second call would rotate the presets again.
  if (!isLocal) return;
  isLocal = false;
  // The target's rotation at this moment is baked in: with a yaw of 90 degrees, an offset of (0,
  // 2, -6) becomes (-6, 2, 0). Later turns of the target no longer move the presets.
  const Quaternion frame = WorldRotationOf(target.Get());
  for (CameraData& d : cameraDatas) {
    d.rotation = engine::ToEulerDegrees(frame * engine::EulerDegrees(d.rotation));
    d.position = frame * d.position;
  }
  transform().SetParent(nullptr, true);
  // Goes through the preset overload because the id overload returns early for the current id. It
  // follows the unparenting, so the local angles it sets are world angles.
  if (ValidId(currentId)) ChangeTo(cameraDatas[static_cast<std::size_t>(currentId)], false);
}

// ---- following ---------------------------------------------------------------------------------

void CameraController::LateUpdate() {
  if (status == 1) Logic();
}

void CameraController::Logic() {
  engine::Transform& self = transform();
  if (isLocal) {
    self.SetLocalPosition(distance);
    return;
  }
  const engine::Transform* t = target.Get();
  if (t == nullptr) return;
  // Aims from the position before this frame's move, and replaces the rotation a preset has set.
  if (const engine::Transform* look = lookAtTarget.Get()) self.LookAt(look->position());
  const Vector3 current = self.position();
  updatePos = t->position() + distance;
  // A freezon of (1, 0, 1) follows in x and z while the height stays as it is.
  for (int i = 0; i < 3; ++i)
    if (freezon[i] == 0.0f) updatePos[i] = current[i];
  if (!isSmoothFollow) {
    self.SetPosition(updatePos);
    return;
  }
  // Smoothing aims halfway to the goal: from 0 toward 10 it heads for 5, and the midpoint moves on
  // as the object does. A held axis is unaffected, since both ends are equal.
  updatePos = (current + updatePos) * 0.5f;
  self.SetPosition(
      engine::Mathf::SmoothDamp(current, updatePos, smoothSpeed, smoothTime, engine::Time::DeltaTime()));
}

// `listening_` is left out on purpose of state: it describes this instance's own registration,
// which Start makes.
void CameraController::Fields(engine::Fields& f) {
  f.Field("autoFollow", autoFollow);
  f.Field("target", target);
  f.Field("lookAtTarget", lookAtTarget);
  f.Field("freezon", freezon);
  f.Field("isSmoothFollow", isSmoothFollow);
  f.Field("isLocal", isLocal);
  f.Field("isFieldFit", isFieldFit);
  f.Field("smoothTime", smoothTime);
  f.Field("camera", camera);
  f.Field("distance", distance);
  f.Field("updatePos", updatePos);
  f.Field("smoothSpeed", smoothSpeed);
  f.Field("currentId", currentId);
  f.Field("status", status);
  f.List("cameraDatas", cameraDatas);
  f.Field("percent", percent);
  f.Field("distance_start", distance_start);
  f.Field("distance_end", distance_end);
}

}  // namespace RaceGame::Camera
