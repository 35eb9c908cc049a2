#pragma once
// BuffFactory: the race's pooled buffs. The race manager makes one per race and hands a nitro
// from it to the player's control each time the player fires nitro; buffs go back to the pool when
// they end. The factory owns the buff objects: it must outlive every control holding one of them.
#include <memory>
#include <vector>

#include "game/race/moto/buff_base.h"
#include "game/resources/simple_pool.h"

namespace RaceGame::Moto {

class BuffFactory {
 public:
  /// Nitro objects made by Init: one runs on the player, one more is taken for an extension.
  static constexpr int kNitrogenCount = 3;

  /// Makes the empty pool.
  BuffFactory() = default;
  BuffFactory(const BuffFactory&) = delete;
  BuffFactory& operator=(const BuffFactory&) = delete;

  /// Holds the nitro objects.
  TarnFramework::Core::SimplePool<BuffBase*> nitogenBuffers;

  /// Puts three new nitro objects, each returning to this pool, into the pool.
  void Init();
  /// A buff from the pool as a T; nullptr when the pool has none (or none of that kind).
  template <class T>
  T* GetBuff() {
    if (nitogenBuffers.Left() == 0) return nullptr;
    BuffBase* buff = nitogenBuffers.Get();
    T* typed = dynamic_cast<T*>(buff);
    if (typed == nullptr) nitogenBuffers.Recycle(buff);
    return typed;
  }

 private:
  std::vector<std::unique_ptr<BuffBase>> buffs_;
};

}  // namespace RaceGame::Moto
