// Lazy template instances: built the first time they are active, in the callback order an
// ordinary instance would have had, with clear errors for what cannot work.
#include <gtest/gtest.h>

#include <algorithm>

#include "probe.h"
#include "support/test_world.h"

namespace fw::test {
namespace {

using Lines = std::vector<std::string>;

/// Records "<frame> <object path>.<callback>" and, in one callback of one frame, activates an
/// object.
class Tracer final : public Component {
  FW_COMPONENT(Tracer)
 public:
  Ref<GameObject> wake;
  int wakeFrame = 0;
  std::string wakeIn;
  Ref<Tracer> peer;

  static void Reflect(TypeBuilder<Tracer>& t) {
    t.Field("wake", &Tracer::wake)
        .Field("wakeFrame", &Tracer::wakeFrame)
        .Field("wakeIn", &Tracer::wakeIn)
        .Field("peer", &Tracer::peer);
  }
  void OnCreate() override { Rec("Create"); }
  void OnEnable() override { Rec("Enable"); }
  void OnDisable() override { Rec("Disable"); }
  void OnFirstFrame() override { Rec("FirstFrame"); }
  void OnPhysicsStep() override { Rec("Step"); }
  void OnFrame() override { Rec("Frame"); }
  void OnLateFrame() override { Rec("Late"); }
  void OnDestroy() override { Rec("Destroy"); }

 private:
  // Notes the line first and wakes second, so the waking callback stands in the journal ahead of
  // everything the woken object does inside SetActive.
  void Rec(const std::string& what) {
    Note(engine(), gameObject().path() + "." + what);
    // Callback, frame and a live reference must all match. The frame has to be one in which the
    // callback really runs: at 60 frames per second the first physics step falls in frame 2, so a
    // "Step" wake set for frame 1 would not fire.
    if (what == wakeIn && engine().time().frameCount == wakeFrame && wake) wake->SetActive(true);
  }
};

// A kit of three objects with a tracer each, one of them a lazy instance of its own that starts
// active (built with the kit); "LAZY" is replaced by true or false.
constexpr const char* kKit = R"({"object": {"name": "Kit", "active": false, "tag": "Kit",
  "layer": 3, "position": [1, 2, 3], "scale": [2, 2, 2],
  "components": [{"type": "Tracer"}],
  "children": [
    {"name": "Inner", "position": [0, 1, 0], "components": [{"type": "Tracer", "peer": "Kit"}]},
    {"template": "Bit", "name": "Nested", "lazy": LAZY, "active": true},
    {"name": "Deep", "components": [{"type": "Tracer"}]}]}})";
// Two tracers on one object make Nested show up twice in a row in the journal. With Kit, Inner and
// Deep at one each, a built kit holds 5 tracers.
constexpr const char* kBit =
    R"({"object": {"name": "Bit", "components": [{"type": "Tracer"}, {"type": "Tracer"}]}})";

// Three kits between two objects. Before wakes the second kit at the first frame's first-frame
// pass (its tracers come later in the order, so they start in that pass), After wakes the first in
// a physics step (its tracers come earlier: the pass goes on past After without calling anything
// twice), and the third in a late pass.
constexpr const char* kScene = R"({"objects": [
  {"name": "Before", "components": [
    {"type": "Tracer", "wake": "Holder/Kit2", "wakeFrame": 1, "wakeIn": "FirstFrame"}]},
  {"name": "Holder", "children": [
    {"template": "Kit", "name": "Kit1", "lazy": LAZY},
    {"template": "Kit", "name": "Kit2", "lazy": LAZY, "position": [0, 0, 5]},
    {"template": "Kit", "name": "Kit3", "lazy": LAZY}]},
  {"name": "After", "components": [
    {"type": "Tracer", "wake": "Holder/Kit1", "wakeFrame": 3, "wakeIn": "Step"},
    {"type": "Tracer", "wake": "Holder/Kit3", "wakeFrame": 4, "wakeIn": "Late"}]}]})";

// Works on its own copy of the text, so one constant serves both the lazy and the eager world.
std::string With(std::string text, bool lazy) {
  const std::string word = lazy ? "true" : "false";
  // Searches from the start again after each replacement. This ends because neither "true" nor
  // "false" contains the word being replaced.
  for (size_t at; (at = text.find("LAZY")) != std::string::npos;) text.replace(at, 4, word);
  return text;
}

// Gives each test a world with the templates registered but no scene loaded, because the tests
// differ in whether the scene's kits are lazy.
class LazyInstance : public testing::Test {
 protected:
  void SetUp() override {
    // The journal is shared by all worlds and outlives a test, so lines of an earlier test would
    // otherwise be compared here.
    Journal().clear();
    w.types().Add<Tracer>();
    w.types().Add<Probe>();
    // The nested Bit instance is lazy too, so building a kit also exercises a lazy instance inside
    // a lazy one.
    w.AddResource("Kit", With(kKit, true));
    w.AddResource("Bit", kBit);
  }
  // Hands the status back instead of asserting on it, since some tests expect the load to fail and
  // read the message. Each call registers its text under the same scene name.
  Status LoadScene(const std::string& json) {
    w.AddScene("S", json);
    return w.Load("S");
  }
  // Counts from 1 to match the names Kit1 to Kit3. It goes by position: root 1 is Holder in
  // kScene, so n stops matching the name once a sibling is removed.
  GameObject& Kit(int n) { return w.engine().roots()[1]->transform().GetChild(n - 1).gameObject(); }
  size_t Tracers() {
    size_t n = 0;
    // An entry in the component list may be null, so it is tested before the cast; each match adds
    // 1.
    for (Component* c : w.engine().components()) n += c && dynamic_cast<Tracer*>(c);
    return n;
  }
  TestWorld w;
};

TEST_F(LazyInstance, IsBuiltTheFirstTimeItIsActiveAndNotBefore) {
  ASSERT_TRUE(LoadScene(With(kScene, true)).ok());
  GameObject& kit = Kit(1);
  EXPECT_TRUE(kit.awaitingContents());
  EXPECT_FALSE(kit.activeSelf()) << "inactive unless it says otherwise";
  EXPECT_EQ(kit.transform().childCount(), 0);
  EXPECT_TRUE(kit.components().empty());
  EXPECT_EQ(Tracers(), 3u) << "Before's and After's only";
  // After appears twice because it has two tracers. Each component is created and enabled before
  // the next one is touched.
  EXPECT_TRUE(Journal() == (Lines{"0 Before.Create", "0 Before.Enable", "0 After.Create",
                                  "0 After.Enable", "0 After.Create", "0 After.Enable"}));

  Journal().clear();
  // Building happens inside this call, not in the next frame: the checks below run without a frame
  // in between, and the journal lines still carry frame 0.
  kit.SetActive(true);
  EXPECT_FALSE(kit.awaitingContents());
  ASSERT_NE(kit.transform().Find("Inner"), nullptr);
  // The 3 tracers outside the kits plus the kit's 5. Nested counts at once because its entry says
  // it is active, so it does not stay waiting.
  EXPECT_EQ(Tracers(), 3u + 5u);
  // References inside the template point into this copy.
  EXPECT_EQ(kit.transform().Find("Inner")->gameObject().GetComponent<Tracer>()->peer.get(),
            kit.GetComponent<Tracer>());
  EXPECT_EQ(Journal(), (Lines{"0 Holder/Kit1.Create", "0 Holder/Kit1.Enable",
                              "0 Holder/Kit1/Inner.Create", "0 Holder/Kit1/Inner.Enable",
                              "0 Holder/Kit1/Nested.Create", "0 Holder/Kit1/Nested.Enable",
                              "0 Holder/Kit1/Nested.Create", "0 Holder/Kit1/Nested.Enable",
                              "0 Holder/Kit1/Deep.Create", "0 Holder/Kit1/Deep.Enable"}));
  EXPECT_TRUE(Kit(2).awaitingContents()) << "the others wait";
}

// Plays the same scene eagerly and then lazily and compares the full journals, so the eager run
// defines the right order and no list has to be kept by hand.
TEST_F(LazyInstance, CallbacksRunInTheOrderOfAnOrdinaryInstance) {
  TestWorld eager;
  eager.types().Add<Tracer>();
  eager.AddResource("Kit", With(kKit, false));
  eager.AddResource("Bit", kBit);
  eager.AddScene("S", With(kScene, false));
  ASSERT_TRUE(eager.Load("S").ok());
  // Eight frames cover the wakes in frames 1, 3 and 4 and leave several frames in which all three
  // kits run together.
  eager.Run(8);
  // Has to be a copy, because the journal is cleared below and then filled again by the second
  // world.
  const Lines expected = Journal();
  // Guards the comparison: two nearly empty journals would be equal as well and prove nothing.
  ASSERT_GT(expected.size(), 100u);

  Journal().clear();
  ASSERT_TRUE(LoadScene(With(kScene, true)).ok());
  w.Run(8);
  EXPECT_EQ(Journal(), expected);
  // Confirms that all three wakes took place in the lazy world.
  for (int n = 1; n <= 3; ++n) EXPECT_FALSE(Kit(n).awaitingContents());
}

TEST_F(LazyInstance, ItsOwnKeysWinAndTheRestComeFromTheTemplate) {
  ASSERT_TRUE(LoadScene(With(kScene, true)).ok());
  GameObject& kit = Kit(2);
  // Builds without activating, which separates what building sets from what activation calls.
  ASSERT_TRUE(w.engine().BuildContents(kit).ok());
  EXPECT_FALSE(kit.activeSelf()) << "building is not activating";
  // The 6 lines are Create and Enable of the three tracers outside the kits, written at load.
  EXPECT_TRUE(Journal().size() == 6u) << "no callbacks for an inactive build";
  EXPECT_EQ(kit.name, "Kit2");
  EXPECT_EQ(kit.tag, "Kit");
  EXPECT_EQ(kit.layer, 3);
  // The scene entry gives a position, so it replaces the template's (1, 2, 3). It gives no scale,
  // so the template's (2, 2, 2) applies.
  EXPECT_EQ(kit.transform().localPosition(), Vector3(0, 0, 5));
  EXPECT_EQ(kit.transform().localScale(), Vector3(2, 2, 2));
  // Inner's local (0, 1, 0) is doubled by the kit's scale to (0, 2, 0) and moved by the kit's (0,
  // 0, 5), giving (0, 2, 5).
  EXPECT_EQ(kit.transform().Find("Inner")->position(), Vector3(0, 2, 5));
  EXPECT_TRUE(w.engine().BuildContents(kit).ok()) << "once built, nothing more to do";
  // Still three children, so the second build did not add the contents again.
  EXPECT_EQ(kit.transform().childCount(), 3);
}

TEST_F(LazyInstance, DeactivatedAndActivatedAgainItKeepsWhatWasBuilt) {
  ASSERT_TRUE(LoadScene(With(kScene, true)).ok());
  GameObject& kit = Kit(3);
  kit.SetActive(true);
  // Kept as an address: finding the same one after reactivation shows that the child was not built
  // anew.
  const Transform* inner = kit.transform().Find("Inner");
  kit.SetActive(false);
  // Cleared after the deactivation, so the counts below see the second activation alone.
  Journal().clear();
  kit.SetActive(true);
  EXPECT_EQ(kit.transform().Find("Inner"), inner);
  EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "0 Holder/Kit3/Inner.Enable"), 1);
  EXPECT_EQ(std::count_if(Journal().begin(), Journal().end(),
                          [](const std::string& l) { return l.ends_with(".Create"); }),
            0);
}

TEST_F(LazyInstance, DestroyedOrCopiedBeforeItIsBuilt) {
  ASSERT_TRUE(LoadScene(With(kScene, true)).ok());
  // The copy is made while the original has no contents, so what is copied is the waiting state,
  // not a tree.
  GameObject& copy = w.engine().Instantiate(Kit(1));
  EXPECT_TRUE(copy.awaitingContents()) << "a copy waits too";
  w.engine().DestroyAtFrameEnd(Kit(1));
  // Destruction takes effect at the end of this frame, so the checks on the lists need one frame
  // to pass.
  w.Run(1);
  EXPECT_EQ(std::count(w.engine().components().begin(), w.engine().components().end(), nullptr), 0);
  EXPECT_EQ(w.engine().roots()[1]->transform().childCount(), 2);
  // The original is gone by now, so the copy has to get its contents without it.
  copy.SetActive(true);
  EXPECT_EQ(copy.transform().childCount(), 3);
  w.Run(1);
  // The path has no "Holder/" in front because the copy is a root. Before and After had their
  // first frame in frame 1, so this pass starts with the copy.
  EXPECT_EQ(FrameLines(2).front(), "Kit1.FirstFrame");
}

TEST_F(LazyInstance, ReferencesMayNameTheInstanceButNothingInIt) {
  // A lazy instance is an object from the moment of loading, so a reference to it can be resolved.
  // Its children and components do not exist yet, so a reference to one of them must fail with a
  // message.
  struct Case {
    const char* reference;
    const char* error;  // empty: loads
  } cases[] = {
      {R"("other": "Holder/Kit1")", ""},
      {R"("other": "Holder/Kit1/Inner")", "points inside 'Holder/Kit1', a lazy instance"},
      {R"("peer": "Holder/Kit1:Probe")", "asks for a component of 'Holder/Kit1'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reference);
    // The case text becomes one more key of the Probe component, so it must be a complete key and
    // value.
    const Status s = LoadScene(std::string(R"({"objects": [
      {"name": "Holder", "children": [{"template": "Kit", "name": "Kit1", "lazy": true}]},
      {"name": "Ref", "components": [{"type": "Probe", )") +
                               c.reference + "}]}]}");
    if (*c.error == '\0') {
      EXPECT_TRUE(s.ok()) << s.message();
      continue;
    }
    ASSERT_FALSE(s.ok());
    // The message must name the object that holds the reference, not just the target, so that the
    // faulty entry can be found.
    EXPECT_NE(s.message().find("object 'Ref'"), std::string::npos) << s.message();
    EXPECT_NE(s.message().find(c.error), std::string::npos) << s.message();
  }
}

TEST_F(LazyInstance, BadDataIsRefusedAtLoadOrReportedWhenBuilt) {
  // Each entry is spliced into the scene object "It". The flag tells where the error must turn up,
  // and every listed fragment must occur in that one message.
  struct Case {
    const char* entry;
    bool atLoad;
    std::vector<std::string> mentions;
  } cases[] = {
      {R"("template": "Gone", "lazy": true)",
       true,
       {"object 'Holder/It', field 'template'", "no file"}},
      {R"("template": "../S", "lazy": true)",
       true,
       {"field 'template'", "leaves assets/resources/"}},
      {R"("template": "Kit", "lazy": "yes")", true, {"field 'lazy'", "true or false"}},
      {R"("template": "Kit", "lazy": true, "children": [])",
       true,
       {"field 'children'", "from its template alone"}},
      {R"("template": "Kit", "lazy": true, "fields": {"Tracer.wakeFrame": 2})",
       true,
       {"field 'fields'"}},
      {R"("template": "Broken", "lazy": true, "active": true)",
       false,
       {"S.json: object 'Holder/It', field 'template'", "Broken.json: object 'Broken/Part'",
        "field 'Tracer.wakeFrame'"}},
      {R"("template": "Loop", "lazy": true, "active": true)",
       false,
       {"object 'Loop/Again', field 'template'", "template 'Loop' contains itself"}},
      {R"("template": "Ping", "lazy": true, "active": true)",
       false,
       {"object 'Holder/It/Pong/Ping', field 'template'", "template 'Ping' contains itself"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    // A new world for each case, so an error kept by the engine cannot satisfy the checks of the
    // next case.
    TestWorld world;
    world.types().Add<Tracer>();
    world.AddResource("Kit", With(kKit, true));
    world.AddResource("Bit", kBit);
    // The text "soon" does not fit the integer field wakeFrame. The scene still loads, because
    // this fault surfaces only when the contents are built.
    world.AddResource("Broken", R"({"object": {"name": "Broken", "children": [
      {"name": "Part", "components": [{"type": "Tracer", "wakeFrame": "soon"}]}]}})");
    world.AddResource("Loop", R"({"object": {"name": "Loop", "children": [
      {"template": "Loop", "name": "Again", "lazy": true, "active": true}]}})");
    // A loop through two files, each lazy: only building finds it.
    world.AddResource("Ping", R"({"object": {"name": "Ping", "children": [
      {"template": "Pong", "name": "Pong", "lazy": true, "active": true}]}})");
    // With Ping as the template of It, building goes It, then Pong, then Ping again, and the error
    // names that third level: Holder/It/Pong/Ping.
    world.AddResource("Pong", R"({"object": {"name": "Pong", "children": [
      {"template": "Ping", "name": "Ping", "lazy": true, "active": true}]}})");
    world.AddScene("S",
                   std::string(R"({"objects": [{"name": "Holder", "children": [{"name": "It", )") +
                       c.entry + "}]}]}");
    LogCapture log;
    const Status s = world.Load("S");
    // A refused load explains itself in the status, a failed build in the engine's data error.
    // That is read before any frame runs, as an active instance is built during the load.
    const std::string message = c.atLoad ? s.message() : world.engine().dataError().value_or("");
    // A fault inside the template's contents must not fail the load of the scene around it.
    EXPECT_EQ(s.ok(), !c.atLoad) << s.message();
    for (const std::string& m : c.mentions)
      EXPECT_NE(message.find(m), std::string::npos) << message;
    if (c.atLoad) continue;
    world.Run(2);  // the run goes on with the instance empty
    GameObject* it = world.Find("Holder/It");
    ASSERT_NE(it, nullptr);
    // A failed build ends the waiting as well, so a false value here does not mean that the
    // contents exist.
    EXPECT_FALSE(it->awaitingContents());
  }
}

}  // namespace
}  // namespace fw::test
