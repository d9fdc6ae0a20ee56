// The item store, the level table and the shared helpers.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <functional>

#include "data/g.h"
#include "data/prefs.h"
#include "support/test_world.h"

namespace fuseway {

namespace {

using fw::test::LogCapture;
using fw::test::TestWorld;

// Two entries share id 7 but differ in showAd, so a lookup by position and one by id give answers
// that can be told apart. The largest number of retryAdSeq stands in the middle, so a maximum
// taken from either end would be wrong. The "unknown" member must not make a load fail.
constexpr const char* kGameData =
    R"({"levels": [{"id": 7, "showAd": 1}, {"id": 8, "showAd": 0}, {"id": 7, "showAd": 2}],
  "adsConfig": {"masterSwitch": 1, "retryAdSeq": [3, 7, 2], "retryAdPeriod": 5}, "unknown": true})";

// Each test gets a fresh world from the `w` member. Tests read the preferences through prefs(),
// which reaches the same engine the item store saves to and loads from.
class Store : public testing::Test {
 protected:
  void SetUp() override {
    // The preferences live in memory, so every test begins without saved keys.
    fw::InstallStorage(w.engine(), fw::Preferences::InMemory(&w.engine()));
    w.AddResource("game_data", kGameData);
    // G::dc is shared by the whole process; without this reset, items added by one test would
    // still be there in the next.
    G::dc = DataCenter{};
  }
  fw::Preferences& prefs() { return Prefs(w.engine()); }
  TestWorld w;
};

TEST_F(Store, SavesExactlyTheKeysAndValuesText) {
  DataCenter& dc = G::dc;
  EXPECT_EQ(dc.GetMoney(), 0);
  EXPECT_FALSE(prefs().HasKey(G::kDataCenter)) << "absent until the first save";
  dc.AddMoney(250);
  dc.Save(w.engine());
  // The two arrays run in parallel: the amount of keys[i] is values[i]. The comparison is on exact
  // text, so a change of member order or spacing fails too.
  EXPECT_EQ(prefs().GetString(G::kDataCenter), R"({"keys":["Money"],"values":[250]})");
  dc.AddItem("Gem", 3);
  dc.Save(w.engine());
  EXPECT_EQ(prefs().GetString(G::kDataCenter), R"({"keys":["Money","Gem"],"values":[250,3]})");

  // A second store is loaded, because `dc` already holds these amounts and would pass without
  // reading anything.
  DataCenter fresh;
  ASSERT_TRUE(fresh.Load(w.engine()).ok());
  EXPECT_EQ(fresh.GetMoney(), 250);
  EXPECT_EQ(fresh.GetItemAmount("Gem"), 3);
}

TEST_F(Store, ItemRules) {
  DataCenter dc;
  dc.AddItem("Money", 5);
  // Taking 10 from 5 is refused outright: the amount stays at 5 rather than dropping to 0.
  EXPECT_FALSE(dc.UseItem("Money", 10));
  EXPECT_EQ(dc.GetMoney(), 5);
  dc.AddMoney(5);
  EXPECT_TRUE(dc.UseItem("Money", 10));
  EXPECT_EQ(dc.GetMoney(), 0);
  EXPECT_TRUE(dc.HasEnoughMoney(0));
  EXPECT_FALSE(dc.HasEnoughItems("Absent", 1));
  // Adding to a key that is not held creates it, and a negative amount is accepted, so items in
  // play can go below zero although a loaded save cannot bring that back.
  dc.AddItem("Absent", -4);
  EXPECT_EQ(dc.GetItemAmount("Absent"), -4);
  ASSERT_EQ(dc.items.size(), 2u);
  EXPECT_EQ(dc.items[0].first, "Money") << "the key stays at zero";
  // Amounts stop at the ends of 32 bits rather than wrap: the most coins plus more is the most.
  dc.AddMoney(INT_MAX);
  dc.AddMoney(2);
  EXPECT_EQ(dc.GetMoney(), INT_MAX);
  // Using a negative amount is a gain of 5, which stops at INT_MAX like any other addition.
  EXPECT_TRUE(dc.UseItem("Money", -5));
  EXPECT_EQ(dc.GetMoney(), INT_MAX);
  dc.AddItem("Absent", INT_MIN);
  EXPECT_EQ(dc.GetItemAmount("Absent"), INT_MIN);
}

TEST_F(Store, LevelTable) {
  DataCenter dc;
  ASSERT_TRUE(dc.Load(w.engine()).ok());
  EXPECT_EQ(dc.gd.levels.size(), 3u);
  // Positions count from 1: 3 is the last of the three entries, the second one with id 7.
  EXPECT_EQ(dc.gd.GetLevelData(3).showAd, 2) << "by position";
  EXPECT_EQ(dc.gd.GetLevelData(4).id, 0) << "a blank record past the end";
  EXPECT_EQ(dc.gd.levelDict.at(7).showAd, 2)
      << "a later entry with the same id replaces an earlier one";
  EXPECT_EQ(dc.gd.maxRetryAdSeqId, 7);
  EXPECT_EQ(dc.gd.adsConfig.retryAdPeriod, 5);
  EXPECT_EQ(dc.gd.adsConfig.noNextLevelAdsDays, 0) << "missing members keep their defaults";
}

TEST_F(Store, ADamagedSaveIsKeptAsideAndWhatCanBeReadIsRecovered) {
  LogCapture log;
  // One saved text, the amounts it must load as, and whether the text must also be kept unchanged
  // under the "unreadable" key.
  struct Case {
    std::string saved;
    int money, gems;
    bool keptAside;
  };
  // Recovery reads pairs from the front and keeps what came before the damage. In the last case
  // Gem gets 2, the pair 3 and "x" is unusable, and the Money after it is not recovered. A number
  // too large for 32 bits becomes INT_MAX, while a repeated key is no damage: the later 9 replaces
  // 1.
  const Case cases[] = {
      {R"({"keys":["Money","Gem"],"values":[40]})", 40, 0, true},
      {"{not json", 0, 0, true},
      {R"({"keys":["Money","Money"],"values":[1,9]})", 9, 0, false},
      {R"({"keys":["Money"],"values":[777)", 777, 0, true},
      {R"({"keys":["Money","Gem"],"values":[4294967296,-5000000000]})", INT_MAX, 0, true},
      // Nothing is held below none: kept aside, played as 0.
      {R"({"keys":["Money","Gem"],"values":[-5,7]})", 0, 7, true},
      {R"({"keys":["Money","Gem"],"values":[300,-2147483648]})", 300, 0, true},
      {R"({"keys":["Money","Gem"],"values":[12,1e400]})", 12, 0, true},
      {R"({"keys":["Money","Gem"],"values":[5,)" + std::string(200000, '['), 5, 0, true},
      {R"({"keys":["Gem",3,"Money"],"values":[2,"x",6]})", 0, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.saved.substr(0, 60));
    // Copies kept aside live in the same preferences, so one left from the previous case would be
    // found by the check at the end of this one.
    prefs().DeleteAll();
    prefs().SetString(G::kDataCenter, c.saved);
    DataCenter dc;
    // A damaged save does not fail the load; the tests below that expect a failed status break the
    // level table instead.
    ASSERT_TRUE(dc.Load(w.engine()).ok());
    EXPECT_EQ(dc.GetMoney(), c.money);
    EXPECT_EQ(dc.GetItemAmount("Gem"), c.gems);
    EXPECT_EQ(prefs().GetString("data_center_unreadable", "none"), c.keptAside ? c.saved : "none");
  }
  // A later unreadable text never replaces one kept before it; the same one is kept once.
  prefs().DeleteAll();
  // The third text equals the copy already kept under the first key, so no third key appears.
  for (const char* text : {"{first", "{second", "{first"}) {
    prefs().SetString(G::kDataCenter, text);
    ASSERT_TRUE(DataCenter{}.Load(w.engine()).ok());
  }
  EXPECT_EQ(prefs().GetString("data_center_unreadable"), "{first");
  EXPECT_EQ(prefs().GetString("data_center_unreadable_2"), "{second");
  EXPECT_FALSE(prefs().HasKey("data_center_unreadable_3"));
  EXPECT_TRUE(log.Contains("kept under \"data_center_unreadable_2\""));

  // A number where the text belongs holds no items, and is kept before a save replaces it.
  for (const auto& [set, kept] : {std::pair<std::function<void()>, const char*>{
                                      [&] { prefs().SetInt(G::kDataCenter, 500); }, "500"},
                                  {[&] { prefs().SetFloat(G::kDataCenter, 2.5f); }, "2.5"}}) {
    SCOPED_TRACE(kept);
    prefs().DeleteAll();
    set();
    DataCenter dc;
    ASSERT_TRUE(dc.Load(w.engine()).ok());
    EXPECT_EQ(dc.GetMoney(), 0);
    // The number is kept in its text form, so 500 is found as the string "500".
    EXPECT_EQ(prefs().GetString("data_center_unreadable", "none"), kept);
  }
}

TEST_F(Store, TheLevelTableRefusesNumbersThatDoNotFit) {
  LogCapture quiet;
  // In turn: an id beyond 32 bits, a number beyond the range of a double, one below INT_MIN, and a
  // negative reward. Unlike a saved amount, none of these is clamped; the whole load fails.
  for (const char* text :
       {R"({"levels": [{"id": 10000000000}], "adsConfig": {"retryAdSeq": []}})",
        R"({"levels": [], "adsConfig": {"retryAdSeq": [1e400]}})",
        R"({"levels": [], "adsConfig": {"retryAdSeq": [1, -3000000000]}})",
        R"({"levels": [{"id": 1, "reward": -60}], "adsConfig": {"retryAdSeq": []}})"}) {
    SCOPED_TRACE(text);
    w.AddResource("game_data", text);
    const fw::Status s = DataCenter{}.Load(w.engine());
    EXPECT_FALSE(s.ok());
    EXPECT_NE(s.message().find("game_data"), std::string::npos) << s.message();
  }
  // With 200000 open brackets, a reader that recursed without a limit could run out of stack, so
  // the depth limit has to stop it with an ordinary error.
  w.AddResource("game_data", "{\"levels\": " + std::string(200000, '[') + "]}");
  EXPECT_NE(DataCenter{}.Load(w.engine()).message().find("nested deeper than 64"),
            std::string::npos);
}

TEST_F(Store, MissingOrBrokenGameDataIsAnError) {
  LogCapture quiet;
  // A cut-off text, no adsConfig, no retryAdSeq, and levels that is not an array. These members
  // are required, unlike noNextLevelAdsDays, which falls back to its default.
  for (const char* text : {"{", R"({"levels": []})", R"({"levels": [], "adsConfig": {}})",
                           R"({"levels": 3, "adsConfig": {"retryAdSeq": []}})"}) {
    SCOPED_TRACE(text);
    w.AddResource("game_data", text);
    DataCenter dc;
    const fw::Status s = dc.Load(w.engine());
    EXPECT_FALSE(s.ok());
    EXPECT_NE(s.message().find("game_data"), std::string::npos) << s.message();
  }
  // No file at all: the resource loader's own words come back, and only the caller logs them.
  std::filesystem::remove(w.assets() / "resources" / "game_data.json");
  LogCapture log;
  const fw::Status missing = DataCenter{}.Load(w.engine());
  EXPECT_EQ(missing.message(), "resource 'game_data': no such text in assets/resources/");
  // The message is built only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(log.lines().empty()) << log.lines().front();
}

// The unit changes just above each limit, not at it: 1000 stays plain and 1001 becomes 1.0K.
// Rounding does not move a number to the next unit, so 999999 gives 1000.0K, and a half rounds up:
// 1250 is 1.25 thousand, shown as 1.3K.
TEST(Helpers, FormatNum) {
  const std::pair<int, const char*> cases[] = {
      {1000, "1000"},    {1001, "1.0K"},          {1000000, "1000.0K"},
      {1000001, "1.0M"}, {1000000000, "1000.0M"}, {1000000001, "1.0B"},
      {0, "0"},          {-500, "-500"},          {1500, "1.5K"},
      {1250, "1.3K"},    {999999, "1000.0K"},     {2147483647, "2.1B"}};
  for (auto [num, text] : cases) EXPECT_EQ(G::FormatNum(num), text) << num;
}

// Minutes do not roll over into hours: 6000 seconds is 100 minutes. A negative time keeps its sign
// on the seconds.
TEST(Helpers, FormatTime) {
  const std::pair<int, const char*> cases[] = {{0, "00:00"},  {59, "00:59"},    {60, "01:00"},
                                               {75, "01:15"}, {6000, "100:00"}, {-5, "00:-05"}};
  for (auto [num, text] : cases) EXPECT_EQ(G::FormatTime(num), text) << num;
}

// G::Guess(p) is true with probability p, drawn from the engine's seeded source: a seed and a
// probability give one sequence of outcomes on every machine.
TEST(Helpers, GuessIsTrueWithItsProbabilityFromTheSeededSource) {
  struct Case {
    uint64_t seed;
    float probability;
    const char* outcomes;  // twelve guesses in a row, T or F
    int trueIn2000;        // of the next 2000
  };
  const Case cases[] = {
      {1, 0.25f, "FFFFFTTFFFFF", 463},  {1, 0.5f, "FFFFFTTTTTFT", 989},
      {7, 0.9f, "TTTTTTTFTTTT", 1806},  {42, 0.1f, "FTFFFFFFFFFF", 213},
      {42, 1.0f, "TTTTTTTTTTTT", 2000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "seed " << c.seed << ", p " << c.probability);
    // A new world for each case starts the random sequence again from that case's seed.
    TestWorld w(c.seed);
    std::string outcomes;
    for (int i = 0; i < 12; ++i) outcomes += G::Guess(w.engine(), c.probability) ? 'T' : 'F';
    EXPECT_EQ(outcomes, c.outcomes);
    int hits = 0;
    // These draws continue the sequence after the first twelve, so the expected counts hold only
    // if exactly twelve guesses came before.
    for (int i = 0; i < 2000; ++i) hits += G::Guess(w.engine(), c.probability) ? 1 : 0;
    EXPECT_EQ(hits, c.trueIn2000);
    // This checks the recorded counts themselves: 463 of 2000 is 0.2315, within 0.04 of 0.25.
    EXPECT_NEAR(hits / 2000.0f, c.probability, 0.04f);
  }
}

TEST(Helpers, GuessDistanceAndArrays) {
  TestWorld w;
  // Probability 0 must fail on every draw, even one of exactly 0.
  for (int i = 0; i < 100; ++i) EXPECT_FALSE(G::Guess(w.engine(), 0));
  // Height is ignored: 3 across and 4 along give 5, although the points are 7 apart in y.
  EXPECT_FLOAT_EQ(G::PointXZDistance({0, 5, 0}, {3, -2, 4}), 5);
  LogCapture log;
  G::DebugArray(std::vector<int>{1, 2, 3}, "ids");
  G::DebugArray(std::vector<int>{}, "");
  // An empty name drops the "name: " prefix, and an empty array still prints its brackets.
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"ids: [ 1 2 3 ]", "[ ]"}));
}

}  // namespace

}  // namespace fuseway
