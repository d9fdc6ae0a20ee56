// JSON records: round trips, defaults for missing members, unknown members, errors as values.
#include <gtest/gtest.h>

#include "platform/core/record.h"

namespace fw {
namespace {

// Takes structs through JSON text and back and compares whole records at each end. Each struct
// names its members in Reflect, and WriteRecord and ReadRecord both work from that one list. Save
// holds Stage both directly and in a vector, so nested records take the same path. Reading fills
// an object the caller already has, which is why its values beforehand matter: they are what
// missing members keep and what a failed read must leave in place.
enum class Difficulty { Easy, Normal, Hard };

}  // namespace
}  // namespace fw

// The names stand in the order of the enumerators. The tests rely on Hard being written as "Hard"
// and on the refusal message listing all three in this order.
FW_ENUM_NAMES(fw::Difficulty, "Easy", "Normal", "Hard")

namespace fw {
namespace {

struct Stage {
  FW_RECORD(Stage)
 public:
  // These initialisers are the defaults for missing members: reading only stars = 3 gives {"Road",
  // 3}.
  std::string name = "Road";
  int stars = 0;
  bool operator==(const Stage&) const = default;
  static void Reflect(TypeBuilder<Stage>& t) {
    t.Field("name", &Stage::name).Field("stars", &Stage::stars);
  }
};

struct Save {
  FW_RECORD(Save)
 public:
  int level = 1;
  float volume = 0.8f;
  bool vibration = true;
  std::string skin = "Default";
  Difficulty difficulty = Difficulty::Normal;
  Vector3 checkpoint{0, 0, 10};
  Color tint = Color::white();
  std::vector<int> unlocked{1};
  std::vector<Stage> stages;
  Stage best;
  // Floats are compared exactly here, so the round trip must restore each one without loss.
  bool operator==(const Save&) const = default;

  static void Reflect(TypeBuilder<Save>& t) {
    // The order of these calls matches the declarations and the expected text. A new member needs
    // a call here to be saved, and a value in Sample that differs from its default to be tested.
    t.Field("level", &Save::level)
        .Field("volume", &Save::volume)
        .Field("vibration", &Save::vibration)
        .Field("skin", &Save::skin)
        .Field("difficulty", &Save::difficulty)
        .Field("checkpoint", &Save::checkpoint)
        .Field("tint", &Save::tint)
        .Field("unlocked", &Save::unlocked)
        .Field("stages", &Save::stages)
        .Field("best", &Save::best);
  }
};

// Each member differs from its default, so one that is skipped in writing or reading shows up as a
// difference after the round trip.
Save Sample() {
  Save s;
  s.level = 7;
  s.volume = 0.25f;
  s.vibration = false;
  // The quotes must come out escaped, while the two characters beyond ASCII are expected as they
  // are.
  s.skin = "Gold \"quoted\" \u00e9\u4e2d";
  s.difficulty = Difficulty::Hard;
  s.checkpoint = {1.5f, -2, 300};
  s.tint = {0.1f, 0.2f, 0.3f, 0.5f};
  s.unlocked = {1, 2, 5};
  s.stages = {{"Bridge", 3}, {"Tunnel", 1}};
  s.best = {"Bridge", 3};
  return s;
}

TEST(Record, WriteIsCompactInDeclarationOrder) {
  EXPECT_EQ(WriteRecord(Stage{"Bridge", 2}), R"({"name":"Bridge","stars":2})");
  // Floats keep a decimal part, so -2 becomes -2.0, and 0.1f is written as 0.1 rather than as its
  // longer double value. Whole-number members stay plain.
  EXPECT_EQ(
      WriteRecord(Sample()),
      R"({"level":7,"volume":0.25,"vibration":false,"skin":"Gold \"quoted\" é中",)"
      R"("difficulty":"Hard","checkpoint":[1.5,-2.0,300.0],"tint":[0.1,0.2,0.3,0.5],)"
      R"("unlocked":[1,2,5],"stages":[{"name":"Bridge","stars":3},{"name":"Tunnel","stars":1}],)"
      R"("best":{"name":"Bridge","stars":3}})");
}

TEST(Record, RoundTripsEveryKindOfField) {
  const Save original = Sample();
  Save read;
  ASSERT_TRUE(ReadRecord(WriteRecord(original), read).ok());
  EXPECT_EQ(read, original);
  // Writing what was read gives the same text: nothing drifts through a save and a load.
  EXPECT_EQ(WriteRecord(read), WriteRecord(original));
}

TEST(Record, MissingMembersKeepDefaultsAndUnknownOnesAreIgnored) {
  Save s;
  ASSERT_TRUE(
      ReadRecord(R"({"level": 4, "coins": 99, "best": {"stars": 2, "extra": [1]}})", s).ok());
  Save expected;
  expected.level = 4;
  // Defaults hold inside a nested record too: best gets 2 stars and keeps the name "Road".
  expected.best.stars = 2;
  EXPECT_EQ(s, expected);

  Save empty;
  ASSERT_TRUE(ReadRecord("{}", empty).ok());
  EXPECT_EQ(empty, Save{});
}

TEST(Record, BadTextIsAnErrorAndLeavesTheRecordAlone) {
  struct Case {
    const char* text;
    const char* mentions;
  };
  // The first four texts fail to parse, the next two parse but are not objects, and the rest fail
  // on the value of one member. A fraction such as 2.5 is refused for a whole number, not cut to
  // 2.
  const Case cases[] = {
      {"", "malformed JSON"},
      {"{\"level\": 3", "malformed JSON"},
      {"{\"level\": 3,}", "malformed JSON"},
      {"\xff\xfe", "malformed JSON"},
      {"[1, 2]", "expected an object"},
      {"null", "expected an object"},
      {R"({"level": "three"})", "expected a whole number"},
      {R"({"level": 2.5})", "expected a whole number"},
      {R"({"difficulty": "Insane"})", "expected one of Easy, Normal, Hard"},
      {R"({"checkpoint": [1, 2]})", "expected [x, y, z]"},
      {R"({"stages": [{"name": 5}]})", "expected a string"},
      {R"({"best": []})", "expected an object"},
      {R"({"tint": "#12345"})", "expected a colour"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Starting from Sample rather than from defaults reveals both a partly filled record and one
    // that was reset.
    Save s = Sample();
    const Status status = ReadRecord(c.text, s);
    ASSERT_FALSE(status.ok());
    EXPECT_NE(status.message().find("record Save"), std::string::npos) << status.message();
    EXPECT_NE(status.message().find(c.mentions), std::string::npos) << status.message();
    EXPECT_EQ(s, Sample());
  }
}

TEST(Record, ReadsFromParsedJsonToo) {
  Stage s;
  ASSERT_TRUE(ReadRecordJson(Json{{"stars", 3}}, s).ok());
  // The extra brackets keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(s, (Stage{"Road", 3}));
  EXPECT_EQ(RecordToJson(s), (Json{{"name", "Road"}, {"stars", 3}}));
}

}  // namespace
}  // namespace fw
