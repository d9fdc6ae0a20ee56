// The game's animated models as shipped in assets/resources/Models: the runner's states and the
// throw rhythm the game builds on, the chest's lid and the money counter's pop.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/anim/anim.h"
#include "platform/render/render.h"
#include "support/test_world.h"

namespace fw {
namespace {

using test::LogCapture;
using test::TestWorld;

/// Stands in for the game's runner component: answers the attack clip's events.
class Thrower final : public Component {
  FW_COMPONENT(Thrower)
 public:
  std::vector<std::string> events;
  // Runs parallel to events: Note pushes to both, so frames[i] is the frame in which events[i]
  // arrived.
  std::vector<int64_t> frames;
  Vector3 releasePoint;

  static void Reflect(TypeBuilder<Thrower>& t) {
    t.Op("StartAttack", &Thrower::StartAttack)
        .Op("ShootBomb", &Thrower::ShootBomb)
        .Op("EndAttack", &Thrower::EndAttack);
  }
  void StartAttack() { Note("StartAttack"); }
  void ShootBomb() {
    Note("ShootBomb");
    // The hand is sampled while the event is being handled, because the arm has moved on by the
    // time a test looks. The path must exist in the runner model, since the result of Find is used
    // directly. A second throw overwrites the first point.
    releasePoint = transform().Find("Hips/Torso/ArmR/HandR/ThrowPoint")->position();
  }
  void EndAttack() { Note("EndAttack"); }
  std::string Events() const {
    std::string s;
    // The separator is added before every entry but the first, so two events give "StartAttack
    // ShootBomb" with no stray space to upset the comparisons.
    for (const auto& e : events) s += (s.empty() ? "" : " ") + e;
    return s;
  }

 private:
  void Note(std::string e) {
    events.push_back(std::move(e));
    frames.push_back(engine().time().frameCount);
  }
};

std::string ReadAsset(const std::string& path) {
  // The extension is appended as text, so "Models/Runner.controller" becomes
  // "Models/Runner.controller.json" and keeps its ".controller" part.
  return test::Slurp(std::filesystem::path(FUSEWAY_ASSETS_DIR) / "resources" / (path + ".json"));
}

class ModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    w.types().Add<Animator>();
    w.types().Add<Thrower>();
    RegisterRenderComponents(w.types());
    w.engine().AddModule(std::make_unique<AnimationModule>());
    for (const char* p : {"Models/Runner", "Models/Runner.controller", "Models/Chest",
                          "Models/Chest.controller", "Models/MoneyCounter.controller"}) {
      // Each text is registered under the same path that the scenes use in "template" and
      // "controller". An asset that reads as empty ends the setup here with its path in the
      // message.
      const std::string text = ReadAsset(p);
      ASSERT_FALSE(text.empty()) << p;
      w.AddResource(p, text);
    }
  }
  /// A scene with the runner (and a Thrower on it) and a chest.
  void LoadRunner() {
    w.AddScene("S", R"({"objects": [
        {"template": "Models/Runner", "name": "Runner", "components": [{"type": "Thrower"}]},
        {"template": "Models/Chest", "name": "Chest", "position": [3, 0, 0]}]})");
    ASSERT_TRUE(w.Load("S").ok());
    runner = w.Find("Runner");
    animator = runner->GetComponent<Animator>();
    thrower = runner->GetComponent<Thrower>();
    // One frame runs before the checks, so each test that calls this starts with the runner in
    // Idle and no data error reported.
    w.Run(1);
    ASSERT_EQ(animator->state, "Idle");
    ASSERT_FALSE(w.engine().dataError()) << *w.engine().dataError();
  }
  Vector3 At(const char* path) { return runner->transform().Find(path)->position(); }

  TestWorld w;
  // These three point into the loaded scene and stay null until LoadRunner has run; the fixture
  // does not own them.
  GameObject* runner = nullptr;
  Animator* animator = nullptr;
  Thrower* thrower = nullptr;
};

TEST_F(ModelTest, ThrowFromTheHandsUpRunHasThreeEventsAndWaitsForItsEnd) {
  LoadRunner();
  animator->SetTrigger("HandUpRun");
  w.Run(30);
  ASSERT_EQ(animator->state, "HandUpRun");
  animator->SetTrigger("Atk");
  w.Run(1);
  // A trigger set between frames takes effect in the next one. This is that frame, and StartAttack
  // is expected in it too.
  const int64_t fired = w.engine().time().frameCount;
  w.Run(4);
  animator->SetTrigger("NormalRun");  // the stack ran out mid-throw
  int64_t left = 0;
  // Stops at the first frame outside Atk. If the throw never ends, left stays 0 after 60 frames
  // and the comparison with the EndAttack frame fails.
  for (int i = 0; i < 60 && !left; ++i) {
    w.Run(1);
    if (animator->state != "Atk") left = w.engine().time().frameCount;
  }
  EXPECT_EQ(thrower->Events(), "StartAttack ShootBomb EndAttack");
  ASSERT_EQ(thrower->frames.size(), 3u);
  EXPECT_EQ(thrower->frames[0], fired);
  // The + 1 counts both the first and the last frame. An EndAttack 23 frames after the start makes
  // 24 frames, or 0.4 s; the bounds below admit 21 to 30 frames.
  const double seconds = static_cast<double>(thrower->frames[2] - fired + 1) / 60;
  EXPECT_GE(seconds, 0.35);
  EXPECT_LE(seconds, 0.5);
  // The state still reads Atk in the frame of EndAttack. The waiting NormalRun takes over one
  // frame later, so the event is not lost to the transition.
  EXPECT_EQ(left, thrower->frames[2] + 1);
  EXPECT_EQ(animator->state, "NormalRun");
  // The item leaves from above the head and in front of the body.
  EXPECT_GT(thrower->releasePoint.y, 1.6f);
  EXPECT_GT(thrower->releasePoint.z, 0.1f);
}

TEST_F(ModelTest, ThrowReturnsToWhereItWasFiredAndCanBeFiredAgainMidway) {
  LoadRunner();
  animator->SetTrigger("IdleHandUp");
  w.Run(20);
  animator->SetTrigger("Atk");
  // Fifteen frames are enough for ShootBomb but too few for EndAttack, so the second trigger
  // restarts the clip and the expected list holds one EndAttack for two starts.
  w.Run(15);
  animator->SetTrigger("Atk");
  for (int i = 0; i < 60 && animator->state == "Atk"; ++i) w.Run(1);
  EXPECT_EQ(thrower->Events(), "StartAttack ShootBomb StartAttack ShootBomb EndAttack");
  EXPECT_EQ(animator->state, "IdleHandUp");
}

struct CutCase {
  // Serves as trigger, as the name of the state expected after it and as the suffix of the test
  // name.
  const char* trigger;
  // False means the clip ends in a resting pose, which makes the head height worth checking; a
  // looping clip has no final pose.
  bool loops;
};

class ModelCut : public ModelTest, public ::testing::WithParamInterface<CutCase> {};

TEST_P(ModelCut, DeathAndDanceCutIntoTheThrowAndNoEndFollows) {
  LoadRunner();
  animator->SetTrigger("HandUpRun");
  w.Run(10);
  animator->SetTrigger("Atk");
  // After three frames StartAttack has fired and ShootBomb has not, so the cut comes before the
  // release.
  w.Run(3);
  animator->SetTrigger(GetParam().trigger);
  w.Run(1);
  EXPECT_EQ(animator->state, GetParam().trigger);
  // Two seconds outlast the rest of the throw, so a ShootBomb or EndAttack that survived the cut
  // would show up in the events.
  w.Run(120);
  EXPECT_EQ(thrower->Events(), "StartAttack");
  EXPECT_EQ(animator->state, GetParam().trigger);
  if (!GetParam().loops) {
    EXPECT_LT(At("Hips/Torso/Head").y, 0.5f);  // lying on the ground
  }
}

INSTANTIATE_TEST_SUITE_P(Cuts, ModelCut,
                         ::testing::Values(CutCase{"Death", false}, CutCase{"Dance", true}),
                         [](const auto& info) { return std::string(info.param.trigger); });

class ModelStates : public ModelTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ModelStates, EveryStateKeepsTheFeetOnTheGroundAndMoves) {
  LoadRunner();
  const std::string state = GetParam();
  // Atk is entered from IdleHandUp, the other states straight from Idle. The frame that follows
  // lets this first trigger take effect before the second is set.
  if (state == "Atk") animator->SetTrigger("IdleHandUp");
  w.Run(1);
  animator->SetTrigger(state);
  w.Run(1);
  ASSERT_EQ(animator->state, state);
  // The starting values lie far outside the runner's size, so the first sample replaces each of
  // them.
  float lowest = 10, highestHead = -10, lowestHead = 10;
  const Vector3 start = At("Hips/Torso/ArmR/HandR");
  float handTravel = 0;
  for (int i = 0; i < 24; ++i) {  // 0.4 s
    w.Run(1);
    lowest = std::min({lowest, At("Hips/LegL/FootL").y, At("Hips/LegR/FootR").y});
    highestHead = std::max(highestHead, At("Hips/Torso/Head").y);
    lowestHead = std::min(lowestHead, At("Hips/Torso/Head").y);
    // Keeps the greatest distance from the starting point, not the last one, so a looping hand
    // that comes back to where it began still counts as moving.
    handTravel = std::max(handTravel, Vector3::Distance(start, At("Hips/Torso/ArmR/HandR")));
  }
  EXPECT_GT(lowest, -0.05f) << "a foot sinks into the ground";
  if (state != "Death") {
    EXPECT_GT(lowestHead, 1.3f) << "the runner crouches or falls";
  }
  EXPECT_GT(handTravel, 0.002f) << "the hand stands still";
  EXPECT_LT(highestHead, 2.0f);
}

// No name function is given, so gtest numbers these cases 0 to 6 in this order.
INSTANTIATE_TEST_SUITE_P(States, ModelStates,
                         ::testing::Values("Idle", "NormalRun", "HandUpRun", "IdleHandUp", "Atk",
                                           "Death", "Dance"));

TEST_F(ModelTest, ChestOpensOnceAndStaysOpen) {
  LoadRunner();
  GameObject* chest = w.Find("Chest");
  auto* a = chest->GetComponent<Animator>();
  Transform* lid = chest->transform().Find("Body/Lid");
  w.Run(30);
  EXPECT_EQ(Quaternion::Angle(lid->localRotation(), Quaternion::identity()), 0.0f);
  a->SetTrigger("Open");
  w.Run(60);
  EXPECT_EQ(a->state, "Open");
  // With the lid turned by -110 degrees, a point 0.7 in front of the hinge rises by 0.7 *
  // sin(110°), about 0.66, which clears the 0.5 asked for below.
  EXPECT_NEAR(Quaternion::Angle(lid->localRotation(), Quaternion::Euler(-110, 0, 0)), 0, 0.01);
  // The lid's front edge is now above the hinge.
  EXPECT_GT(lid->TransformPoint({0, 0, 0.7f}).y, lid->position().y + 0.5f);
  EXPECT_EQ(chest->transform().Find("Body")->localScale(), Vector3::one());
}

TEST_F(ModelTest, CounterPopsWhenEnabledOrBlownAndSettles) {
  // As the interface uses it: disabled until the first coins, then enabled, then blown.
  w.AddScene("S", R"({"objects": [{"name": "Money", "components": [
      {"type": "Animator", "controller": "Models/MoneyCounter.controller", "enabled": false}]}]})");
  ASSERT_TRUE(w.Load("S").ok());
  GameObject* money = w.Find("Money");
  auto* a = money->GetComponent<Animator>();
  w.Run(10);
  EXPECT_EQ(money->transform().localScale(), Vector3::one());
  // Runs the given number of frames and returns the largest x scale seen after any of them, since
  // the pop may be past its peak when the frames are over.
  auto peakOver = [&](int frames) {
    float peak = 0;
    for (int i = 0; i < frames; ++i) {
      w.Run(1);
      peak = std::max(peak, money->transform().localScale().x);
    }
    return peak;
  };
  // Enabling alone must start the pop; no trigger is set before the first peak is measured.
  a->SetEnabled(true);
  EXPECT_GT(peakOver(6), 1.25f);
  a->SetTrigger("Blow");  // mid-pop: starts over
  w.Run(1);
  // One frame is about 0.0167 s, so only a state that has just restarted passes. Without the
  // restart, the time would include the six frames already played.
  EXPECT_LT(a->stateTime(), 0.02);
  w.Run(20);
  EXPECT_EQ(a->state, "Idle");
  EXPECT_EQ(money->transform().localScale(), Vector3::one());
  a->SetTrigger("Blow");
  EXPECT_GT(peakOver(6), 1.25f);
}

}  // namespace
}  // namespace fw
