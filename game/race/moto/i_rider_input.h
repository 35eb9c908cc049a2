#pragma once
// IRiderInput: what the rider's pose asks of a drive model each physics step. The drive model
// (MotoDriveControl) implements it; the rider controller reads only these two answers.

namespace RaceGame::Moto {

class IRiderInput {
 public:
  virtual ~IRiderInput() = default;
  /// Speed in display units (the drive model's CurrentSpeed).
  virtual float GetSpeed() const = 0;
  /// True once the motorbike has been airborne (no wheel grounded) for at least 0.1 s.
  virtual bool IsFloor() const = 0;
};

}  // namespace RaceGame::Moto
