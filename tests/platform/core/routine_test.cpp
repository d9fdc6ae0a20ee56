// Timed routines and delayed calls: where each wait resumes, and what ends a routine.
#include <gtest/gtest.h>

#include "probe.h"
#include "support/test_world.h"

namespace fw::test {
namespace {

using Lines = std::vector<std::string>;

/// Runs the routine named by `mode` from its first frame and journals every resumption.
class Waiter final : public Component {
  FW_COMPONENT(Waiter)
 public:
  std::string mode;
  int count = 0;

  static void Reflect(TypeBuilder<Waiter>& t) {
    t.Field("mode", &Waiter::mode)
        .Field("count", &Waiter::count)
        .Op("Ping", &Waiter::Ping)
        .Op("Pong", &Waiter::Pong);
  }
  void Ping() { Note(engine(), "ping"); }
  void Pong() { Note(engine(), "pong"); }

  void OnFirstFrame() override {
    if (mode == "kinds") StartRoutine(Kinds());
    if (mode == "seconds") StartRoutine(Seconds());
    if (mode == "nested") StartRoutine(Nested());
    if (mode == "counter") StartRoutine(Counter());
    if (mode == "stepLoop") StartRoutine(StepLoop());
    if (mode == "handle") {
      RoutineHandle child = StartRoutine(Child(2));
      StartRoutine(AwaitHandle(child));
    }
  }

 private:
  Routine Kinds() {
    Note(engine(), "start");
    co_await WaitForNextFrame();
    Note(engine(), "next-frame");
    co_await WaitForEndOfFrame();
    Note(engine(), "end-of-frame");
    co_await WaitForEndOfFrame();
    Note(engine(), "end-of-frame again");
    co_await WaitForPhysicsStep();
    Note(engine(), "step " + std::to_string(engine().time().stepCount));
    co_await WaitForPhysicsStep();
    Note(engine(), "step " + std::to_string(engine().time().stepCount));
  }
  Routine Seconds() {
    co_await WaitForSeconds(0.5f);
    Note(engine(), "game 0.5");
    co_await WaitForRealSeconds(0.5f);
    Note(engine(), "real 0.5");
  }
  Routine Child(int frames) {
    for (int i = 0; i < frames; ++i) co_await WaitForNextFrame();
    Note(engine(), "child done");
  }
  Routine Nested() {
    Note(engine(), "parent start");
    co_await Child(3);
    Note(engine(), "parent resumed");
    co_await Child(0);  // ends at once: the parent carries on without a wait
    Note(engine(), "parent end");
  }
  Routine AwaitHandle(RoutineHandle h) {
    co_await h;
    Note(engine(), "handle resumed");
  }
  Routine Counter() {
    for (;;) {
      co_await WaitForNextFrame();
      ++count;
    }
  }
  Routine StepLoop() {
    for (;;) {
      co_await WaitForPhysicsStep();
      ++count;
    }
  }
};

class Routines : public testing::Test {
 protected:
  void SetUp() override {
    Journal().clear();
    w.types().Add<Probe>();
    w.types().Add<Waiter>();
    w.engine().AddModule(std::make_unique<StageProbe>());
  }
  void Load(const std::string& mode) {
    w.AddScene("S",
               R"({"objects": [{"name": "W", "components": [{"type": "Waiter", "mode": ")" + mode +
                   R"("}]}, {"name": "P", "components": [{"type": "Probe", "label": "P"}]}]})");
    const Status s = w.Load("S");
    ASSERT_TRUE(s.ok()) << s.message();
  }
  Waiter& waiter() { return *w.Find("W")->GetComponent<Waiter>(); }
  TestWorld w;
};

TEST_F(Routines, EveryWaitResumesInItsPlace) {
  Load("kinds");
  w.Run(4);
  // Started in the first-frame pass, it runs at once up to its first wait.
  EXPECT_EQ(FrameLines(1), (Lines{"[input]", "start", "P.FirstFrame", "P.Frame", "[advance]",
                                  "[animate]", "P.Late", "[render]", "[ended]"}));
  // Next frame: after the frame callbacks and tweens. End of frame: after rendering. A second
  // end-of-frame wait made while resuming from one is for the next frame.
  EXPECT_EQ(FrameLines(2),
            (Lines{"[input]", "P.Step", "[physics]", "P.Frame", "[advance]", "next-frame",
                   "[animate]", "P.Late", "[render]", "end-of-frame", "[ended]"}));
  // A step wait resumes after the step's module work; the next one waits for the next step.
  EXPECT_EQ(FrameLines(3),
            (Lines{"[input]", "P.Step", "[physics]", "P.Frame", "[advance]", "[animate]", "P.Late",
                   "[render]", "end-of-frame again", "[ended]"}));
  EXPECT_EQ(FrameLines(4), (Lines{"[input]", "P.Step", "[physics]", "step 3", "P.Frame",
                                  "[advance]", "[animate]", "P.Late", "[render]", "[ended]"}));
  w.Run(1);
  EXPECT_EQ(FrameLines(5), (Lines{"[input]", "P.Step", "[physics]", "step 4", "P.Frame",
                                  "[advance]", "[animate]", "P.Late", "[render]", "[ended]"}));
}

TEST_F(Routines, SecondsOfGameAndRealTime) {
  Load("seconds");
  w.engine().time().timeScale = 0.5f;
  // Started at frame 1 (game time 1/120 s): 0.5 game seconds at half speed take 60 frames.
  w.Run(70);
  auto frameOf = [](const std::string& what) {
    for (const auto& l : Journal())
      if (l.find(what) != std::string::npos) return std::stoi(l);
    return -1;
  };
  EXPECT_EQ(frameOf("game 0.5"), 61);
  // Then 0.5 real seconds: 30 frames whatever the time scale.
  EXPECT_EQ(frameOf("real 0.5"), -1);
  w.Run(30);
  EXPECT_EQ(frameOf("real 0.5"), 91);
}

TEST_F(Routines, WaitingForAnotherRoutine) {
  Load("nested");
  w.Run(5);
  Lines notes;
  for (const auto& l : Journal())
    if (l.find("parent") != std::string::npos || l.find("child") != std::string::npos)
      notes.push_back(l);
  EXPECT_EQ(notes, (Lines{"1 parent start", "4 child done", "4 parent resumed", "4 child done",
                          "4 parent end"}));
}

TEST_F(Routines, WaitingOnAHandle) {
  Load("handle");
  w.Run(4);
  Lines notes;
  for (const auto& l : Journal())
    if (l.find("done") != std::string::npos || l.find("resumed") != std::string::npos)
      notes.push_back(l);
  EXPECT_EQ(notes, (Lines{"3 child done", "3 handle resumed"}));
}

TEST_F(Routines, ALoopNeverSpinsWithinOneTurn) {
  Load("stepLoop");
  w.Run(1, 25.0);  // two steps in this frame: two turns, not a spin
  EXPECT_EQ(waiter().count, 2);
}

TEST_F(Routines, DeactivationAndDestructionEndARoutineButDisablingDoesNot) {
  Load("counter");
  w.Run(3);
  EXPECT_EQ(waiter().count, 2);
  waiter().SetEnabled(false);
  w.Run(2);
  EXPECT_EQ(waiter().count, 4) << "a disabled component's routine runs on";
  waiter().SetEnabled(true);
  GameObject* g = w.Find("W");
  g->SetActive(false);
  w.Run(3);
  g->SetActive(true);
  w.Run(3);
  EXPECT_EQ(g->GetComponent<Waiter>()->count, 4) << "deactivation ended it for good";

  // A fresh routine, then destruction.
  Journal().clear();
  Load("counter");
  w.Run(3);
  Ref<Waiter> r(waiter());
  w.engine().DestroyAtFrameEnd(*w.Find("W"));
  w.Run(3);
  EXPECT_FALSE(r);  // and nothing resumed into freed memory (the sanitizers watch this)
}

TEST_F(Routines, DeactivatingAParentEndsRoutinesBelow) {
  w.AddScene("S", R"({"objects": [{"name": "Top", "children": [
      {"name": "W", "components": [{"type": "Waiter", "mode": "counter"}]}]}]})");
  ASSERT_TRUE(w.Load("S").ok());
  w.Run(3);
  GameObject* top = w.Find("Top");
  Waiter* wt = w.Find("W")->GetComponent<Waiter>();
  top->SetActive(false);
  w.Run(2);
  top->SetActive(true);
  w.Run(2);
  EXPECT_EQ(wt->count, 2);
}

TEST_F(Routines, DelayedCallsByName) {
  Load("none");
  Waiter& wt = waiter();
  wt.Invoke("Ping", 0.1f);  // game time 0 now: due at 0.1 s, frame 6 at 60 fps
  w.Run(10);
  EXPECT_NE(std::find(Journal().begin(), Journal().end(), "6 ping"), Journal().end());

  // Deactivation keeps a delayed call; destruction drops it.
  Journal().clear();
  wt.Invoke("Ping", 0.05f);
  w.Find("W")->SetActive(false);
  w.Run(5);
  EXPECT_NE(std::find(Journal().begin(), Journal().end(), "13 ping"), Journal().end());
  wt.Invoke("Ping", 0.05f);
  GameObject* g = w.engine().roots()[0];
  g->SetActive(true);
  w.engine().DestroyAtFrameEnd(*g);
  Journal().clear();
  w.Run(5);
  for (const auto& l : Journal()) EXPECT_EQ(l.find("ping"), std::string::npos) << l;

  // An unknown operation is logged, not fatal.
  LogCapture log;
  GameObject& h = w.engine().CreateObject("H");
  h.AddComponent<Waiter>().Invoke("Nope", 0);
  w.Run(1);
  EXPECT_TRUE(log.Contains("has no operation 'Nope'"));
}

// Calls that fall due in one frame run in the order they fall due; calls due at the same time in
// the order they were made.
TEST_F(Routines, DelayedCallsDueInOneFrameRunInDueOrder) {
  struct Case {
    float pingAfter, pongAfter;
    std::vector<std::string> heard;
  };
  const Case cases[] = {
      {0.05f, 0.02f, {"1 pong", "1 ping"}},
      {0.02f, 0.05f, {"1 ping", "1 pong"}},
      {0.03f, 0.03f, {"1 ping", "1 pong"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "ping " << c.pingAfter << " pong " << c.pongAfter);
    TestWorld world;
    world.types().Add<Waiter>();
    world.AddScene("S", R"({"objects": [{"name": "W", "components": [{"type": "Waiter"}]}]})");
    ASSERT_TRUE(world.Load("S").ok());
    Waiter& wt = *world.Find("W")->GetComponent<Waiter>();
    Journal().clear();
    wt.Invoke("Ping", c.pingAfter);
    wt.Invoke("Pong", c.pongAfter);
    world.Run(1, 10);  // one frame of 0.1 s: both are due in it
    std::vector<std::string> heard;
    for (const auto& l : Journal())
      if (l.find("ping") != std::string::npos || l.find("pong") != std::string::npos)
        heard.push_back(l);
    EXPECT_EQ(heard, c.heard);
  }
}

}  // namespace
}  // namespace fw::test
