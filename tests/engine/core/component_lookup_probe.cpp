// A second translation unit for component_lookup_test.cpp: its own local type, named as the
// test's, so the look-ups can be shown to keep the two apart.
#include "engine/core/game_object.h"

namespace {

struct Probe final : engine::Component {
  int from = 2;
};

}  // namespace

namespace component_lookup {

engine::Component* AttachOtherProbe(engine::GameObject& go) {
  return go.AddComponent<Probe>();
}

engine::Component* FindOtherProbe(const engine::GameObject& go) {
  return go.GetComponent<Probe>();
}

}  // namespace component_lookup
