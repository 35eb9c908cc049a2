#pragma once
// DateHelper: remembers when the game was first launched ("First_Login", UTC seconds since
// 1970-01-01) and counts whole days since then for the day-based reports.
#include <cstdint>
#include <functional>

namespace RaceGame::Data {

class DateHelper {
 public:
  /// The single instance; made by CreateInstance, dropped with the framework root.
  static DateHelper* I;
  /// Where "now" comes from: UTC seconds since 1970-01-01. The system clock unless a test sets it.
  static std::function<std::int64_t()> utcNow;
  /// The system clock's UTC seconds since 1970-01-01.
  static std::int64_t SystemUtcNow();

  /// UTC seconds since 1970-01-01 of the first launch.
  int first_login_time = 0;

  /// Makes `I` once and calls its Init.
  static DateHelper* CreateInstance();
  /// Reads "First_Login"; on the first launch stores the present time.
  void Init();
  /// Whole days since the first launch: 0 on the day of the first launch.
  int GetDayNumber() const;
};

}  // namespace RaceGame::Data
