#include "data/data_center.h"

#include <fmt/format.h>

#include <algorithm>
#include <climits>
#include <unordered_map>

#include "data/g.h"
#include "data/prefs.h"
#include "platform/core/text.h"

namespace fuseway {

namespace {

constexpr const char* kUnreadableKey = "data_center_unreadable";

/// Keeps `text` under `key`, or under "<key>_2", "<key>_3"... when an earlier, different text
/// is kept there already: one unreadable text never replaces another.
void KeepAside(fw::Preferences& prefs, const std::string& key, const std::string& text) {
  std::string at = key;
  for (int n = 2; prefs.HasKey(at); ++n) {
    if (prefs.GetString(at) == text) return;
    at = key + "_" + std::to_string(n);
  }
  prefs.SetString(at, text);
  fw::Log::Error("data: the unreadable saved text is kept under \"" + at + "\"");
}

/// Reads what it can of a damaged {"keys": [...], "values": [...]} text: every key and every
/// whole-number value up to the first fault (the cut of a truncated text, a value of the wrong
/// kind). Amounts beyond 32 bits are clamped to the nearest 32-bit amount.
class ItemRecovery final : public fw::Json::json_sax_t {
 public:
  std::vector<std::string> keys;
  std::vector<int> values;

  bool null() override { return Element(); }
  bool boolean(bool) override { return Element(); }
  bool number_integer(int64_t v) override {
    return Value(static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX)));
  }
  bool number_unsigned(uint64_t v) override {
    return Value(static_cast<int>(std::min<uint64_t>(v, INT_MAX)));
  }
  bool number_float(double, const std::string&) override { return Element(); }
  bool string(std::string& v) override {
    if (depth_ == 2 && list_ == List::Keys && keysOk_) {
      keys.push_back(v);
      return true;
    }
    return Element();
  }
  bool binary(binary_t&) override { return Element(); }
  bool start_object(size_t) override { return Open(); }
  bool key(std::string& k) override {
    if (depth_ == 1) member_ = k;
    return true;
  }
  bool end_object() override { return Close(); }
  bool start_array(size_t) override {
    if (depth_ == 1)
      list_ = member_ == "keys" ? List::Keys : member_ == "values" ? List::Values : List::None;
    return Open();
  }
  bool end_array() override { return Close(); }
  bool parse_error(size_t, const std::string&, const fw::Json::exception&) override {
    return false;  // the cut: keep what came before it
  }

 private:
  enum class List { None, Keys, Values };
  bool Open() {
    if (depth_ >= 2) Element();  // a list or object inside a list is no key and no value
    return ++depth_ <= fw::kRecordJsonDepth;
  }
  bool Close() {
    if (--depth_ == 1) list_ = List::None;
    return true;
  }
  bool Element() {
    if (depth_ == 2 && list_ == List::Keys) keysOk_ = false;
    if (depth_ == 2 && list_ == List::Values) valuesOk_ = false;
    return true;
  }
  bool Value(int v) {
    if (depth_ == 2 && list_ == List::Values && valuesOk_) {
      values.push_back(v);
      return true;
    }
    return Element();
  }

  int depth_ = 0;
  std::string member_;
  List list_ = List::None;
  bool keysOk_ = true, valuesOk_ = true;
};

}  // namespace

int StoredInt(fw::Engine& engine, const std::string& key, int defaultValue, int lo, int hi) {
  auto& prefs = Prefs(engine);
  int64_t stored = 0;
  const bool isInt = prefs.GetInt64(key, stored);
  if (isInt && stored >= lo && stored <= hi) return static_cast<int>(stored);
  if (!isInt && !prefs.HasKey(key)) return defaultValue;
  // Kept, never overwritten: a later write of the key replaces only the clamped value.
  const std::string aside = key + "_unreadable";
  const std::string shown = isInt ? std::to_string(stored) : prefs.Describe(key);
  if (!prefs.HasKey(aside)) prefs.SetString(aside, shown);
  const int used = isInt ? static_cast<int>(std::clamp<int64_t>(stored, lo, hi)) : defaultValue;
  fw::Log::Error("data: the saved \"" + key + "\" (" + shown + ") is not one from " +
                 std::to_string(lo) + " to " + std::to_string(hi) + "; playing with " +
                 std::to_string(used) + ", the saved value is kept under \"" + aside + "\"");
  return used;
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
  std::unordered_map<std::string_view, size_t> at;  // key -> its place in `out`; views of `keys`
  at.reserve(n);
  for (size_t k = 0; k < n; ++k) {
    auto [it, fresh] = at.try_emplace(keys[k], out.size());
    if (fresh)
      out.emplace_back(keys[k], values[k]);
    else
      out[it->second].second = values[k];  // a repeated key: the later amount stands
  }
  return out;
}

fw::Result<fw::Json> DataManager::ReadJson(fw::Engine& engine, const std::string& filename) const {
  const fw::Result<std::string> text = engine.resources().LoadText(filename);
  if (!text.ok()) return text.status();  // it names the resource already
  return fw::ParseJsonText(*text, fw::kRecordJsonDepth)
      .Within(fmt::format("resource '{}'", filename));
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

namespace {
/// An amount stops at the ends of 32 bits rather than wrap: the most coins plus a win is still the
/// most coins, never a debt.
int Saturated(int64_t amount) {
  return static_cast<int>(std::clamp<int64_t>(amount, INT_MIN, INT_MAX));
}
}  // namespace

void DataCenter::AddItem(const std::string& itemKey, int amount) {
  Set(itemKey, Saturated(int64_t{GetItemAmount(itemKey)} + amount));
}

bool DataCenter::UseItem(const std::string& itemKey, int amount) {
  const int held = GetItemAmount(itemKey);
  if (held < amount) return false;
  Set(itemKey, Saturated(int64_t{held} - amount));
  return true;
}

int DataCenter::GetMoney() const {
  return GetItemAmount(G::kMoney);
}
bool DataCenter::HasEnoughMoney(int amount) const {
  return GetItemAmount(G::kMoney) >= amount;
}
void DataCenter::AddMoney(int amount) {
  AddItem(G::kMoney, amount);
}
void DataCenter::UseMoney(int amount) {
  UseItem(G::kMoney, amount);
}

void DataCenter::Stage(fw::Engine& engine) const {
  Prefs(engine).SetString(G::kDataCenter, fw::WriteRecord(TransformDictionary(items)));
}

void DataCenter::Save(fw::Engine& engine) const {
  Stage(engine);
  (void)Prefs(engine).Flush();  // a failed flush is logged by the store and retried at the next one
}

fw::Status DataCenter::Load(fw::Engine& engine) {
  // Read and parsed once: the same document is checked and read into the record.
  const DataManager& data = DataManager::GetInstance();
  fw::Result<fw::Json> read = data.ReadJson(engine, "game_data");
  if (!read.ok()) return std::move(read).status();
  fw::Json doc = std::move(read).value();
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
  if (const fw::PreferenceKind kind = prefs.KindOf(G::kDataCenter);
      kind != fw::PreferenceKind::None && kind != fw::PreferenceKind::String) {
    // A number or bytes where the text belongs: nothing to read items from, but kept, since the
    // next save writes the text in its place.
    fw::Log::Error("data: the saved items are not a text (" + prefs.Describe(G::kDataCenter) + ")");
    KeepAside(prefs, kUnreadableKey, prefs.Describe(G::kDataCenter));
    (void)prefs.Flush();
    return fw::Status::Ok();
  }
  const std::string saved = prefs.GetString(G::kDataCenter, "");
  if (saved.empty()) return fw::Status::Ok();
  TransformDictionary dict;
  const fw::Status s = fw::ReadRecord(saved, dict);
  const bool whole = s.ok() && dict.keys.size() == dict.values.size();
  std::string fault = !s.ok() ? s.message() : !whole ? "keys and values differ in length" : "";
  // Nothing is held below none: a negative amount is damage (or a hand-made debt), not money.
  for (size_t k = 0; whole && fault.empty() && k < dict.values.size(); ++k)
    if (dict.values[k] < 0)
      fault = fmt::format("\"{}\" holds {}, below 0: played as 0", dict.keys[k], dict.values[k]);
  if (fault.empty()) {
    items = dict.ToDictionary();
    return fw::Status::Ok();
  }
  // Never throw the player's money away: keep the text for a human to look at, and carry on
  // with whatever pairs can still be read from it.
  fw::Log::Error("data: the saved items could not be read in full (" + fault + ")");
  KeepAside(prefs, kUnreadableKey, saved);
  if (!whole) {
    ItemRecovery recovery;
    (void)fw::Json::sax_parse(saved, &recovery);
    dict.keys = std::move(recovery.keys);
    dict.values = std::move(recovery.values);
  }
  for (int& v : dict.values) v = std::max(v, 0);
  items = dict.ToDictionary();
  (void)prefs.Flush();
  return fw::Status::Ok();
}

}  // namespace fuseway
