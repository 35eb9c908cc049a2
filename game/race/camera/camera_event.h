#pragma once
// CameraEvent: shakes the main camera when "Shake" arrives on the Msg_Camera channel (a short,
// fading shake of its position). The camera is the main camera when the component is created.
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class Camera;
class Fields;
}  // namespace engine

namespace TarnFramework::Core {
class NotifyEvent;
}

namespace Tarn::Game {

class CameraEvent : public engine::Component {
 public:
  /// The "Shake" message's shake.
  static constexpr float kShakeDuration = 0.5f;  ///< seconds
  static constexpr float kShakeStrength = 1.0f;  ///< metres
  static constexpr int kShakeVibrato = 10;
  static constexpr float kShakeRandomness = 90.0f;  ///< degrees

  engine::Ref<engine::Camera> camera;  ///< the main camera, taken at creation

  ~CameraEvent() override;

  /// The bus listener.
  void Msg(TarnFramework::Core::NotifyEvent* evt);

  void Fields(engine::Fields& f);
  void Awake() override;
  void OnDestroy() override;

 private:
  void StopListening();
  bool listening_ = false;
};

}  // namespace Tarn::Game
