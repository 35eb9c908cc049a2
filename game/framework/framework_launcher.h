#pragma once
// FrameworkLauncher: base of the game's start-up object. At creation it calls OnAwake and sets the
// engine's target frame rate; before its first frame it calls GameStart, which by default opens the
// configured launch screen or, when none is named, loads the configured scene.
#include <string>

#include "engine/core/component.h"
#include "engine/scene/fields.h"

namespace TarnFramework::Core {

class FrameworkLauncher : public engine::Component {
 public:
  /// Scene to load when no launch screen is named.
  std::string LauncheScene;
  /// Screen to open at start; empty means none.
  std::string LauncheUI;
  /// Target frame rate set at creation.
  int FrameRate = 60;

  void Awake() override;
  void Start() override;

  /// Called first at creation; the start-up object overrides it.
  virtual void OnAwake() {}
  /// Called before the first frame; see the class comment for the default.
  virtual void GameStart();

  void Fields(engine::Fields& f);
};

}  // namespace TarnFramework::Core
