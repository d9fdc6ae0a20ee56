// Scenes and templates as data: field types, references, controls, and every way data can be bad.
#include <gtest/gtest.h>

#include <fstream>

#include "probe.h"
#include "support/test_world.h"

namespace fw::test {
namespace {

// Feeds scenes and templates, written as inline JSON, to a test world and checks both outcomes:
// good data lands in typed component fields and can be written back, while bad data is refused
// with a message that says where it went wrong. A test component lists its fields and one
// operation in a reflection function, and the fixture registers it before a scene is loaded, since
// loading looks types up by name. The refusal tests compare the number of live object handles
// before and after a load, which shows whether half-built objects remain. The closing tests deal
// with resource paths and scene names that must be turned down.
enum class Phase { Warm, Hot };
}  // namespace
}  // namespace fw::test
// Used at global scope with the full name, which is why both namespaces are closed above and
// reopened below. The strings follow the order of the enumerators; scenes spell the values this
// way, and the error for an unknown value lists them.
FW_ENUM_NAMES(fw::test::Phase, "Warm", "Hot")

namespace fw::test {
namespace {

// The defaults differ from the values the round-trip test loads (count 0 against 3, Warm against
// Hot), so a field the loader skipped would show up as a failure.
class Kinds final : public Component {
  FW_COMPONENT(Kinds)
 public:
  bool flag = false;
  int count = 0;
  // Unsigned on purpose for the range cases: -1 must be refused here, not wrapped to 4294967295.
  uint32_t mask = 0;
  float speed = 0;
  std::string text;
  Vector3 offset;
  Quaternion turn;
  Color tint;
  Phase phase = Phase::Warm;
  std::vector<float> steps;
  std::vector<Binding> onPress;
  // Scene data gives the name of an object, and the reference resolves to the Probe component on
  // it, not to the object itself.
  Ref<Probe> probe;
  // Left out of Reflect, so scene data cannot set it. A value here proves that Receive was called.
  float received = 0;

  // The strings are the keys that scenes use and the names that error messages repeat, as in
  // 'Kinds.count'. Renaming one breaks the JSON in the tests below, even if the member keeps its
  // name.
  static void Reflect(TypeBuilder<Kinds>& t) {
    t.Field("flag", &Kinds::flag)
        .Field("count", &Kinds::count)
        .Field("mask", &Kinds::mask)
        .Field("speed", &Kinds::speed)
        .Field("text", &Kinds::text)
        .Field("offset", &Kinds::offset)
        .Field("turn", &Kinds::turn)
        .Field("tint", &Kinds::tint)
        .Field("phase", &Kinds::phase)
        .Field("steps", &Kinds::steps)
        .Field("onPress", &Kinds::onPress)
        .Field("probe", &Kinds::probe)
        .Op("Receive", &Kinds::Receive);
  }
  void Receive(float v) { received = v; }
  // Plays the part of a pressed control: runs the bindings in list order and offers each the same
  // value. 0.75 is exact in binary, so it survives the trip through JSON to a float.
  void Press() {
    const Json arg = 0.75;
    for (const auto& b : onPress) b.Call(&arg);
  }
};

class SceneData : public testing::Test {
 protected:
  // The journal is reached through a free function and not held by the fixture, so it is emptied
  // first; a leftover entry could satisfy a later search. Without the two registrations the scenes
  // would fail with an unknown component type.
  void SetUp() override {
    Journal().clear();
    w.types().Add<Probe>();
    w.types().Add<Kinds>();
  }
  // Every call stores its text under the same name "S", so a later call replaces the earlier
  // scene. That is also why the expected messages mention "S.json".
  Status LoadScene(const std::string& json) {
    w.AddScene("S", json);
    return w.Load("S");
  }
  TestWorld w;
};

TEST_F(SceneData, EveryFieldKindReadsAndWritesBack) {
  // K refers to P before P is defined, and one of its bindings targets K itself. A binding's
  // target is written as object:component, while a plain reference needs just the object's name.
  const Status s = LoadScene(R"({"objects": [
    {"name": "K", "components": [{"type": "Kinds", "flag": true, "count": 3, "speed": 2.5, "text": "前往Level 12",
      "offset": [1, 2, 3], "turn": [0, 90, 0], "tint": "#FF800080", "phase": "Hot", "steps": [0.5, 1],
      "probe": "P", "onPress": [{"target": "P:Probe", "op": "Ping"}, {"target": "K:Kinds", "op": "Receive"}]}]},
    {"name": "P", "components": [{"type": "Probe", "label": "P"}]}]})");
  ASSERT_TRUE(s.ok()) << s.message();
  Kinds& k = *w.Find("K")->GetComponent<Kinds>();
  EXPECT_TRUE(k.flag);
  EXPECT_EQ(k.count, 3);
  EXPECT_EQ(k.text, "前往Level 12");
  EXPECT_EQ(k.offset, Vector3(1, 2, 3));
  // The angle has been turned into a quaternion and back, so it is compared with a tolerance.
  EXPECT_NEAR(k.turn.eulerAngles().y, 90, 1e-3f);
  // The colour is written as hex pairs in the order red, green, blue, alpha: green is 80, which is
  // 128 of 255, or about 0.502.
  EXPECT_NEAR(k.tint.g, 128 / 255.0f, 1e-6f);
  EXPECT_EQ(k.phase, Phase::Hot);
  EXPECT_EQ(k.probe.get(), w.Find("P")->GetComponent<Probe>());
  k.Press();
  EXPECT_NE(std::find(Journal().begin(), Journal().end(), "0 P.Ping"), Journal().end());
  EXPECT_FLOAT_EQ(k.received, 0.75f) << "a control passes its value to an operation that takes one";

  const TypeInfo& type = k.type();
  // Writes a field through its reflected writer, as JSON text. The result of FindField is used
  // directly, so pass only names listed in Reflect.
  auto written = [&](const char* field) {
    return type.FindField(field)->write(type.self(k)).dump();
  };
  // Writing back keeps the value but not always the spelling: the whole numbers of the offset
  // return as 1.0, 2.0, 3.0, and the hex colour returns as a list of four numbers.
  EXPECT_EQ(written("speed"), "2.5");
  EXPECT_EQ(written("phase"), "\"Hot\"");
  EXPECT_EQ(written("offset"), "[1.0,2.0,3.0]");
  EXPECT_EQ(written("probe"), "\"P\"");
  EXPECT_EQ(written("tint"), "[1.0,0.5019608,0.0,0.5019608]");
}

// A is read before the objects it names, so references can be resolved only once the whole file
// has been built. "Later/Deep" is a path from a root object to its child and gives an object;
// "Later" gives the Probe on that object.
TEST_F(SceneData, ReferencesMayPointForward) {
  const Status s = LoadScene(R"({"objects": [
    {"name": "A", "components": [{"type": "Probe", "other": "Later/Deep", "peer": "Later"}]},
    {"name": "Later", "components": [{"type": "Probe"}], "children": [{"name": "Deep"}]}]})");
  ASSERT_TRUE(s.ok()) << s.message();
  Probe& a = *w.Find("A")->GetComponent<Probe>();
  EXPECT_EQ(a.other.get(), w.Find("Deep"));
  EXPECT_EQ(a.peer.get(), w.Find("Later")->GetComponent<Probe>());
}

TEST_F(SceneData, BadDataNamesFileObjectAndField) {
  // Each of these two templates needs the other. The loop matters once a scene asks for Loop/A,
  // which leads to Loop/B and back to Loop/A.
  w.AddResource("Loop/A", R"({"object": {"name": "A", "children": [{"template": "Loop/B"}]}})");
  w.AddResource("Loop/B", R"({"object": {"name": "B", "children": [{"template": "Loop/A"}]}})");
  w.AddResource("Solo", R"({"object": {"name": "Solo", "components": [{"type": "Probe"}]}})");
  // A case passes when the load fails and its message contains every string in mentions, in
  // whatever order; what only labels a failure.
  struct Case {
    const char* what;
    std::string scene;
    std::vector<std::string> mentions;
  };
  // Three cases probe different number limits. 99999999999 is above the int maximum of 2147483647.
  // 1e39 fits a double but not a float, whose maximum is about 3.4e38, so the field is named.
  // 1e400 does not even fit a double, so reading the JSON fails first and the message names the
  // file but no field.
  const std::vector<Case> cases = {
      {"unknown component type",
       R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Nope"}]}]}]})",
       {"S.json", "object 'A/B'", "unknown component type 'Nope'", "InstallX(engine)"}},
      {"wrong field type",
       R"({"objects": [{"name": "A", "components": [{"type": "Probe", "frames": "many"}]}]})",
       {"S.json", "object 'A'", "field 'Probe.frames'", "expected a whole number, got a string"}},
      {"unknown field",
       R"({"objects": [{"name": "A", "components": [{"type": "Probe", "bogus": 1}]}]})",
       {"field 'Probe.bogus'", "Probe has no field 'bogus'"}},
      {"wrong vector shape",
       R"({"objects": [{"name": "A", "position": [1, 2]}]})",
       {"object 'A'", "field 'position'", "[x, y, z]"}},
      {"bad enumeration",
       R"({"objects": [{"name": "A", "components": [{"type": "Kinds", "phase": "Cold"}]}]})",
       {"field 'Kinds.phase'", "one of Warm, Hot"}},
      {"dangling reference",
       R"({"objects": [{"name": "A", "components": [{"type": "Probe", "other": "Ghost/Limb"}]}]})",
       {"object 'A'", "field 'Probe.other'", "reference 'Ghost/Limb' names no object"}},
      {"reference to the wrong component",
       R"({"objects": [{"name": "A", "components": [{"type": "Probe", "peer": "B"}]}, {"name": "B"}]})",
       {"field 'Probe.peer'", "no component of the referenced type"}},
      {"control calls a missing operation",
       R"({"objects": [{"name": "A", "components": [{"type": "Kinds", "onPress": [{"target": "A:Kinds", "op": "Explode"}]}]}]})",
       {"field 'Kinds.onPress'", "Kinds has no operation 'Explode'"}},
      {"template outside resources",
       R"({"objects": [{"template": "../scenes/S"}]})",
       {"resource '../scenes/S'", "leaves assets/resources/"}},
      {"absolute template path",
       R"({"objects": [{"template": "/etc/passwd"}]})",
       {"leaves assets/resources/"}},
      {"missing template",
       R"({"objects": [{"template": "Items/Absent"}]})",
       {"template 'Items/Absent'", "no file"}},
      {"template that contains itself",
       R"({"objects": [{"template": "Loop/A"}]})",
       {"contains itself"}},
      {"override of a missing child",
       R"({"objects": [{"template": "Solo", "fields": {"X:Probe.frames": 1}}]})",
       {"object 'Solo'", "field 'X:Probe.frames'", "the template has no child 'X'"}},
      {"malformed JSON", R"({"objects": [{"name": "A",]})", {"S.json", "malformed JSON"}},
      {"not a scene", R"([1, 2])", {"S.json", "\"objects\""}},
      {"object without a name", R"({"objects": [{"components": []}]})", {"needs a \"name\""}},
      {"layer out of range",
       R"({"objects": [{"name": "A", "layer": 40}]})",
       {"field 'layer'", "0-31"}},
      {"layer beyond 32 bits",  // would read as layer 3 if wrapped
       R"({"objects": [{"name": "A", "layer": 4294967299}]})",
       {"S.json", "object 'A'", "field 'layer'", "0-31, got 4294967299"}},
      {"whole number beyond its field",
       R"({"objects": [{"name": "A", "components": [{"type": "Kinds", "count": 99999999999}]}]})",
       {"S.json", "object 'A'", "field 'Kinds.count'", "99999999999 does not fit"}},
      {"negative number for an unsigned field",
       R"({"objects": [{"name": "A", "components": [{"type": "Kinds", "mask": -1}]}]})",
       {"field 'Kinds.mask'", "-1 does not fit (0 to 4294967295)"}},
      {"number beyond a float",
       R"({"objects": [{"name": "A", "components": [{"type": "Kinds", "speed": 1e39}]}]})",
       {"field 'Kinds.speed'", "beyond the range of a float"}},
      {"list element beyond a float",
       R"({"objects": [{"name": "A", "components": [{"type": "Kinds", "steps": [1, -1e39]}]}]})",
       {"field 'Kinds.steps'", "beyond the range of a float"}},
      {"number too large to read",
       R"({"objects": [{"name": "A", "components": [{"type": "Kinds", "speed": 1e400}]}]})",
       {"S.json", "number overflow"}},
  };
  // A template that loads is kept for later scenes; load it first so that every refused case below
  // must leave the count of live objects where it found it (a refusal frees what it had built).
  ASSERT_TRUE(w.engine().resources().LoadTemplate("Solo").ok());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Taken anew for each case, so a leak is reported against the case that caused it.
    const size_t liveBefore = detail::Handles().live();
    const Status s = LoadScene(c.scene);
    ASSERT_FALSE(s.ok());
    for (const auto& m : c.mentions)
      EXPECT_NE(s.message().find(m), std::string::npos) << s.message();
    EXPECT_EQ(detail::Handles().live(), liveBefore);
  }
}

TEST_F(SceneData, ARefusedLoadKeepsTheRunningScene) {
  ASSERT_TRUE(
      LoadScene(
          R"({"objects": [{"name": "Old", "components": [{"type": "Probe", "label": "old"}]}]})")
          .ok());
  // Lets the old scene run before the journal is cleared, so that a "Destroy" entry found later
  // can come only from the failed switch.
  w.Run(2);
  Journal().clear();
  w.AddScene(
      "Broken",
      R"({"objects": [{"name": "New", "components": [{"type": "Probe", "frames": true}]}]})");
  LogCapture quiet;
  // The refused file's objects were built before its error was found; none may outlive the refusal.
  const size_t liveBefore = detail::Handles().live();
  // The outcome is read after one more frame has run, through the engine's stored data error and
  // not through a returned status.
  w.engine().LoadScene("Broken");
  w.Run(1);
  EXPECT_EQ(detail::Handles().live(), liveBefore);
  ASSERT_TRUE(w.engine().dataError().has_value());
  EXPECT_NE(w.engine().dataError()->find("Broken.json"), std::string::npos);
  ASSERT_NE(w.Find("Old"), nullptr);
  EXPECT_EQ(w.Find("New"), nullptr);
  EXPECT_EQ(w.engine().activeScene(), "S");
  for (const auto& l : Journal()) EXPECT_EQ(l.find("Destroy"), std::string::npos) << l;
}

TEST_F(SceneData, ResourcesStayInsideTheirFolder) {
  // The file really exists, one level above the resources folder, so "../secret" is refused for
  // where it leads and not because nothing is there.
  std::ofstream(w.assets() / "secret.json") << R"({"object": {"name": "Secret"}})";
  // The link makes "escape/secret" lead out of the folder without any "..", so checking the text
  // of the path is not enough; links have to be followed.
  std::filesystem::create_symlink(w.assets(), w.assets() / "resources" / "escape");
  for (const char* p :
       {"../secret", "escape/secret", "a/../../secret", "", "/tmp/x", "a//b", "./x"}) {
    EXPECT_FALSE(w.engine().resources().Locate(p, ".json").ok()) << p;
  }
  // The counterpart to the refusals: an ordinary nested path must still be found.
  w.AddResource("Items/Fine", R"({"object": {"name": "Fine"}})");
  EXPECT_TRUE(w.engine().resources().Locate("Items/Fine", ".json").ok());
  LogCapture quiet;
  EXPECT_FALSE(w.engine().resources().LoadTemplate("escape/secret").ok());
  EXPECT_FALSE(w.engine().resources().LoadText("../secret").ok());
  w.AddResource("game_data", R"({"levels": []})");
  const Result<std::string> text = w.engine().resources().LoadText("game_data");
  ASSERT_TRUE(text.ok());
  EXPECT_EQ(*text, R"({"levels": []})");
}

TEST_F(SceneData, SceneNamesAreNotPaths) {
  for (const char* name : {"../S", "a/b", "", "S.json"}) EXPECT_FALSE(w.Load(name).ok()) << name;
}

}  // namespace
}  // namespace fw::test
