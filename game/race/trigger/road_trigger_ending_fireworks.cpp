/*
 * Plays the finish fireworks as a timed sequence and does the set-up that the sequence relies on.
 * An entry, or a direct call of PlayParticles, starts the Show routine, which hands burst numbers
 * to PlayBurst. Bursts run front to back only because Reset leaves the list sorted by local z;
 * nothing sorts it at play time.
 */
#include "game/race/trigger/road_trigger_ending_fireworks.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/render/particle_system.h"
#include "engine/scene/fields.h"

namespace RaceGame::Trigger {

void RoadTrigger_EndingFireworks::_OnTriggerEnterCall(engine::Collider&) {
  PlayParticles();
}

void RoadTrigger_EndingFireworks::PlayParticles() {
  StartRoutine(Show());
}

void RoadTrigger_EndingFireworks::PlayBurst(int burst) {
  // Burst 1 covers indices 2 and 3; a list of five systems ends burst 2 after index 4.
  for (int i = burst * kPerBurst; i < (burst + 1) * kPerBurst; ++i) {
    if (i >= static_cast<int>(particleSystems.size())) return;
    if (engine::ParticleSystem* p = particleSystems[static_cast<std::size_t>(i)].Get()) p->Play();
  }
}

engine::Routine RoadTrigger_EndingFireworks::Show() {
  for (int burst = 0; burst < kBursts; ++burst) {
    // No wait comes before the first burst, so with a delay of 500 the bursts start at 0, 500 and
    // 1000 ms.
    if (burst > 0) co_await engine::WaitMs(static_cast<double>(delayToShow));
    PlayBurst(burst);
  }
}

void RoadTrigger_EndingFireworks::Reset() {
  isOnce = true;
  particleSystems.clear();
  for (engine::Transform* child : transform().children()) {
    if (auto* p = child->gameObject().GetComponent<engine::ParticleSystem>()) {
      p->playOnAwake = false;
      particleSystems.emplace_back(p);
    }
  }
  // The sort is stable, so systems at equal z keep their child order.
  std::stable_sort(
      particleSystems.begin(), particleSystems.end(),
      [](const engine::Ref<engine::ParticleSystem>& a, const engine::Ref<engine::ParticleSystem>& b) {
        return a->transform().localPosition().z < b->transform().localPosition().z;
      });
  auto* box = GetComponent<engine::BoxCollider>();
  if (box == nullptr) box = gameObject().AddComponent<engine::BoxCollider>();
  box->SetIsTrigger(true);
  box->SetSize(engine::Vector3(kBoxWidth, kBoxHeight, kBoxDepth));
  collider = box;
}

void RoadTrigger_EndingFireworks::Fields(engine::Fields& f) {
  RoadTrigger::Fields(f);
  f.List("particleSystems", particleSystems);
  f.Field("delayToShow", delayToShow);
}

}  // namespace RaceGame::Trigger
