/*
 * Fixes the time of the first launch in the store and measures elapsed days from it. Init has to
 * run before GetDayNumber, which is why CreateInstance calls it right after installing the
 * instance.
 */
#include "game/data/date_helper.h"

#include <chrono>
#include <memory>

#include "game/data/store_tools.h"
#include "game/framework/framework_singletons.h"

namespace RaceGame::Data {

DateHelper* DateHelper::I = nullptr;
std::function<std::int64_t()> DateHelper::utcNow = &DateHelper::SystemUtcNow;

std::int64_t DateHelper::SystemUtcNow() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::seconds>(now).count();
}

DateHelper* DateHelper::CreateInstance() {
  if (I != nullptr) return I;
  DateHelper* helper = TarnFramework::Core::FrameworkSingletons::Install(I, std::make_unique<DateHelper>());
  helper->Init();
  return helper;
}

void DateHelper::Init() {
  first_login_time = StoreTools::GetInt("First_Login", 0);
  if (first_login_time == 0) {
    // An empty hook falls back to the system clock, since calling an empty std::function throws.
    first_login_time = static_cast<int>(utcNow ? utcNow() : SystemUtcNow());
    StoreTools::SetInt("First_Login", first_login_time);
  }
}

int DateHelper::GetDayNumber() const {
  const std::int64_t now = utcNow ? utcNow() : SystemUtcNow();
  // Days are spans of 86400 seconds, not calendar days: 86399 seconds give 0, 90000 give 1.
  return static_cast<int>((now - first_login_time) / 86400);
}

}  // namespace RaceGame::Data
