#pragma once
// Registers the framework's scene components (and the methods scene callbacks may call on them).
#include "engine/core/component_registry.h"

namespace TarnFramework::Core {

/// FrameworkMain, FrameworkLauncher, NotifyMsgSenderAgent, NotifyMsgTrigger,
/// NotifyMsgTrigger_SetActive and NotifyMsgEventLine. Safe to call more than once.
void RegisterFrameworkComponents(engine::ComponentRegistry& registry);

}  // namespace TarnFramework::Core
