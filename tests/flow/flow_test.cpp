// Login stamps, the touch input dispatcher and the game manager's singleton rule.
#include <gtest/gtest.h>

#include "data/g.h"
#include "flow/game_manager.h"
#include "flow/game_types.h"
#include "flow/prepare.h"
#include "flow/user_input.h"
#include "platform/storage/storage.h"
#include "support/test_world.h"

namespace fuseway {

namespace {

using fw::test::TestWorld;

// The stamp is the tick count with bit 63 set, read as a signed number. For 1970 the count is
// 621355968000000000, and adding it to the lowest 64-bit value gives -8602016068854775808.
TEST(LoginStamp, KnownInstants) {
  // 100 ns ticks since 0001-01-01 UTC, bit 63 set: the text is negative.
  const std::pair<std::time_t, int64_t> cases[] = {
      {0, -8602016068854775808LL},           // 1970-01-01 00:00:00 UTC
      {946684800, -8592549220854775808LL},   // 2000-01-01 00:00:00 UTC
      {1797984000, -8584036228854775808LL},  // 2026-12-23 00:00:00 UTC
  };
  for (auto [seconds, stamp] : cases) {
    EXPECT_EQ(LoginStamp(seconds), stamp) << seconds;
    // The shifts are done on an unsigned copy, so that the sign bit is not smeared into the
    // result.
    const auto bits = static_cast<uint64_t>(LoginStamp(seconds));
    EXPECT_TRUE(bits >> 63);
    EXPECT_FALSE((bits >> 62) & 1);
  }
  // The second argument is added as ticks of 100 ns, so 1234567 is 0.1234567 seconds.
  EXPECT_EQ(LoginStamp(0, 1234567), -8602016068854775808LL + 1234567);
}

// Records each callback as its name and whole x. The callbacks hold a pointer to this object, so
// it must stay in place and outlive the UserInput it makes.
struct Calls {
  std::vector<std::string> log;
  UserInput Make(fw::Engine& e) {
    auto rec = [this](const char* what) {
      return [this, what](fw::Vector2 p) {
        // The cast drops the fraction, so a pointer at 100.5 is logged as 100.
        log.push_back(std::string(what) + " " + std::to_string(int(p.x)));
      };
    };
    return UserInput(e, rec("start"), rec("move"), rec("stationary"), rec("end"));
  }
};

TEST(UserInput, MousePathAndMask) {
  TestWorld w;
  fw::Input& in = w.engine().input();
  in.SetControlTest([](fw::Vector2 p) { return p.x >= 500; });  // the right half is a control
  Calls calls;
  UserInput ui = calls.Make(w.engine());
  // One frame as the dispatcher sees it: queued events take effect at Sample(), so UserControl()
  // has to come after it.
  auto frame = [&](std::initializer_list<fw::PointerEvent> events, bool mask) {
    for (const auto& e : events) in.Queue(e);
    in.Sample();
    ui.UserControl(mask);
  };
  using K = fw::PointerEvent::Kind;
  frame({{K::MouseDown, {100, 0}}}, true);     // start, then move: 100 px from the last poll at 0
  frame({}, true);                             // held still: stationary
  frame({{K::MouseMove, {100.5f, 0}}}, true);  // under the threshold: stationary
  frame({{K::MouseMove, {600, 0}}}, true);     // over a control with the mask: ignored
  frame({{K::MouseUp, {600, 0}}}, true);       // released over it: ignored, so `moving` stays set
  EXPECT_TRUE(ui.moving);
  frame({{K::MouseDown, {100, 0}}}, true);  // the next press reports no start
  frame({{K::MouseUp, {100, 0}}}, false);
  // The second "move 100" belongs to the later press: `moving` was still set, so that press is
  // taken as a drag already under way.
  EXPECT_EQ(calls.log, (std::vector<std::string>{"start 100", "move 100", "stationary 100",
                                                 "stationary 100", "move 100", "end 100"}));
  EXPECT_FALSE(ui.moving);
}

// Unlike the mouse path, where a press gives a start and a move in one frame, each frame here
// yields at most one callback, chosen by the touch's phase.
TEST(UserInput, TouchPathReportsThePhaseAndNothingForCancel) {
  TestWorld w;
  fw::Input& in = w.engine().input();
  Calls calls;
  UserInput ui = calls.Make(w.engine());
  using K = fw::PointerEvent::Kind;
  auto frame = [&](std::initializer_list<fw::PointerEvent> events) {
    for (const auto& e : events) in.Queue(e);
    in.Sample();
    ui.UserControl(true);
  };
  frame({{K::TouchDown, {10, 0}, 3}});
  frame({{K::TouchMove, {20, 0}, 3}});
  // No event arrives, but the finger is still down, so the frame counts as stationary.
  frame({});
  frame({{K::TouchUp, {20, 0}, 3}});
  frame({{K::TouchDown, {30, 0}, 4}});
  // A cancelled touch gives no end, so code that acts on start cannot count on an end following
  // it.
  frame({{K::TouchCancel, {30, 0}, 4}});
  EXPECT_EQ(calls.log, (std::vector<std::string>{"start 10", "move 20", "stationary 20", "end 20",
                                                 "start 30"}));
}

TEST(GameManager, ASecondOneDestroysItsOwnObject) {
  TestWorld w;
  // The scene below names its component by type, so the type has to be registered before the load.
  RegisterGameComponents(w.types());
  fw::InstallStorage(w.engine(), fw::Preferences::InMemory(&w.engine()));
  G::dc = DataCenter{};
  w.AddResource("game_data",
                R"({"levels": [{"id": 1, "showAd": 0}], "adsConfig": {"retryAdSeq": []}})");
  w.AddScene("S", R"({"objects": [
    {"name": "First", "components": [{"type": "GameManager"}]},
    {"name": "Second", "components": [{"type": "GameManager"}]}]})");
  ASSERT_TRUE(w.Load("S").ok());
  w.Run(2);
  // This is an ASSERT because First is dereferenced below.
  ASSERT_NE(w.Find("First"), nullptr);
  EXPECT_EQ(w.Find("Second"), nullptr);
  EXPECT_EQ(GameManager::instance.get(), w.Find("First")->GetComponent<GameManager>());
  EXPECT_EQ(GameManager::instance->gp, GamePhase::Prepare);
}

}  // namespace

}  // namespace fuseway
