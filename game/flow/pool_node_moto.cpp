/*
 * Keeps a motorbike body reusable: Awake copies its own colours and wheel poses, and the restore
 * methods put them back after a race or a repaint. ChangeColor overwrites only the materials on
 * tagged renderers, so the copies stay intact. The colour copies run parallel to allRenders, slot
 * by slot.
 */
#include "game/flow/pool_node_moto.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/resources/asset_descriptions.h"
#include "engine/scene/fields.h"
#include "game/data/cache_group.h"
#include "game/data/cache_manager.h"

namespace RaceGame::Res {

void MotoColliderParams::Fields(engine::Fields& f) {
  f.Field("Collider_Front", Collider_Front);
  f.Field("Collider_Back", Collider_Back);
  f.Field("Collider_Mid", Collider_Mid);
  f.Field("Collider_Wheel_F", Collider_Wheel_F);
  f.Field("Collider_Wheel_B", Collider_Wheel_B);
}

// Has to run before the body is painted or bound, or a paint and a moved wheel would be recorded
// as the original state.
void PoolNode_Moto::Awake() {
  GetColor();
  RecordWheel();
}

// `i` is not range-checked; it must be below allRenders.size().
bool PoolNode_Moto::IsBody(std::size_t i) const {
  const engine::Renderer* r = allRenders[i].Get();
  return r != nullptr && r->gameObject().CompareTag(kBodyColorTag);
}

void PoolNode_Moto::GetColor() {
  defaultMat.clear();
  // One slot per renderer, so both lists share an index; slots without the tag stay null.
  defaultMat.resize(allRenders.size());
  // Points into defaultMat, whose materials were just destroyed. Recording again therefore
  // invalidates pointers handed out earlier.
  defaultMatSingle = nullptr;
  for (std::size_t i = 0; i < allRenders.size(); ++i) {
    if (!IsBody(i)) continue;
    defaultMat[i] = std::make_unique<engine::Material>(allRenders[i]->material());
    if (defaultMatSingle == nullptr) defaultMatSingle = defaultMat[i].get();
  }
}

// The poses are relative to the wheel's parent at this moment. RestoreWheel hangs the wheels
// directly under this node, so they only fit if they started there.
void PoolNode_Moto::RecordWheel() {
  const engine::Ref<engine::Transform>* wheels[2] = {&Wheel_F, &Wheel_B};
  for (int i = 0; i < 2; ++i) {
    if (engine::Transform* w = wheels[i]->Get()) {
      localPosition[static_cast<std::size_t>(i)] = w->localPosition();
      localRotation[static_cast<std::size_t>(i)] = w->localEulerAngles();
    }
  }
}

void PoolNode_Moto::RestoreWheel() {
  const engine::Ref<engine::Transform>* wheels[2] = {&Wheel_F, &Wheel_B};
  for (int i = 0; i < 2; ++i) {
    engine::Transform* w = wheels[i]->Get();
    if (w == nullptr) continue;
    // The parent is set first because the recorded pose is local to it.
    w->SetParent(&transform(), false);
    w->SetLocalPosition(localPosition[static_cast<std::size_t>(i)]);
    w->SetLocalEulerAngles(localRotation[static_cast<std::size_t>(i)]);
  }
}

void PoolNode_Moto::ChangeColor(const std::string& _mat) {
  std::shared_ptr<const engine::MaterialAsset> paint;
  if (TarnFramework::Core::CacheGroup* cache = TarnFramework::Core::CacheManager::Material())
    paint = cache->GetObject<const engine::MaterialAsset>(_mat);
  if (paint == nullptr) {
    // Without the paint the motorbike must not keep the previous paint: back to its own colours.
    engine::Log::Error("PoolNode_Moto '" + gameObject().name() + "': ChangeColor: no material \"" + _mat +
                       "\" in the material cache; the motorbike's own colours are restored");
    RestoreColor();
    return;
  }
  // The cached material is copied into each renderer; the cache entry itself is not changed.
  for (std::size_t i = 0; i < allRenders.size(); ++i)
    if (IsBody(i)) allRenders[i]->material() = paint->material;
}

void PoolNode_Moto::RestoreColor() {
  // The second bound covers a call before Awake, when nothing has been recorded yet.
  for (std::size_t i = 0; i < allRenders.size() && i < defaultMat.size(); ++i)
    if (IsBody(i) && defaultMat[i] != nullptr) allRenders[i]->material() = *defaultMat[i];
}

// Points at the renderer's live material, not at a copy, so later paints show through it.
const engine::Material* PoolNode_Moto::GetMainMat() const {
  for (std::size_t i = 0; i < allRenders.size(); ++i)
    if (IsBody(i)) return &allRenders[i]->material();
  return nullptr;
}

void PoolNode_Moto::Recycle(bool _isChangeParent) {
  // The paint comes off before the node returns to its pool, so the next user gets the original
  // colours. Wheels are not handled here; UnBindMoto calls RestoreWheel beforehand.
  RestoreColor();
  PoolNode::Recycle(_isChangeParent);
}

void PoolNode_Moto::Fields(engine::Fields& f) {
  PoolNode::Fields(f);
  f.Field("Idle", Idle);
  f.Field("LeftLean", LeftLean);
  f.Field("RightLean", RightLean);
  f.Field("MoveBack", MoveBack);
  f.Field("MoveForward", MoveForward);
  f.Field("Wheel_F", Wheel_F);
  f.Field("Wheel_B", Wheel_B);
  f.Field("FirePos", FirePos);
  f.Field("ExhaustPos", ExhaustPos);
  f.Field("ColliderParams", ColliderParams);
  f.List("allRenders", allRenders);
  f.Field("effectFire", effectFire);
}

}  // namespace RaceGame::Res
