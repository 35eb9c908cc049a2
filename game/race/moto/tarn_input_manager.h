#pragma once
// TarnInputManager: a small gate over the mouse and key queries two screens use (the hand-tips
// overlay closes on a press, the start screen on Space or Return). While inactive the mouse reads
// as untouched; a finger already down when the gate opens again is reported once, so the press
// that opened it is not lost, and one still down when it closes is not seen as a new press.
namespace RaceGame::Moto {

/// Where the keyboard answers come from: the windowed game binds its key state here. Without one
/// bound no key is ever down (touch devices and headless runs).
class ITarnKeySource {
 public:
  virtual ~ITarnKeySource() = default;
  virtual bool GetKeyDown(int key) const = 0;
  virtual bool GetKey(int key) const = 0;
  virtual bool GetKeyUp(int key) const = 0;
};

class TarnInputManager {
 public:
  /// The instance; made (active) by Init.
  static TarnInputManager* I;
  /// The key state the key queries pass through to (not owned), or nullptr.
  static ITarnKeySource* keySource;

  bool isActive = true;
  int isOpenDown = 0;  ///< 2: report the held button once as a press; 1: closed while held
  int isOpenHold = 0;  ///< 2: the next hold query clears the mark

  /// Returns the instance, making it on first use. Lives until ReleaseInstance.
  static TarnInputManager* Init();
  /// Drops the instance (a fresh run starts without one).
  static void ReleaseInstance();

  /// The engine's pointer position (pixels, x and y).
  static float mousePositionX();
  static float mousePositionY();
  bool GetMouseButtonDown(int id);
  bool GetMouseButton(int id);
  bool GetMouseButtonUp(int id);
  bool GetKeyDown(int key) const;
  bool GetKey(int key) const;
  bool GetKeyUp(int key) const;
  void Active();
  void DeActive();
};

}  // namespace RaceGame::Moto
