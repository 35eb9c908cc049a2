#pragma once
// DocDefine: names of the configuration data the table loader keeps.
#include <string_view>

namespace RaceGame::Data {

struct DocDefine {
  static constexpr std::string_view GlobalData = "GlobalData";
  static constexpr std::string_view Level = "Level";
  static constexpr std::string_view Moto = "Moto";
  static constexpr std::string_view Role = "Role";
  static constexpr std::string_view MotoPaint = "MotoPaint";
  static constexpr std::string_view BossProgress = "BossProgress";
};

}  // namespace RaceGame::Data
