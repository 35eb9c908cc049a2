#pragma once
// InitLoader_GlobalRes: the start-up step that loads what every race and screen shares: the
// motorbike, role and paint icons into the texture cache, the paint materials into the material
// cache, and the kept pools of motorbike bodies, show models, nitro effects and exhausts.
#include <any>
#include <memory>
#include <string>

#include "game/data/init_loader.h"
#include "game/resources/res_flow_loader.h"

namespace TarnFramework::Core {
class CacheGroup;
}

namespace RaceGame::Flow {

class InitLoader_GlobalRes : public Data::InitLoader, public TarnFramework::Core::IResFlowLoaderCallback {
 public:
  /// Copies of each motorbike body, show model and exhaust kept in the pools; per-frame budget.
  static constexpr int kBodyCopies = 2;
  static constexpr int kPoolFrameLoad = 5;
  /// Star levels that have an exhaust and a nitro exhaust effect.
  static constexpr int kStarLevels = 5;

  TarnFramework::Core::CacheGroup* textureGroup = nullptr;  ///< the texture cache group

  /// Builds and starts the plan (LoadGlobalRes).
  void Begin() override;
  float GetPercent() override;

  // IResFlowLoaderCallback.
  void OnObjectLoad(engine::Object* target, const std::string& path, int left, const std::any& data) override;
  void OnStepComplete(const std::string& /*path*/) override {}
  void OnAllComplete() override;

  /// The running plan (valid after Begin).
  const TarnFramework::Core::ResFlowLoader* Loader() const { return loader_.get(); }

 private:
  std::unique_ptr<TarnFramework::Core::ResFlowLoader> loader_;
};

}  // namespace RaceGame::Flow
