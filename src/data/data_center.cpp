#include "data/data_center.h"

#include <fmt/format.h>

#include <algorithm>

#include "data/g.h"
#include "data/prefs.h"

namespace {
constexpr const char* kUnreadableKey = "data_center_unreadable";
}

void GameData::Init() {
  for (const LevelData& entry : levels) levelDict[entry.id] = entry;
  for (int n : adsConfig.retryAdSeq)
    if (n > maxRetryAdSeqId) maxRetryAdSeqId = n;
}

LevelData GameData::GetLevelData(int curLevel) const {
  if (curLevel > static_cast<int>(levels.size()) || curLevel < 1) return FakeLevelData(curLevel);
  return levels[static_cast<size_t>(curLevel - 1)];
}

LevelData GameData::FakeLevelData(int) {
  return LevelData{};
}

int GameData::RewardFor(int curLevel) const {
  if (curLevel >= 1 && curLevel <= static_cast<int>(levels.size()))
    return levels[static_cast<size_t>(curLevel - 1)].reward;
  return 50 + 10 * std::max(curLevel, 0);
}

TransformDictionary::TransformDictionary(const std::vector<std::pair<std::string, int>>& items) {
  for (const auto& [key, amount] : items) {
    keys.push_back(key);
    values.push_back(amount);
  }
}

std::vector<std::pair<std::string, int>> TransformDictionary::ToDictionary() const {
  std::vector<std::pair<std::string, int>> out;
  const size_t n = std::min(keys.size(), values.size());
  for (size_t k = 0; k < n; ++k) {
    auto it =
        std::find_if(out.begin(), out.end(), [&](const auto& e) { return e.first == keys[k]; });
    if (it != out.end())
      it->second = values[k];  // a repeated key: the later amount stands, as an assignment would
    else
      out.emplace_back(keys[k], values[k]);
  }
  return out;
}

fw::Status DataManager::ReadJson(fw::Engine& engine, const std::string& filename,
                                 fw::Json& out) const {
  const auto text = engine.resources().LoadText(filename);
  if (!text) return fw::Status::Error(fmt::format("resource '{}' cannot be read", filename));
  out = fw::Json::parse(*text, nullptr, false);
  if (out.is_discarded())
    return fw::Status::Error(fmt::format("resource '{}': malformed JSON", filename));
  return fw::Status::Ok();
}

DataManager& DataManager::GetInstance() {
  static DataManager instance;
  return instance;
}

int DataCenter::GetItemAmount(const std::string& itemKey) const {
  for (const auto& [key, amount] : items)
    if (key == itemKey) return amount;
  return 0;
}

void DataCenter::Set(const std::string& itemKey, int amount) {
  for (auto& [key, held] : items)
    if (key == itemKey) {
      held = amount;
      return;
    }
  items.emplace_back(itemKey, amount);
}

void DataCenter::AddItem(const std::string& itemKey, int amount) {
  // Amounts wrap like the 32-bit counters they are rather than overflow into undefined behaviour.
  Set(itemKey, static_cast<int>(static_cast<uint32_t>(GetItemAmount(itemKey)) +
                                static_cast<uint32_t>(amount)));
}

bool DataCenter::UseItem(const std::string& itemKey, int amount) {
  const int held = GetItemAmount(itemKey);
  if (held < amount) return false;
  Set(itemKey, static_cast<int>(static_cast<uint32_t>(held) - static_cast<uint32_t>(amount)));
  return true;
}

int DataCenter::GetMoney() const {
  return GetItemAmount(G::MONEY);
}
bool DataCenter::HasEnoughMoney(int amount) const {
  return GetItemAmount(G::MONEY) >= amount;
}
void DataCenter::AddMoney(int amount) {
  AddItem(G::MONEY, amount);
}
void DataCenter::UseMoney(int amount) {
  UseItem(G::MONEY, amount);
}

void DataCenter::Save(fw::Engine& engine) const {
  auto& prefs = Prefs(engine);
  prefs.SetString(G::DATA_CENTER, fw::WriteRecord(TransformDictionary(items)));
  (void)prefs.Flush();  // a failed flush is logged by the store and retried at the next one
}

fw::Status DataCenter::Load(fw::Engine& engine) {
  // Read and parsed once: the same document is checked and read into the record.
  const DataManager& data = DataManager::GetInstance();
  fw::Json doc;
  if (fw::Status s = data.ReadJson(engine, "game_data", doc); !s.ok()) return s;
  GameData fresh;
  if (fw::Status s = data.ReadRecord("game_data", doc, fresh); !s.ok()) return s;
  if (!doc.is_object() || !doc.contains("levels") || !doc.contains("adsConfig") ||
      !doc["adsConfig"].contains("retryAdSeq"))
    return fw::Status::Error(
        "resource 'game_data' needs \"levels\", \"adsConfig\" and \"adsConfig.retryAdSeq\"");
  gd = std::move(fresh);
  hasGameData = true;
  gd.Init();

  auto& prefs = Prefs(engine);
  const std::string saved = prefs.GetString(G::DATA_CENTER, "");
  if (saved.empty()) return fw::Status::Ok();
  TransformDictionary dict;
  const fw::Status s = fw::ReadRecord(saved, dict);
  if (!s.ok() || dict.keys.size() != dict.values.size()) {
    // Never throw the player's money away: keep the text for a human to look at, and carry on
    // with whatever pairs can still be read.
    prefs.SetString(kUnreadableKey, saved);
    (void)prefs.Flush();
    fw::Log::Error(std::string("data: the saved items could not be read in full (") +
                   (s.ok() ? "keys and values differ in length" : s.message()) +
                   "); the text is kept under \"" + kUnreadableKey + "\"");
    if (!s.ok()) return fw::Status::Ok();
  }
  items = dict.ToDictionary();
  return fw::Status::Ok();
}
