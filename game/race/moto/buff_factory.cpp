/*
 * Stocks the nitro pool: buffs_ owns the objects, while the pool hands out raw pointers to them.
 */
#include "game/race/moto/buff_factory.h"

#include "game/race/moto/buff_nitrogen.h"

namespace RaceGame::Moto {

void BuffFactory::Init() {
  buffs_.reserve(buffs_.size() + kNitrogenCount);
  nitogenBuffers.freeObject.reserve(static_cast<std::size_t>(nitogenBuffers.Left() + kNitrogenCount));
  for (int i = 0; i < kNitrogenCount; ++i) {
    buffs_.push_back(std::make_unique<Buff_Nitrogen>());
    BuffBase* buff = buffs_.back().get();
    // Set before pooling, since BuffBase::Recycle finds its way back through poolRef.
    buff->poolRef = &nitogenBuffers;
    nitogenBuffers.Recycle(buff);
  }
}

}  // namespace RaceGame::Moto
