/*
 * Recolours and attaches pooled race parts by writing straight into their renderers' materials.
 * The exhaust works from two lists with one entry per renderer: Awake snapshots the materials into
 * Default and copies that to Change, ChangeColor edits one slot of Change and pushes the whole
 * list, and RestoreColor pushes Default back. Awake has to run before ChangeColor, because an
 * empty Change leaves no valid slot.
 */
#include "game/flow/pool_node_parts.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/resources/asset_descriptions.h"
#include "engine/scene/fields.h"
#include "game/data/cache_group.h"
#include "game/data/cache_manager.h"

namespace RaceGame::Res {

// ---- rider ---------------------------------------------------------------------------------------

void PoolNode_Dirver::ChangeColor(const engine::Material* _mat) {
  engine::Renderer* r = renderer.Get();
  if (_mat == nullptr || r == nullptr) return;
  r->material().color = _mat->color;  // "_Color"
  for (const char* name : {"_EmissionColor", "_SColor"}) r->material().SetColor(name, _mat->GetColor(name));
}

void PoolNode_Dirver::Fields(engine::Fields& f) {
  PoolNode::Fields(f);
  f.Field("riderController", riderController);
  f.Field("renderer", renderer);
}

// ---- exhaust -------------------------------------------------------------------------------------

void PoolNode_Exhausts::Awake() {
  Default.clear();
  // A null renderer still gets a blank material, so entry i of the list keeps matching renders[i].
  for (const engine::Ref<engine::Renderer>& r : renders)
    Default.push_back(r ? r->material() : engine::Material{});
  Change = Default;
}

void PoolNode_Exhausts::Apply(const std::vector<engine::Material>& mats) {
  // The shorter of the two lists sets the limit, and null renderers are skipped without shifting
  // the others.
  for (std::size_t i = 0; i < renders.size() && i < mats.size(); ++i)
    if (engine::Renderer* r = renders[i].Get()) r->material() = mats[i];
}

void PoolNode_Exhausts::SetParentWithParams(engine::Transform* _parent, int _layer) {
  transform().SetParent(_parent, false);
  transform().SetLocalPosition(engine::Vector3(0.0f));
  transform().SetLocalEulerAngles(engine::Vector3(0.0f));
  transform().SetLocalScale(engine::Vector3(1.0f));
  for (const engine::Ref<engine::Renderer>& r : renders)
    if (r) r->gameObject().set_layer(_layer);
  for (const engine::Ref<engine::ParticleSystem>& p : effect)
    if (p) p->gameObject().set_layer(_layer);
}

void PoolNode_Exhausts::ChangeColor(const std::string& _mat, const engine::Material* _default) {
  // With MatId at 1 and a single renderer, Change has size 1, so the call logs an error and leaves
  // the materials as they were.
  if (MatId < 0 || static_cast<std::size_t>(MatId) >= Change.size()) {
    engine::Log::Error("PoolNode_Exhausts '" + gameObject().name() + "': MatId: " + std::to_string(MatId) +
                       " is not a material slot (" + std::to_string(Change.size()) + " slots)");
    return;
  }
  std::shared_ptr<const engine::MaterialAsset> paint;
  if (TarnFramework::Core::CacheGroup* cache = TarnFramework::Core::CacheManager::Material())
    paint = cache->GetObject<const engine::MaterialAsset>(_mat);
  const std::size_t slot = static_cast<std::size_t>(MatId);
  // The last fallback reads Default rather than Change, so paint from an earlier call does not
  // linger when neither source supplies a material.
  if (paint != nullptr)
    Change[slot] = paint->material;
  else if (_default != nullptr)
    Change[slot] = *_default;
  else
    Change[slot] = Default[slot];
  Apply(Change);
}

void PoolNode_Exhausts::RestoreColor() {
  Apply(Default);
}

void PoolNode_Exhausts::Recycle(bool _isChangeParent) {
  // The colours go back before the base class recycles the node, so the next user does not inherit
  // this paint.
  RestoreColor();
  PoolNode::Recycle(_isChangeParent);
}

void PoolNode_Exhausts::Fields(engine::Fields& f) {
  PoolNode::Fields(f);
  f.List("renders", renders);
  f.List("effect", effect);
  f.Field("MatId", MatId);
}

// ---- effect --------------------------------------------------------------------------------------

void PoolNode_Effect_Particle::Play() {
  engine::ParticleSystem* p = Effect.Get();
  if (p != nullptr && !p->isPlaying()) p->Play();
}

void PoolNode_Effect_Particle::Fields(engine::Fields& f) {
  PoolNode::Fields(f);
  f.Field("Effect", Effect);
}

}  // namespace RaceGame::Res
