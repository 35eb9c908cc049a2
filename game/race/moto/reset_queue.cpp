#include "game/race/moto/reset_queue.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"

namespace RaceGame::Moto {

void ResetQueue::Awake() {
  if (MaxCount < 1) {
    const engine::Scene* scene = gameObject().scene();
    const std::string file =
        scene != nullptr && !scene->path().empty() ? scene->path() + ": " : std::string();
    engine::Log::Error(file + "object '" + gameObject().name() + "', ResetQueue, field 'MaxCount': " +
                       std::to_string(MaxCount) + " spots cannot hold a re-entry; using 1");
    MaxCount = 1;
  }
  entries_.clear();
  pool.Clear();
  queue.clear();
  const auto count = static_cast<std::size_t>(MaxCount);
  entries_.reserve(count);
  queue.reserve(count);
  pool.freeObject.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    entries_.push_back(std::make_unique<ResetQueueData>());
    pool.Recycle(entries_.back().get());
  }
}

ResetQueueData* ResetQueue::AddTarget(float _distance, float _hor, const engine::Vector3& pos,
                                      engine::Transform* target) {
  // Every spot occupied (more motorbikes down at once than entries): the oldest spot is the one
  // most likely to have been left already, so it is the one given up.
  if (pool.Left() == 0 && !queue.empty()) Recycle(queue.front());
  if (pool.Left() == 0) return nullptr;
  ResetQueueData* data = pool.Get();
  data->distance = _distance;
  data->hor = _hor;
  data->position = pos;
  data->target = target;
  queue.push_back(data);
  return data;
}

ResetQueueData* ResetQueue::GetNearTarget(const engine::Vector3& _pos) const {
  for (ResetQueueData* data : queue)
    if (glm::distance(data->position, _pos) < kNearDistance) return data;
  return nullptr;
}

ResetQueueData* ResetQueue::GetTargetAt(float _distance, float _hor) const {
  for (ResetQueueData* data : queue)
    if (std::abs(data->distance - _distance) < kNearDistance && std::abs(data->hor - _hor) < kNearDistance)
      return data;
  return nullptr;
}

void ResetQueue::Recycle(ResetQueueData* data) {
  const auto it = std::find(queue.begin(), queue.end(), data);
  // Returning an entry twice would let two spots share it.
  if (it == queue.end()) return;
  data->target.Reset();
  queue.erase(it);
  pool.Recycle(data);
}

void ResetQueue::Logic() {
  for (std::size_t i = queue.size(); i-- > 0;) {
    ResetQueueData* data = queue[i];
    const engine::Transform* target = data->target.Get();
    // A motorbike that is gone no longer holds its spot.
    if (target == nullptr || glm::distance(target->position(), data->position) > kLeaveDistance)
      Recycle(data);
  }
}

void ResetQueue::Fields(engine::Fields& f) {
  f.Field("MaxCount", MaxCount);
}

}  // namespace RaceGame::Moto
