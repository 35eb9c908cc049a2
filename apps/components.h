#pragma once
// Every scene component type the program can meet in a scene file.
namespace ridgeline_app {
/// Registers the engine's, the game's and the app's component types (safe to call again).
void RegisterAllComponents();
}  // namespace ridgeline_app
