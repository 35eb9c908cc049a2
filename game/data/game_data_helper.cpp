/*
 * Turns the JSON text of the global numbers into typed nodes and hands them out by position.
 * ParseNodes checks the whole text and builds a separate list, throwing on the first fault; Parse
 * assigns that list to Data only once it is complete. GetValue then serves ids as plain indexes,
 * so the order of entries in the text is part of the format.
 */
#include "game/data/game_data_helper.h"

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "game/data/table_parser.h"
#include "game/framework/framework_singletons.h"

namespace RaceGame::Data {

GameDataHelper* GameDataHelper::I = nullptr;

std::vector<GameDataNode> GameDataHelper::ParseNodes(std::string_view _data) {
  const nlohmann::json doc = ParseTableJson(_data);
  if (!doc.is_array())
    throw TableError(-1, "",
                     std::string("the text is a JSON ") + doc.type_name() + ", not an array of entries");
  std::vector<GameDataNode> nodes;
  nodes.reserve(doc.size());
  // Kept only to name the faulty entry in errors; faults of the text as a whole use -1.
  int index = 0;
  for (const nlohmann::json& entry : doc) {
    if (!entry.is_object())
      throw TableError(index, "",
                       std::string("the entry is a JSON ") + entry.type_name() + ", not an object");
    // Refusing unknown members reports a misspelt name under that name, rather than as a missing
    // "Data" or "Type".
    for (const auto& [key, value] : entry.items())
      if (key != "Data" && key != "Type") throw TableError(index, key, "is not a member of a global number");
    const auto data = entry.find("Data");
    if (data == entry.end()) throw TableError(index, "Data", "is missing");
    std::string text;
    if (data->is_string())
      text = data->get<std::string>();
    else if (data->is_number())
      text = data->dump();
    else
      throw TableError(index, "Data",
                       std::string("is a JSON ") + data->type_name() + ", not text or a number");
    const auto type = entry.find("Type");
    if (type == entry.end()) throw TableError(index, "Type", "is missing");
    if (!type->is_string())
      throw TableError(index, "Type", std::string("is a JSON ") + type->type_name() + ", not text");

    GameDataNode node;
    std::string problem;
    if (!node.SetTyped(type->get<std::string>(), std::move(text), &problem)) {
      // An unknown type is the Type member's fault; anything else is the text's.
      const bool typeFault = problem.rfind("the type ", 0) == 0;
      // This relies on the wording of SetTyped's message for an unknown type; changing its first
      // words there would blame "Data" instead.
      throw TableError(index, typeFault ? "Type" : "Data", problem);
    }
    nodes.push_back(std::move(node));
    ++index;
  }
  // Extra entries are accepted; too few would leave some GameDataPkgId without a value.
  if (static_cast<int>(nodes.size()) < kGameDataPkgIdCount)
    throw TableError(-1, "",
                     "the list has " + std::to_string(nodes.size()) + " entries; the game reads " +
                         std::to_string(kGameDataPkgIdCount));
  return nodes;
}

GameDataHelper::~GameDataHelper() {
  // Cleared only when it still points here, so destroying one helper does not unhook another that
  // has taken its place.
  if (I == this) I = nullptr;
}

void GameDataHelper::Awake() {
  TarnFramework::Core::FrameworkSingletons::Bind(I, this);
  engine::GameObject& go = gameObject();
  if (go.scene() != go.runtime().PersistentScene()) go.runtime().DontDestroyOnLoad(&go);
}

void GameDataHelper::Parse(std::string_view _data) {
  Data = ParseNodes(_data);
}

const GameDataNode* GameDataHelper::GetValue(int _id) const {
  // The pointer returned below refers into Data, so a later Parse makes it invalid.
  if (_id < 0 || _id >= static_cast<int>(Data.size())) return nullptr;
  return &Data[static_cast<std::size_t>(_id)];
}

}  // namespace RaceGame::Data
