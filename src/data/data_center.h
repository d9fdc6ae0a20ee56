// The item store (money and other countable possessions), saved as JSON under one preference key,
// and the level table and ads configuration read from the "game_data" resource.
#pragma once

#include <fmt/format.h>

#include <climits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/core.h"
#include "platform/core/record.h"

namespace fuseway {

class LevelData {
  FW_RECORD(LevelData)
 public:
  int id = 0;
  int showAd = 0;
  /// Coins a win of this level pays.
  int reward = 0;
  static void Reflect(fw::TypeBuilder<LevelData>& t) {
    t.Field("id", &LevelData::id)
        .Field("showAd", &LevelData::showAd)
        .Field("reward", &LevelData::reward)
        .Within(0, INT_MAX, "a reward of 0 coins or more");
  }
};

class AdsConfig {
  FW_RECORD(AdsConfig)
 public:
  int masterSwitch = 0;
  std::vector<int> retryAdSeq;
  int retryAdPeriod = 0;
  int noNextLevelAdsDays = 0;
  int nextLevelSafeDuration = 0;
  static void Reflect(fw::TypeBuilder<AdsConfig>& t) {
    t.Field("masterSwitch", &AdsConfig::masterSwitch)
        .Field("retryAdSeq", &AdsConfig::retryAdSeq)
        .Field("retryAdPeriod", &AdsConfig::retryAdPeriod)
        .Field("noNextLevelAdsDays", &AdsConfig::noNextLevelAdsDays)
        .Field("nextLevelSafeDuration", &AdsConfig::nextLevelSafeDuration);
  }
};

class GameData {
  FW_RECORD(GameData)
 public:
  std::vector<LevelData> levels;
  AdsConfig adsConfig;
  std::map<int, LevelData> levelDict;  // not in the JSON: built by Init
  int maxRetryAdSeqId = 0;

  static void Reflect(fw::TypeBuilder<GameData>& t) {
    t.Field("levels", &GameData::levels)
        .Field("adsConfig", &GameData::adsConfig)
        .Field("maxRetryAdSeqId", &GameData::maxRetryAdSeqId);
  }
  void Init();
  /// The record of a level (1-based, by position); a blank record past the end of the table.
  LevelData GetLevelData(int curLevel) const;
  static LevelData FakeLevelData(int curLevel);
  /// What a win of the level pays: the table's reward, and past its end 50 + 10 x level.
  int RewardFor(int curLevel) const;
};

/// The savable form of the item map: keys and amounts side by side, in the order added.
class TransformDictionary {
  FW_RECORD(TransformDictionary)
 public:
  std::vector<std::string> keys;
  std::vector<int> values;

  TransformDictionary() = default;
  explicit TransformDictionary(const std::vector<std::pair<std::string, int>>& items);
  static void Reflect(fw::TypeBuilder<TransformDictionary>& t) {
    t.Field("keys", &TransformDictionary::keys).Field("values", &TransformDictionary::values);
  }
  std::vector<std::pair<std::string, int>> ToDictionary() const;
};

/// Reads JSON resources into records.
class DataManager {
 public:
  static DataManager& GetInstance();
  /// The record filled from the text resource `filename`; an error names the resource and field.
  template <class T>
  fw::Status ReadObject(fw::Engine& engine, const std::string& filename, T& out) const;
  /// The text resource `filename` parsed as JSON; an error when it is missing or malformed.
  fw::Result<fw::Json> ReadJson(fw::Engine& engine, const std::string& filename) const;
  /// The record filled from an already parsed resource.
  template <class T>
  fw::Status ReadRecord(const std::string& filename, const fw::Json& doc, T& out) const;
};

class DataCenter {
 public:
  GameData gd;
  bool hasGameData = false;
  /// Item key to amount, in the order the keys were first added.
  std::vector<std::pair<std::string, int>> items;

  int GetItemAmount(const std::string& itemKey) const;
  bool HasEnoughItems(const std::string& itemKey, int targetAmount) const {
    return GetItemAmount(itemKey) >= targetAmount;
  }
  void AddItem(const std::string& itemKey, int amount);
  bool UseItem(const std::string& itemKey, int amount);
  int GetMoney() const;
  bool HasEnoughMoney(int amount) const;
  void AddMoney(int amount);
  void UseMoney(int amount);

  /// Writes the items to the preference store and flushes it.
  void Save(fw::Engine& engine) const;
  /// Writes the items to the preference store for its next flush (a save together with more).
  void Stage(fw::Engine& engine) const;
  /// Reads the level table (an error when "game_data" is missing or broken) and the saved items.
  /// A saved text that cannot be read (or a saved value that is no text), or one that holds an
  /// amount below 0, is kept under "data_center_unreadable" and logged; the items that can be
  /// recovered from it are kept (an amount below 0 as 0), so no money is lost to a damaged save.
  fw::Status Load(fw::Engine& engine);

 private:
  void Set(const std::string& itemKey, int amount);
};

template <class T>
fw::Status DataManager::ReadObject(fw::Engine& engine, const std::string& filename, T& out) const {
  const fw::Result<fw::Json> doc = ReadJson(engine, filename);
  if (!doc.ok()) return doc.status();
  return ReadRecord(filename, *doc, out);
}

template <class T>
fw::Status DataManager::ReadRecord(const std::string& filename, const fw::Json& doc, T& out) const {
  if (fw::Status s = fw::ReadRecordJson(doc, out); !s.ok())
    return fw::Status::Error(fmt::format("resource '{}': {}", filename, s.message()));
  return fw::Status::Ok();
}

}  // namespace fuseway
