/*
 * Answers mouse queries through one shared instance that can be opened and closed. Active() and
 * DeActive() set a mark for presses and one for holds, and the mouse queries use those marks up
 * before they look at isActive. Key queries skip the gate and depend on keySource alone.
 */
#include "game/race/moto/tarn_input_manager.h"

#include "engine/input/input.h"

namespace RaceGame::Moto {

TarnInputManager* TarnInputManager::I = nullptr;
ITarnKeySource* TarnInputManager::keySource = nullptr;

TarnInputManager* TarnInputManager::Init() {
  if (I == nullptr) I = new TarnInputManager();
  return I;
}

void TarnInputManager::ReleaseInstance() {
  delete I;
  I = nullptr;
}

float TarnInputManager::mousePositionX() {
  return engine::Input::mousePosition().x;
}
float TarnInputManager::mousePositionY() {
  return engine::Input::mousePosition().y;
}

bool TarnInputManager::GetMouseButtonDown(int id) {
  // The mark is spent by the first query, whichever button id it asks for, and the answer is
  // whether that button is held now.
  if (isOpenDown == 2) {
    isOpenDown = 0;
    return engine::Input::GetMouseButton(id);
  }
  if (!isActive) return false;
  return engine::Input::GetMouseButtonDown(id);
}

bool TarnInputManager::GetMouseButton(int id) {
  if (isOpenHold == 2) {
    isOpenHold = 0;
    return engine::Input::GetMouseButton(id);
  }
  if (!isActive) return false;
  return engine::Input::GetMouseButton(id);
}

bool TarnInputManager::GetMouseButtonUp(int id) {
  // Asking for a release drops both pending marks, even when no release is reported.
  if (isOpenDown == 2) isOpenDown = 0;
  if (isOpenHold == 2) isOpenHold = 0;
  if (!isActive) return false;
  return engine::Input::GetMouseButtonUp(id);
}

bool TarnInputManager::GetKeyDown(int key) const {
  return keySource != nullptr && keySource->GetKeyDown(key);
}
bool TarnInputManager::GetKey(int key) const {
  return keySource != nullptr && keySource->GetKey(key);
}
bool TarnInputManager::GetKeyUp(int key) const {
  return keySource != nullptr && keySource->GetKeyUp(key);
}

void TarnInputManager::Active() {
  isActive = true;
  isOpenDown = (engine::Input::GetMouseButton(0) || engine::Input::GetMouseButtonDown(0)) ? 2 : 0;
  isOpenHold = engine::Input::GetMouseButton(0) ? 2 : 0;
}

void TarnInputManager::DeActive() {
  isActive = false;
  // Overwrites a pending 2, which would otherwise let one query past the closed gate.
  isOpenDown = 1;
  isOpenHold = 1;
}

}  // namespace RaceGame::Moto
