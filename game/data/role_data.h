#pragma once
// RoleData: the rider table; plain rows.
#include "game/data/base_data.h"
#include "game/data/table_rows.h"

namespace RaceGame::Data {

template <class T = RoleDataNode>
class RoleData : public BaseData<T> {};

}  // namespace RaceGame::Data
