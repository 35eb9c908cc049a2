#pragma once
// The rows of the four configuration tables. Each table is a JSON array of objects, one object per
// row, whose members are the fields below by exactly these names; a row's id is its 0-based place in
// the array. A member a row leaves out keeps the value shown; a member the row type lacks is refused
// (it is almost always a misspelt name).
#include <array>
#include <string>
#include <vector>

namespace RaceGame::Data {

/// Empty base of the row types.
struct BaseDataNode {};

/// A level (resource "Data/Level").
struct LevelDataNode : BaseDataNode {
  static constexpr const char* kTypeName = "LevelDataNode";
  /// Name of the level's scene.
  std::string Scene;
  /// 1 = boss level; any other value = ordinary level.
  int IsBoss = 0;
  /// Rider ids; a boss level's first entry is the boss rider.
  std::vector<int> RoleId;
  /// Motorbike ids the rivals' motorbikes are drawn from; a boss level's first is the boss's.
  std::vector<int> MotoId;
  /// Remote-configuration variant the level belongs to; 0 = every variant.
  int ABTest = 0;

  template <class V>
  void Members(V& v) {
    v.Member("Scene", Scene);
    v.Member("IsBoss", IsBoss);
    v.Member("RoleId", RoleId);
    v.Member("MotoId", MotoId);
    v.Member("ABTest", ABTest);
  }
};

/// A motorbike (resource "Data/Moto"). Pairs hold the value at upgrade level 0 and at the top level.
struct MotoDataNode : BaseDataNode {
  static constexpr const char* kTypeName = "MotoDataNode";
  /// Model key: race model "Level/Moto/" + Name, a rival's rider "Level/Driver/Npc02_" + Name.
  std::string Name;
  /// Display model shown on screens.
  std::string UIRes;
  /// Pooled race model bound to the player's motorbike.
  std::string Res;
  /// Nitro effect used while the motorbike has no star.
  std::string Effect;
  /// Icon texture.
  std::string Icon;
  /// Top speed in display units.
  std::array<float, 2> MaxSpeed{};
  /// Displayed acceleration (repair-shop bars).
  std::array<float, 2> Acceleration{};
  /// Displayed handling (repair-shop bars).
  std::array<float, 2> Drive{};
  /// Upgrade price.
  std::array<int, 2> Money{};
  /// Price in the new-motorbike offer.
  int BuyMoney = 0;

  template <class V>
  void Members(V& v) {
    v.Member("Name", Name);
    v.Member("UIRes", UIRes);
    v.Member("Res", Res);
    v.Member("Effect", Effect);
    v.Member("Icon", Icon);
    v.Member("MaxSpeed", MaxSpeed);
    v.Member("Acceleration", Acceleration);
    v.Member("Drive", Drive);
    v.Member("Money", Money);
    v.Member("BuyMoney", BuyMoney);
  }
};

/// A paint (resource "Data/Paint").
struct PaintDataNode : BaseDataNode {
  static constexpr const char* kTypeName = "PaintDataNode";
  std::string Name;
  /// The paint's material.
  std::string Material;
  /// Icon texture.
  std::string Icon;

  template <class V>
  void Members(V& v) {
    v.Member("Name", Name);
    v.Member("Material", Material);
    v.Member("Icon", Icon);
  }
};

/// A rider (resource "Data/Role").
struct RoleDataNode : BaseDataNode {
  static constexpr const char* kTypeName = "RoleDataNode";
  /// Name shown on the boss ladder.
  std::string Name;
  /// Rider model.
  std::string Res;
  /// Portrait texture; may be empty.
  std::string Icon;

  template <class V>
  void Members(V& v) {
    v.Member("Name", Name);
    v.Member("Res", Res);
    v.Member("Icon", Icon);
  }
};

}  // namespace RaceGame::Data
