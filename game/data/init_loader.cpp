#include "game/data/init_loader.h"

#include <utility>

namespace RaceGame::Data {

void InitLoader::End() {
  // Cleared before the call: the callback may start the next step, which may end at once.
  std::function<void()> done = std::move(callback);
  callback = nullptr;
  if (done) done();
}

InitLoader* InitLoader::Init(engine::Component* _context, std::function<void()> _callback) {
  context = _context;
  callback = std::move(_callback);
  return this;
}

}  // namespace RaceGame::Data
