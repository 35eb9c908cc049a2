// The keyed caches: the kit and its standard groups, group look-up and creation, the value maps,
// the room kept for new entries, typed objects, and file-backed groups.
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "game/data/cache_kit.h"

#include "data_test_support.h"

namespace RaceGame::Data::test {
namespace {

using TarnFramework::Core::CacheKit;

// Adds nothing to the base fixture. The separate name only groups these tests.
class CacheTest : public DataTest {};

TEST_F(CacheTest, TheKitMakesTheCachesUnderTheRootWithTheStandardGroups) {
  ASSERT_NE(root->dataKit, nullptr);
  ASSERT_NE(CacheManager::instance, nullptr);
  EXPECT_EQ(root->dataKit->dataManager, CacheManager::instance);
  EXPECT_EQ(CacheManager::instance->gameObject().name(), "CacheManager");
  EXPECT_EQ(CacheManager::instance->transform().parent(), &root->transform());
  ASSERT_NE(CacheManager::Default(), nullptr);
  EXPECT_EQ(CacheManager::Default()->name, "Default");
  EXPECT_EQ(CacheManager::Texture()->name, "TextureCache");
  EXPECT_EQ(CacheManager::Material()->name, "MaterialCache");
  EXPECT_FALSE(CacheManager::Default()->isDump);
  // Exactly the three standard groups exist at this point, so start-up must not leave extra ones
  // behind.
  EXPECT_EQ(CacheManager::instance->cacheData.size(), 3u);
}

TEST_F(CacheTest, CreatingATakenGroupReturnsNothingAndLeavesItAlone) {
  CacheManager::Default()->SetInt("Rank", 2);
  // A taken name gives null rather than the existing group, so callers who want either must use
  // GetGroup with its create flag.
  EXPECT_EQ(CacheManager::instance->CreateGroup("Default"), nullptr);
  EXPECT_EQ(CacheManager::Default()->GetInt("Rank", 0), 2);
  EXPECT_FALSE(CacheManager::Default()->isDump);
}

TEST_F(CacheTest, GetGroupFindsOrMakesOnRequest) {
  CacheManager& caches = *CacheManager::instance;
  EXPECT_EQ(caches.GetGroup("Ready"), nullptr);
  // The second argument asks for the group to be made when absent. The third leaves it without
  // files.
  CacheGroup* made = caches.GetGroup("Ready", true, false);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->name, "Ready");
  EXPECT_EQ(caches.GetGroup("Ready"), made);
  caches.RemoveGroup("Ready");
  EXPECT_EQ(caches.GetGroup("Ready"), nullptr);
  caches.RemoveGroup("Never");  // nothing to forget
}

TEST_F(CacheTest, RemovingAStandardGroupLeavesItsHoldersAGroup) {
  CacheManager::Default()->SetString("Player_Moto", "Moto02");
  CacheManager::instance->RemoveGroup("Default");
  // Removal only takes the group out of the manager's list. The static accessor still returns a
  // usable group with its values, so code that relies on it does not meet a null pointer.
  ASSERT_NE(CacheManager::Default(), nullptr);
  EXPECT_EQ(CacheManager::Default()->GetString("Player_Moto"), "Moto02");
}

TEST_F(CacheTest, ValuesAddRemoveAndClear) {
  CacheGroup& g = *CacheManager::Default();
  // Adding to an absent key counts from zero, so 2 and then 3 give 5.
  g.AddInt("Count", 2);
  g.AddInt("Count", 3);
  EXPECT_EQ(g.GetInt("Count", 0), 5);
  g.SetBool("Shown", true);
  g.SetFloat("Volume", 0.5f);
  g.SetString("Name", "rider");
  g.SetObject("Obj", std::make_shared<int>(4));
  EXPECT_EQ(g.GetInt("Absent", -1), -1);
  EXPECT_TRUE(g.GetBool("Shown"));
  EXPECT_EQ(g.GetString("Absent", "dflt"), "dflt");

  // One call removes the key whatever kind of value it holds, with floats as the exception.
  for (const char* key : {"Count", "Shown", "Volume", "Name", "Obj"}) g.Remove(key);
  EXPECT_EQ(g.GetInt("Count", -1), -1);
  EXPECT_FALSE(g.GetBool("Shown"));
  EXPECT_EQ(g.GetString("Name", "gone"), "gone");
  EXPECT_FALSE(g.GetObject("Obj").has_value());
  EXPECT_EQ(g.GetFloat("Volume", 0.0f), 0.5f);  // floats are not removed

  g.SetInt("Rank", 1);
  g.SetObject("Obj", std::make_shared<int>(1));
  g.Clear();
  EXPECT_EQ(g.GetInt("Rank", -1), -1);
  EXPECT_EQ(g.GetObject<int>("Obj"), nullptr);
  EXPECT_EQ(g.GetFloat("Volume", 0.0f), 0.5f);

  g.SetInt("Big", 2147483600);
  // The true sum, 2147484600, is beyond the largest int, so the result stops at 2147483647 instead
  // of wrapping to a negative number.
  g.AddInt("Big", 1000);
  EXPECT_EQ(g.GetInt("Big", 0), 2147483647);
}

TEST_F(CacheTest, RoomKeptForNewEntriesIsUnseenUntilANewKeyTakesIt) {
  CacheGroup* g = CacheManager::instance->CreateGroup("Room", true);
  ASSERT_NE(g, nullptr);
  // Sets aside space for three new entries without creating any: look-ups, map sizes and dumped
  // files must not show it.
  g->ReserveRoom(3);
  EXPECT_EQ(g->RoomLeft(), 3u);
  g->ReserveRoom(2);  // tops up, never adds
  EXPECT_EQ(g->RoomLeft(), 3u);
  EXPECT_TRUE(g->intData.empty());
  EXPECT_TRUE(g->boolData.empty());
  EXPECT_TRUE(g->floatData.empty());
  EXPECT_EQ(g->GetInt("Rank", -1), -1);
  g->Dump();
  EXPECT_EQ(nlohmann::json::parse(*dataFolder->ReadText("Room/intData")), nlohmann::json::object());

  g->SetInt("Rank", 3);
  EXPECT_EQ(g->RoomLeft(), 2u);
  g->SetInt("Rank", 4);  // a key already there takes no room
  g->AddInt("Rank", 1);
  EXPECT_EQ(g->RoomLeft(), 2u);
  EXPECT_EQ(g->GetInt("Rank", 0), 5);
  // AddInt on an absent key creates an entry and so takes one place. Together with the next new
  // key that uses up the two that were left.
  g->AddInt("Laps", 2);
  g->SetInt("Best", 1);
  EXPECT_EQ(g->RoomLeft(), 0u);
  g->SetInt("More", 7);  // past the room, from the heap as ever
  // One character longer than a reserved entry can hold. Such a key must still be stored and found
  // like any other.
  const std::string longKey(CacheGroup::kRoomKeyLength + 1, 'k');
  g->SetInt(longKey, 8);
  EXPECT_EQ(g->GetInt("Laps", 0), 2);
  EXPECT_EQ(g->GetInt("More", 0), 7);
  EXPECT_EQ(g->GetInt(longKey, 0), 8);
  std::string order;
  for (const auto& [k, v] : g->intData) order += k.substr(0, 1);
  // Keys sort by character code, which puts capitals before lower case: Best, Laps, More, Rank,
  // then the long key of k's.
  EXPECT_EQ(order, "BLMRk") << "entries from the room sort like the others";

  g->ReserveRoom(1);
  g->Clear();
  EXPECT_EQ(g->RoomLeft(), 1u) << "the room outlasts Clear";
  // A key of exactly the maximum length still fits, so it takes the reserved place and the room
  // drops to 0.
  const std::string fits(CacheGroup::kRoomKeyLength, 'f');
  g->SetInt(fits, 9);
  EXPECT_EQ(g->RoomLeft(), 0u);
  EXPECT_EQ(g->GetInt(fits, 0), 9);
  g->ReserveRoom(1);
  g->SetBool("Shown", true);
  g->SetFloat("Volume", 0.25f);
  EXPECT_TRUE(g->GetBool("Shown"));
  EXPECT_EQ(g->GetFloat("Volume", 0.0f), 0.25f);
  g->Dump();
  const auto ints = nlohmann::json::parse(*dataFolder->ReadText("Room/intData"));
  // Only the key set after Clear may be written, so entries from before it must not reappear in
  // the file.
  EXPECT_EQ(ints, nlohmann::json({{fits, 9}}));
}

TEST_F(CacheTest, TypedObjectsAreNullWhenAbsentAndAnErrorWhenOfAnotherType) {
  CacheGroup& g = *CacheManager::Default();
  auto value = std::make_shared<std::string>("texture");
  g.SetObject("Texture/Moto/Moto01", value);
  EXPECT_EQ(g.GetObject<std::string>("Texture/Moto/Moto01"), value);
  EXPECT_EQ(g.GetObject<std::string>("Missing"), nullptr);
  auto fallback = std::make_shared<std::string>("fallback");
  EXPECT_EQ(g.GetObject<std::string>("Missing", fallback), fallback);
  // A wrong type is a caller's mistake and throws, while an absent key is normal and gives null or
  // the fallback.
  EXPECT_THROW((void)g.GetObject<int>("Texture/Moto/Moto01"), std::runtime_error);
}

TEST_F(CacheTest, AFileBackedGroupMakesItsFolderAndReadsBackWhatWasDumped) {
  CacheGroup* group = CacheManager::instance->CreateGroup("Saved", true);
  ASSERT_NE(group, nullptr);
  EXPECT_TRUE(std::filesystem::is_directory(dataFolder->Root() / "Saved"));
  EXPECT_EQ(group->path, dataFolder->Root().string() + "/Saved/");
  group->SetInt("Wins", 3);
  group->SetBool("Seen", true);
  group->SetString("Name", "rider");
  group->SetFloat("Best", 12.5f);
  group->Dump();

  // Dropping the group and making it again forces a read from disk, so the values below cannot
  // come from the old object in memory.
  CacheManager::instance->RemoveGroup("Saved");
  CacheGroup* again = CacheManager::instance->CreateGroup("Saved", true);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GetInt("Wins", 0), 3);
  EXPECT_TRUE(again->GetBool("Seen"));
  EXPECT_EQ(again->GetString("Name"), "rider");
  EXPECT_EQ(again->GetFloat("Best", 0.0f), 12.5f);
}

TEST_F(CacheTest, CorruptOrMissingFilesGiveEmptyMaps) {
  ASSERT_TRUE(dataFolder->CreateFolder("Broken"));
  // Three kinds of damage: text that is not JSON, valid JSON that is not an object, and an object
  // with one value of the wrong type. The last loses only the bad entry and keeps the good one.
  ASSERT_TRUE(dataFolder->WriteText("Broken/intData", "{not json"));
  ASSERT_TRUE(dataFolder->WriteText("Broken/boolData", "[true]"));
  ASSERT_TRUE(dataFolder->WriteText("Broken/stringData", R"({"ok":"yes","bad":5})"));
  // Drops earlier lines so that the final check counts only what loading this group writes.
  log.Clear();
  CacheGroup* group = CacheManager::instance->CreateGroup("Broken", true);
  ASSERT_NE(group, nullptr);
  EXPECT_TRUE(group->intData.empty());
  EXPECT_TRUE(group->boolData.empty());
  EXPECT_TRUE(group->floatData.empty());  // no file at all
  EXPECT_EQ(group->stringData.size(), 1u);
  EXPECT_EQ(group->GetString("ok"), "yes");
  EXPECT_EQ(log.Lines().size(), 0u);  // no message for a damaged cache
}

TEST_F(CacheTest, WithoutADataFolderAFileBackedGroupStaysInMemory) {
  // The group is unbound from the folder, while the fixture's dataFolder still exists and is used
  // at the end to show that nothing was created on disk.
  CacheGroup::BindDataFolder(nullptr);
  CacheGroup* group = CacheManager::instance->CreateGroup("Loose", true);
  ASSERT_NE(group, nullptr);
  group->SetInt("A", 1);
  // With no folder bound, Dump must return without failing and leave the values in memory
  // unchanged.
  group->Dump();
  EXPECT_EQ(group->GetInt("A", 0), 1);
  EXPECT_FALSE(std::filesystem::exists(dataFolder->Root() / "Loose"));
}

}  // namespace
}  // namespace RaceGame::Data::test
