/*
 * Builds one load plan from the motorbike, role and paint tables, starts it, and files the results
 * as they arrive. Begin queues icons and materials first, then the copies for the pools, and
 * OnObjectLoad sorts each loaded asset into a cache by its path. Begin only starts the plan, so
 * the step is ended from OnAllComplete. GetPercent reads the same plan in between.
 */
#include "game/flow/init_loader_global_res.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "game/data/cache_group.h"
#include "game/data/cache_manager.h"
#include "game/data/moto_data.h"
#include "game/data/paint_data.h"
#include "game/data/role_data.h"
#include "game/data/script_data_manager.h"
#include "game/framework/tarn_debug.h"
#include "game/resources/pool_manager.h"
#include "game/resources/res_asset.h"

namespace RaceGame::Flow {

using TarnFramework::Core::CacheManager;
using TarnFramework::Core::TarnDebug;

void InitLoader_GlobalRes::Begin() {
  TarnDebug::Info("LoadGlobalRes");
  textureGroup = CacheManager::Texture();
  loader_ = std::make_unique<TarnFramework::Core::ResFlowLoader>();
  TarnFramework::Core::ResFlowLoader& flow = *loader_;

  const auto motos = Data::ScriptDataManager::GetInstance<Data::MotoDataNode>();
  const auto roles = Data::ScriptDataManager::GetInstance<Data::RoleDataNode>();
  const auto paints = Data::ScriptDataManager::GetInstance<Data::PaintDataNode>();
  if (motos)
    for (const Data::MotoDataNode& row : motos->dataList) flow.AddTexture(row.Icon);
  if (roles)
    for (const Data::RoleDataNode& row : roles->dataList)
      if (!row.Icon.empty()) flow.AddTexture(row.Icon);
  if (paints) {
    for (const Data::PaintDataNode& row : paints->dataList) flow.AddTexture(row.Icon);
    for (const Data::PaintDataNode& row : paints->dataList)
      if (!row.Material.empty()) flow.AddMaterial(row.Material);
  }

  engine::Transform* poolRoot = TarnFramework::Core::PoolManager::instance != nullptr
                                    ? &TarnFramework::Core::PoolManager::instance->transform()
                                    : nullptr;
  if (motos) {
    for (const Data::MotoDataNode& row : motos->dataList) {
      flow.Add(row.Res, kBodyCopies, kPoolFrameLoad, true, poolRoot, false, true);
      flow.Add(row.UIRes, kBodyCopies, kPoolFrameLoad, true, poolRoot, false, true);
      flow.Add(row.Effect, 1, kPoolFrameLoad, true, poolRoot, false, true);
    }
  }
  // Exhaust01 to Exhaust05, each with its nitro flame. PoolNode_Controller builds the same paths
  // from a motorbike's star, so the two spellings must stay equal.
  for (int s = 1; s <= kStarLevels; ++s) {
    flow.Add("Level/Exhausts/Exhaust0" + std::to_string(s), kBodyCopies, kPoolFrameLoad, true, poolRoot,
             false, true);
    flow.Add("Effect/Fx_Nitrogen_Exhaust0" + std::to_string(s), 1, kPoolFrameLoad, true, poolRoot, false,
             true);
  }
  // The callback is set before the plan starts, so the first loaded object already reaches
  // OnObjectLoad.
  flow.flowLoaderCallback = this;
  flow.Begin({});
}

float InitLoader_GlobalRes::GetPercent() {
  // With no plan or an empty one the answer is 1, which also avoids dividing by zero. Otherwise
  // node 30 of 120 gives 0.25.
  if (!loader_ || loader_->resFlowNodes.empty()) return 1.0f;
  return static_cast<float>(loader_->id) / static_cast<float>(loader_->resFlowNodes.size());
}

void InitLoader_GlobalRes::OnObjectLoad(engine::Object* target, const std::string& path, int /*left*/,
                                        const std::any& /*data*/) {
  auto* asset = dynamic_cast<TarnFramework::Core::ResAsset*>(target);
  // Pool copies come through here too; whatever is not a ResAsset needs no caching.
  if (asset == nullptr) return;
  // The path decides the kind and is also the cache key. "Texture" is tested first, so a path
  // holding both words counts as a texture; an empty handle is not stored.
  if (path.find("Texture") != std::string::npos) {
    if (textureGroup != nullptr)
      if (engine::TextureHandle t = asset->texture()) textureGroup->SetObject(path, t);
  } else if (path.find("Material") != std::string::npos) {
    if (TarnFramework::Core::CacheGroup* materials = CacheManager::Material())
      if (engine::MaterialHandle m = asset->material()) materials->SetObject(path, m);
  }
}

void InitLoader_GlobalRes::OnAllComplete() {
  End();
  TarnDebug::Info("OnAllComplete");
}

}  // namespace RaceGame::Flow
