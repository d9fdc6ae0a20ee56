// Animator behaviour in headless runs of tiny scenes: triggers, clip ends, events at several frame
// rates, fades, enabling, bad controller data, and the runner's own controller.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/anim/anim.h"
#include "support/test_world.h"

namespace fw {
namespace {

using test::LogCapture;
using test::TestWorld;

/// Writes down the clip events it receives, with the frame and the animator's state then.
class EventLog final : public Component {
  FW_COMPONENT(EventLog)
 public:
  struct Entry {
    std::string op;
    int64_t frame;
    std::string state;
    double stateTime;
  };
  std::vector<Entry> entries;
  std::string setOnEnd;  // a trigger the End event sets, as game code does

  static void Reflect(TypeBuilder<EventLog>& t) {
    t.Op("Begin", &EventLog::Begin)
        .Op("Release", &EventLog::Release)
        .Op("End", &EventLog::End)
        .Op("A", &EventLog::A)
        .Op("B", &EventLog::B)
        .Op("C", &EventLog::C)
        .Op("Mark", &EventLog::Mark);
  }
  void Begin() { Note("Begin"); }
  void Release() { Note("Release"); }
  void End() {
    Note("End");
    if (!setOnEnd.empty()) GetComponent<Animator>()->SetTrigger(setOnEnd);
  }
  void A() { Note("A"); }
  void B() { Note("B"); }
  void C() { Note("C"); }
  void Mark(std::string what) { Note("Mark " + what); }

  std::string Ops() const {
    std::string s;
    for (const auto& e : entries) s += (s.empty() ? "" : " ") + e.op;
    return s;
  }
  const Entry* Find(std::string_view op) const {
    for (const auto& e : entries)
      if (e.op == op) return &e;
    return nullptr;
  }

 private:
  void Note(std::string op) {
    auto* a = GetComponent<Animator>();
    entries.push_back({std::move(op), engine().time().frameCount, a->state, a->stateTime()});
  }
};

// A small fighter: an arm that swings while running and an attack with three events.
constexpr const char* kFighter = R"({
  "entry": "Run",
  "clips": {
    "Run": {"length": 0.5, "loop": true,
            "tracks": {"Arm": {"rotation": [[0, [0, 0, 0]], [0.25, [90, 0, 0]], [0.5, [0, 0, 0]]]}}},
    "Atk": {"length": 0.4,
            "tracks": {"Arm": {"position": [[0, [0, 0, 0]], [0.4, [0, 1, 0]]]}},
            "events": [{"time": 0, "op": "Begin"}, {"time": 0.15, "op": "Release"},
                       {"time": 0.4, "op": "End"}]},
    "Fall": {"length": 0.3, "tracks": {"Arm": {"scale": [[0, [1, 1, 1]], [0.3, [2, 2, 2]]]}},
             "events": [{"time": 0.3, "op": "Mark", "arg": "down"}]},
    "Pose": {"length": 1, "tracks": {"Arm": {"position": [[0, [0, 2, 0]]]}}}
  },
  "states": {
    "Run": {},
    "HandUp": {"clip": "Run"},
    "Atk": {"restart": true, "playToEnd": true},
    "Death": {"clip": "Fall"},
    "Still": {"clip": null},
    "Pose": {}
  },
  "transitions": [
    {"trigger": "Run", "to": "Run"},
    {"trigger": "HandUp", "to": "HandUp"},
    {"trigger": "Atk", "from": ["Run", "HandUp", "Atk"], "to": "Atk"},
    {"from": "Atk", "onEnd": true, "toPrevious": true},
    {"trigger": "Death", "to": "Death", "interrupt": true},
    {"trigger": "Still", "to": "Still"},
    {"trigger": "Pose", "from": "Still", "to": "Pose", "fade": 0.1}
  ]
})";

// A looping clip with events at its start, inside it and at its very end.
constexpr const char* kTicker = R"({
  "states": {"Tick": {}},
  "clips": {"Tick": {"length": 0.25, "loop": true,
                     "events": [{"time": 0, "op": "A"}, {"time": 0.1, "op": "B"}, {"time": 0.25, "op": "C"}]}}
})";

class AnimatorTest : public ::testing::Test {
 protected:
  /// Loads a scene of one "Hero" with an "Arm" child, playing `controller`.
  void Start(const std::string& controller, const std::string& animatorExtra = "") {
    w.types().Add<Animator>();
    w.types().Add<EventLog>();
    w.engine().AddModule(std::make_unique<AnimationModule>());
    w.AddResource("Anim/Test", controller);
    w.AddScene("S", R"({"objects": [{"name": "Hero", "components": [
        {"type": "Animator", "controller": "Anim/Test")" +
                        animatorExtra + R"(},
        {"type": "EventLog"}],
      "children": [{"name": "Arm"}]}]})");
    ASSERT_TRUE(w.Load("S").ok());
    hero = w.Find("Hero");
    animator = hero->GetComponent<Animator>();
    log = hero->GetComponent<EventLog>();
    arm = &hero->transform().GetChild(0);
  }
  /// Runs frames until the animator is in `state`, at most `limit` frames; false if it never is.
  bool RunUntil(const std::string& state, int limit = 200, double fps = 60) {
    for (int i = 0; i < limit; ++i) {
      w.Run(1, fps);
      if (animator->state == state) return true;
    }
    return false;
  }

  TestWorld w;
  GameObject* hero = nullptr;
  Animator* animator = nullptr;
  EventLog* log = nullptr;
  Transform* arm = nullptr;
};

TEST_F(AnimatorTest, TriggerStaysSetUntilATransitionUsesItThenIsUsedUp) {
  Start(kFighter);
  w.Run(1);
  animator->SetTrigger("Death");
  w.Run(1);
  ASSERT_EQ(animator->state, "Death");

  // No transition leads from Death on "Atk": it waits.
  animator->SetTrigger("Atk");
  w.Run(30);
  EXPECT_EQ(animator->state, "Death");
  EXPECT_TRUE(animator->IsTriggerSet("Atk"));

  // Through the operation, as a scene control would call it.
  const Json run = "Run";
  ASSERT_TRUE(CallOperation(*animator, "Play", &run));
  w.Run(1);
  EXPECT_EQ(animator->state, "Atk");
  EXPECT_FALSE(animator->IsTriggerSet("Atk"));

  // Used once: after the attack the fighter runs on and does not attack again.
  ASSERT_TRUE(RunUntil("Run"));
  w.Run(60);
  EXPECT_EQ(animator->state, "Run");
  EXPECT_EQ(log->Ops(), "Mark down Begin Release End");

  // A trigger no transition knows is refused with a warning rather than kept forever.
  LogCapture capture;
  animator->SetTrigger("Jump");
  EXPECT_FALSE(animator->IsTriggerSet("Jump"));
  EXPECT_TRUE(capture.Contains("no trigger 'Jump'"));
}

TEST_F(AnimatorTest, RunTriggerSetMidAttackIsTakenOnlyAfterTheEndEvent) {
  Start(kFighter);
  w.Run(1);
  animator->SetTrigger("Atk");
  w.Run(6);
  ASSERT_EQ(animator->state, "Atk");
  animator->SetTrigger("HandUp");
  animator->SetTrigger("Run");  // already running before the attack: still waits, and comes last
  std::vector<std::pair<int64_t, std::string>> states;
  for (int i = 0; i < 60; ++i) {
    w.Run(1);
    if (states.empty() || states.back().second != animator->state)
      states.emplace_back(w.engine().time().frameCount, animator->state);
  }
  const EventLog::Entry* end = log->Find("End");
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(log->Ops(), "Begin Release End");
  EXPECT_EQ(end->state, "Atk");
  EXPECT_FLOAT_EQ(static_cast<float>(end->stateTime), 0.4f);
  // The pending triggers, oldest first, one per frame, right after the clip's end.
  ASSERT_EQ(states.size(), 3u);
  EXPECT_EQ(states[0].second, "Atk");
  EXPECT_EQ(states[1], std::make_pair(end->frame + 1, std::string("HandUp")));
  EXPECT_EQ(states[2], std::make_pair(end->frame + 2, std::string("Run")));
}

TEST_F(AnimatorTest, DeathCutsTheAttackShortAndNoEndFollows) {
  Start(kFighter);
  w.Run(1);
  animator->SetTrigger("Atk");
  w.Run(12);
  animator->SetTrigger("Death");
  w.Run(1);
  EXPECT_EQ(animator->state, "Death");
  w.Run(60);
  EXPECT_EQ(log->Ops(), "Begin Release Mark down");  // an event's argument reaches its operation
  // A one-shot clip without a way out holds its last pose.
  EXPECT_EQ(arm->localScale(), Vector3(2, 2, 2));
}

TEST_F(AnimatorTest, ReFiringATriggerMidClip) {
  Start(kFighter);
  w.Run(1);
  animator->SetTrigger("Atk");
  w.Run(15);  // 0.25 s in: past the release
  ASSERT_EQ(log->Ops(), "Begin Release");
  animator->SetTrigger("Atk");
  w.Run(1);
  EXPECT_EQ(animator->state, "Atk");
  EXPECT_NEAR(animator->stateTime(), 1.0 / 60, 1e-9);
  ASSERT_TRUE(RunUntil("Run"));
  EXPECT_EQ(log->Ops(), "Begin Release Begin Release End");

  // A state that does not restart: the trigger is used up and the clip runs on.
  w.Run(10);
  const double before = animator->stateTime();
  animator->SetTrigger("Run");
  w.Run(1);
  EXPECT_FALSE(animator->IsTriggerSet("Run"));
  EXPECT_NEAR(animator->stateTime(), before + 1.0 / 60, 1e-9);
}

TEST_F(AnimatorTest, EndEventThatSetsTheTriggerAgainChainsAttacks) {
  Start(kFighter);
  log->setOnEnd = "Atk";
  w.Run(1);
  animator->SetTrigger("Atk");
  w.Run(60);  // 1 s: two whole attacks of 0.4 s and part of a third
  EXPECT_EQ(log->Ops(), "Begin Release End Begin Release End Begin Release");
  // Each attack starts on the frame after the previous one's end event.
  std::vector<int64_t> begins, ends;
  for (const auto& e : log->entries) {
    if (e.op == "Begin") begins.push_back(e.frame);
    if (e.op == "End") ends.push_back(e.frame);
  }
  ASSERT_EQ(begins.size(), 3u);
  EXPECT_EQ(begins[1], ends[0] + 1);
  EXPECT_EQ(begins[2], ends[1] + 1);
}

TEST_F(AnimatorTest, CuesSetTriggersOnTheirTimesRoundAfterRound) {
  w.types().Add<AnimatorCues>();
  Start(kFighter);
  auto& cues = hero->AddComponent<AnimatorCues>();
  cues.cues = {{0, "HandUp"}, {0.2f, "Atk"}};
  cues.repeat = 1;
  std::vector<std::string> seen;
  for (int i = 0; i < 120; ++i) {  // two rounds
    w.Run(1);
    if (seen.empty() || seen.back() != animator->state) seen.push_back(animator->state);
  }
  EXPECT_EQ(log->Ops(), "Begin Release End Begin Release End");
  // The first cue is taken in the frame the animator enters its entry state.
  const std::vector<std::string> expected{"HandUp", "Atk", "HandUp", "Atk", "HandUp"};
  EXPECT_EQ(seen, expected);
}

struct RateCase {
  double fps;
  float speed;
};

class AnimatorRates : public AnimatorTest, public ::testing::WithParamInterface<RateCase> {};

TEST_P(AnimatorRates, OneShotEventsFireInOrderOncePerPass) {
  const RateCase c = GetParam();
  Start(kFighter, R"(, "speed": )" + std::to_string(c.speed));
  w.Run(1, c.fps);
  animator->SetTrigger("Atk");
  ASSERT_TRUE(RunUntil("Run", 400, c.fps));
  w.Run(static_cast<int>(c.fps), c.fps);
  EXPECT_EQ(log->Ops(), "Begin Release End");
  const EventLog::Entry* end = log->Find("End");
  ASSERT_NE(end, nullptr);
  // The end event is raised on the frame that reaches the clip's end, with the clip at its end.
  EXPECT_FLOAT_EQ(static_cast<float>(end->stateTime), 0.4f);
  EXPECT_EQ(end->state, "Atk");
}

TEST_P(AnimatorRates, LoopEventsFireOncePerPassIncludingTheLastFrame) {
  const RateCase c = GetParam();
  Start(kTicker, R"(, "speed": )" + std::to_string(c.speed));
  // One second of clip time is four passes; the end of each pass comes before the next's start.
  const int frames = static_cast<int>(std::lround(c.fps / c.speed));
  w.Run(frames, c.fps);
  EXPECT_EQ(log->Ops(), "A B C A B C A B C A B C A");
}

INSTANTIATE_TEST_SUITE_P(Rates, AnimatorRates,
                         ::testing::Values(RateCase{20, 1}, RateCase{60, 1}, RateCase{144, 1},
                                           RateCase{20, 10}),  // a frame spans whole passes
                         [](const auto& info) {
                           return std::to_string(static_cast<int>(info.param.fps)) + "fps_x" +
                                  std::to_string(static_cast<int>(info.param.speed));
                         });

TEST_F(AnimatorTest, DisablingClearsTriggersAndEnablingStartsFromTheEntry) {
  Start(kFighter);
  w.Run(1);
  animator->SetTrigger("HandUp");
  w.Run(1);
  animator->SetTrigger("Atk");
  w.Run(6);
  animator->SetTrigger("Run");
  animator->SetEnabled(false);
  w.Run(30);
  EXPECT_EQ(animator->state, "Atk");  // stays where it was while disabled
  EXPECT_EQ(log->Ops(), "Begin");

  // Set while disabled: kept for the restart.
  animator->SetTrigger("Death");
  animator->SetEnabled(true);
  EXPECT_FALSE(animator->IsTriggerSet("Run"));
  w.Run(1);
  EXPECT_EQ(animator->state, "Death");  // from the entry, Run, straight on to Death
  EXPECT_EQ(log->Ops(), "Begin");

  // The same through the object: deactivating and reactivating it.
  animator->Play("HandUp");
  hero->SetActive(false);
  hero->SetActive(true);
  w.Run(1);
  EXPECT_EQ(animator->state, "Run");
  EXPECT_NEAR(animator->stateTime(), 1.0 / 60, 1e-9);
}

struct EndCase {
  const char* from;
  const char* back;
};

class AnimatorClipEnd : public AnimatorTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(AnimatorClipEnd, AttackReturnsToTheStateItWasFiredFrom) {
  Start(kFighter);
  w.Run(1);
  animator->SetTrigger(GetParam().from);
  w.Run(1);
  animator->SetTrigger("Atk");
  w.Run(1);
  // Re-firing keeps the state it came back to.
  w.Run(5);
  animator->SetTrigger("Atk");
  ASSERT_TRUE(RunUntil(GetParam().back));
  EXPECT_EQ(log->Ops(), "Begin Begin Release End");
  EXPECT_EQ(log->entries.back().frame + 1, w.engine().time().frameCount);
}

INSTANTIATE_TEST_SUITE_P(Ends, AnimatorClipEnd,
                         ::testing::Values(EndCase{"HandUp", "HandUp"}, EndCase{"Run", "Run"}),
                         [](const auto& info) { return std::string(info.param.from); });

TEST_F(AnimatorTest, TracksInterpolateAndFadesBlend) {
  Start(kFighter);
  w.Run(15);  // 0.25 s into the run: the arm's key of 90 degrees
  EXPECT_NEAR(arm->localEulerAngles().x, 90, 1e-3);
  w.Run(15);  // 0.5 s: a whole pass, back to 0
  EXPECT_NEAR(Quaternion::Angle(arm->localRotation(), Quaternion::identity()), 0, 1e-2);

  animator->SetTrigger("Atk");
  w.Run(12);  // 0.2 s into a straight line from 0 to 1 over 0.4 s
  EXPECT_NEAR(arm->localPosition().y, 0.5f, 1e-5);

  // Still holds the rest pose; Pose holds y = 2, reached through a fade of 0.1 s.
  animator->SetTrigger("Death");
  w.Run(1);
  animator->SetTrigger("Still");
  w.Run(1, 20);
  EXPECT_EQ(arm->localPosition(), Vector3::zero());
  EXPECT_EQ(arm->localScale(), Vector3::one());
  animator->SetTrigger("Pose");
  w.Run(1, 20);
  EXPECT_TRUE(animator->IsInTransition());
  EXPECT_NEAR(arm->localPosition().y, 1.0f, 1e-5);
  w.Run(1, 20);
  EXPECT_FALSE(animator->IsInTransition());
  EXPECT_NEAR(arm->localPosition().y, 2.0f, 1e-5);
}

TEST_F(AnimatorTest, SmoothTracksPassThroughTheirKeysWithoutCorners) {
  Start(R"({"states": {"Wave": {}}, "clips": {"Wave": {"length": 1, "interpolation": "smooth",
      "tracks": {"Arm": {"position": [[0, [0, 0, 0]], [0.5, [0, 1, 0]], [1, [0, 0, 0]]]}}}}})");
  std::vector<float> ys;
  for (int i = 0; i < 60; ++i) {
    w.Run(1);
    ys.push_back(arm->localPosition().y);
  }
  EXPECT_NEAR(ys[29], 1.0f, 1e-5);  // frame 30 is 0.5 s
  // Flat at the peak: the two frames either side are level with each other and below it.
  EXPECT_NEAR(ys[28], ys[30], 1e-5);
  EXPECT_LT(ys[28], 1.0f);
  // Eased out of the start: slower than the straight line there.
  EXPECT_LT(ys[2], 3.0f / 30);
}

struct BadCase {
  const char* what;
  const char* controller;  // nullptr: no file
  const char* expected;
  const char* path = "Anim/Bad";
};

class AnimatorBadData : public AnimatorTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(AnimatorBadData, IsReportedWithFileAndPlaceAndTheAnimatorStaysStill) {
  LogCapture capture;
  const BadCase c = GetParam();
  w.types().Add<Animator>();
  w.types().Add<EventLog>();
  w.engine().AddModule(std::make_unique<AnimationModule>());
  if (c.controller) w.AddResource("Anim/Bad", c.controller);
  w.AddScene("S", R"({"objects": [{"name": "Hero", "components": [
      {"type": "Animator", "controller": ")" +
                      std::string(c.path) + R"("}], "children": [{"name": "Arm"}]}]})");
  ASSERT_TRUE(w.Load("S").ok());
  w.Run(3);
  ASSERT_TRUE(w.engine().dataError().has_value());
  const std::string& error = *w.engine().dataError();
  EXPECT_NE(error.find(c.expected), std::string::npos) << error;
  EXPECT_NE(error.find("Hero"), std::string::npos) << error;
  EXPECT_TRUE(w.Find("Hero")->GetComponent<Animator>()->failed());
  EXPECT_EQ(w.Find("Hero")->GetComponent<Animator>()->state, "");
}

INSTANTIATE_TEST_SUITE_P(
    Data, AnimatorBadData,
    ::testing::Values(
        BadCase{"missing", nullptr, "Anim/Bad.json"},
        BadCase{"malformed", "{\"states\": ", "Anim/Bad.json: malformed JSON"},
        BadCase{"no_states", R"({"clips": {}})", "'states': expected"},
        BadCase{"unknown_state",
                R"({"states": {"A": {}}, "transitions": [{"trigger": "T", "to": "B"}]})",
                "transition 1, 'to': no state 'B'"},
        BadCase{
            "unordered_keys",
            R"({"states": {"A": {}}, "clips": {"A": {"tracks": {"Arm": {"position": [[0.5, [0,0,0]], [0.2, [0,0,0]]]}}}}})",
            "clip 'A', 'tracks/Arm/position': key times must increase"},
        BadCase{
            "key_beyond_a_float",
            R"({"states": {"A": {}}, "clips": {"A": {"tracks": {"Arm": {"position": [[0, [0,1e39,0]]]}}}}})",
            "clip 'A', 'tracks/Arm/position': a key's value is beyond the range of a float"},
        BadCase{
            "event_past_end",
            R"({"states": {"A": {}}, "clips": {"A": {"length": 0.2, "events": [{"time": 0.3, "op": "End"}]}}})",
            "clip 'A', 'length': the clip is"},
        BadCase{"typo", R"({"states": {"A": {"restrat": true}}})",
                "state 'A': unknown member 'restrat'"},
        BadCase{
            "missing_child",
            R"({"states": {"A": {}}, "clips": {"A": {"tracks": {"Leg": {"scale": [[0, [1,1,1]]]}}}}})",
            "a track animates 'Leg', which is no child of 'Hero'"},
        BadCase{
            "both_ways",
            R"({"states": {"A": {}}, "transitions": [{"trigger": "T", "onEnd": true, "to": "A"}]})",
            "on a trigger or on the clip's end, not both"},
        BadCase{"outside", nullptr, "leaves assets/resources/", "../scenes/S"}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace fw
