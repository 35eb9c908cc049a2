#pragma once
// CameraController: a camera with presets (CameraData) around a target, switched at once or with
// an animation. The controller keeps an offset (`distance`) from its target and moves there after
// every frame's updates while it follows (status 1): straight, or smoothed, with chosen world axes
// held. In local mode it is a child of the target and only sets its local position. Scenes switch
// presets through the bus: ChangeTo(id, time) posts "ChangeTo" on Msg_CameraController.
#include <functional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math_types.h"
#include "engine/core/object.h"

namespace engine {
class Camera;
class Fields;
class Transform;
}  // namespace engine

namespace TarnFramework::Core {
class NotifyEvent;
}

namespace RaceGame::Camera {

/// One preset of a CameraController.
struct CameraData {
  engine::Vector3 position{0.0f};  ///< offset from the controller's target
  engine::Vector3 rotation{0.0f};  ///< Euler angles, degrees
  float fieldOfView = 60.0f;       ///< degrees

  void Fields(engine::Fields& f);
};

class CameraController : public engine::Component {
 public:
  /// Seconds of an animated switch unless a caller says otherwise.
  static constexpr float kDefaultSwitchTime = 0.8f;

  // Serialised values, in authoring order.
  bool autoFollow = true;                       ///< start following at Start
  engine::Ref<engine::Transform> target;        ///< what the presets are relative to
  engine::Ref<engine::Transform> lookAtTarget;  ///< optional: the controller faces it while following
  engine::Vector3 freezon{1.0f, 1.0f, 1.0f};    ///< per world axis: 0 keeps that coordinate
  bool isSmoothFollow = false;
  bool isLocal = false;                ///< presets relative to the target, controller under it
  bool isFieldFit = false;             ///< widen the fields of view on narrow screens at Start
  float smoothTime = 0.2f;             ///< seconds, with isSmoothFollow
  engine::Ref<engine::Camera> camera;  ///< the camera (the one on this object when unset)
  engine::Vector3 distance{0.0f};      ///< offset from the target
  engine::Vector3 updatePos{0.0f};     ///< working position of the follow step
  engine::Vector3 smoothSpeed{0.0f};   ///< smoothing velocity, m/s
  int currentId = 0;                   ///< the preset shown
  int status = 0;                      ///< 1 following, 0 stopped
  std::vector<CameraData> cameraDatas;
  float percent = 0.0f;  ///< progress of an animated switch, 0..1
  engine::Vector3 distance_start{0.0f};
  engine::Vector3 distance_end{0.0f};

  ~CameraController() override;

  /// Switches to preset `_id`; the current id only runs `callback`. Animated switches run on
  /// unscaled time and call back when the rotation arrives; an instant one calls back at once. An
  /// unknown id is logged and changes nothing.
  void ChangeTo(int _id, bool _isAnimation, float _time = kDefaultSwitchTime,
                std::function<void()> callback = {});
  /// Applies a preset (currentId unchanged); calls back as ChangeTo(id) does.
  void ChangeTo(const CameraData& data, bool _isAnimation, float _time = kDefaultSwitchTime,
                std::function<void()> callback = {});
  /// Asks every controller to switch to preset `_id` over `_time` seconds (a bus message).
  static void ChangeTo(int _id, float _time);
  /// Animated switch over the default time (scene callbacks).
  void ChangeToAnimated(int _id) { ChangeTo(_id, true); }
  /// The bus listener: "ChangeTo" switches to ParamsInt over ParamsFloat seconds, animated.
  void CameraMsg(TarnFramework::Core::NotifyEvent* evt);

  void Begin() { status = 1; }
  void Stop() { status = 0; }
  /// Records the current pose as a new preset and shows it at once; starts following.
  void BeginWithCurrent();
  /// Appends a preset recorded from `_trans` (`_field` > 0: its field of view, else the camera's).
  void AddData(engine::Transform* _trans, const engine::Vector3& _offset, float _field = -1.0f);
  void Record(CameraData& _data, engine::Transform* _trans, const engine::Vector3& _offset,
              float _field = -1.0f) const;
  /// Target position + the preset's offset (the target's position for an unknown id).
  engine::Vector3 GetPositionById(int _id) const;
  /// The preset's Euler angles (zero for an unknown id).
  engine::Vector3 GetRotationById(int _id) const;
  /// Widens every preset's field of view for the screen's aspect.
  void FitField();
  /// Presets become relative to the target and the controller goes under it.
  void ConvertToLocal();
  /// Back to world presets and no parent (only from local mode).
  void ConvertToWorld();

  void Fields(engine::Fields& f);
  void Awake() override;
  void Start() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  /// The follow step, after every frame's updates while following.
  void Logic();
  bool ValidId(int _id) const { return _id >= 0 && _id < static_cast<int>(cameraDatas.size()); }
  void StopListening();

  bool listening_ = false;
};

}  // namespace RaceGame::Camera
