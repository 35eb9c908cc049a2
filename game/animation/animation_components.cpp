/*
 * Registers both lerp components under their bare class names, without the namespace, which is how
 * stored data must spell them.
 */
#include "game/animation/animation_components.h"

#include "engine/core/component_registry.h"
#include "game/animation/tarn_lerp_base.h"
#include "game/animation/tarn_lerp_transform.h"

namespace Tarn::Lerp {

void RegisterLerpComponents(engine::ComponentRegistry& registry) {
  registry.Register<TarnLerpBase>("TarnLerpBase");
  registry.Register<TarnLerpTransform>("TarnLerpTransform");
}

}  // namespace Tarn::Lerp
