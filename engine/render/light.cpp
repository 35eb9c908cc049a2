/*
 * Keeps one list of enabled lights for the whole process, sorted by order(). OnEnable inserts a
 * light, OnDisable and the destructor take it out through Unlist, and listed_ records whether it
 * is in. main() and allEnabled() read the list.
 */
#include "engine/render/light.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/core/transform.h"
#include "engine/scene/fields.h"

namespace engine {

namespace {
std::vector<Light*>& Enabled() {
  static std::vector<Light*> lights;
  return lights;
}
}  // namespace

Light::~Light() {
  Unlist();
}

Vector3 Light::direction() const {
  return glm::normalize(transform().forward());
}

Light* Light::main() {
  const Runtime* rt = Runtime::Current();
  // The list mixes lights of all runtimes, so the owner is compared too; without a current runtime
  // nothing matches.
  for (Light* l : Enabled())
    if (&l->gameObject().runtime() == rt && l->isActiveAndEnabled()) return l;
  return nullptr;
}

const std::vector<Light*>& Light::allEnabled() {
  return Enabled();
}

void Light::OnEnable() {
  if (listed_) return;
  auto& v = Enabled();
  // A light enabled again returns to its place by order(): with 1 and 3 listed, 2 lands between
  // them.
  v.insert(std::upper_bound(v.begin(), v.end(), this,
                            [](const Light* a, const Light* b) { return a->order() < b->order(); }),
           this);
  listed_ = true;
}

void Light::OnDisable() {
  Unlist();
}

void Light::Unlist() {
  if (!listed_) return;
  auto& v = Enabled();
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
  listed_ = false;
}

void Light::Fields(engine::Fields& f) {
  f.Field("color", color);
  f.Field("intensity", intensity);
  f.Field("shadows", shadows);
  f.Field("shadowStrength", shadowStrength);
  f.Field("ambientColor", ambientColor);
}

}  // namespace engine
