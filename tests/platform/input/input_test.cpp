// SDL events into the engine's pointer state: synthesised events, fed to the pump frame by frame.
#include <gtest/gtest.h>

#include "platform/input/sdl_input.h"
#include "support/test_world.h"

namespace fw {
namespace {

SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

SDL_Event Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  if (type == SDL_MOUSEMOTION) {
    e.motion.x = x;
    e.motion.y = y;
    e.motion.which = which;
  } else {
    e.button.x = x;
    e.button.y = y;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.which = which;
  }
  return e;
}

SDL_Event Key(SDL_Keycode key) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = key;
  return e;
}

class Pump : public ::testing::Test {
 protected:
  Pump() {
    w.engine().screen() = {1000, 2000};
    w.AddScene("Empty", R"({"objects": []})");
    EXPECT_TRUE(w.Load("Empty").ok());
  }
  /// Runs one frame after handing the pump these events.
  void Frame(std::initializer_list<SDL_Event> events) {
    for (const SDL_Event& e : events) pump.Handle(w.engine(), e);
    w.Run(1);
  }
  const Input& in() { return w.engine().input(); }
  test::TestWorld w;
  SdlEventPump pump{[] { return 2.0f; }};  // a high-DPI window: two pixels per point
};

TEST_F(Pump, TouchPhasesOverSeveralFrames) {
  struct Step {
    std::vector<SDL_Event> events;
    int count;
    TouchPhase phase;
    Vector2 position;
  };
  const Step steps[] = {
      {{Finger(SDL_FINGERDOWN, 77, 0.25f, 0.75f)}, 1, TouchPhase::Began, {250, 500}},
      {{}, 1, TouchPhase::Stationary, {250, 500}},
      {{Finger(SDL_FINGERMOTION, 77, 0.5f, 0.5f)}, 1, TouchPhase::Moved, {500, 1000}},
      {{}, 1, TouchPhase::Stationary, {500, 1000}},
      {{Finger(SDL_FINGERUP, 77, 0.5f, 0.25f)}, 1, TouchPhase::Ended, {500, 1500}},
      {{}, 0, TouchPhase::Ended, {}},
  };
  int frame = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE("frame " + std::to_string(++frame));
    for (const SDL_Event& e : s.events) pump.Handle(w.engine(), e);
    w.Run(1);
    ASSERT_EQ(in().touchCount(), s.count);
    if (!s.count) continue;
    EXPECT_EQ(in().GetTouch(0).phase, s.phase);
    EXPECT_EQ(in().GetTouch(0).position, s.position);
    EXPECT_EQ(in().GetTouch(0).fingerId, 0) << "SDL's finger id becomes a small one";
  }
}

TEST_F(Pump, MouseDownAndUpWithinOneFrameIsStillAPressAndARelease) {
  Frame({Mouse(SDL_MOUSEBUTTONDOWN, 100, 100), Mouse(SDL_MOUSEBUTTONUP, 100, 100)});
  EXPECT_TRUE(in().GetMouseButtonDown(0));
  EXPECT_TRUE(in().GetMouseButtonUp(0));
  EXPECT_FALSE(in().GetMouseButton(0));
  // Window points (100, 100) from the top-left are pixels (200, 2000 - 200) from the bottom-left.
  EXPECT_EQ(in().mousePosition(), Vector3(200, 1800, 0));
  Frame({});
  EXPECT_FALSE(in().GetMouseButtonDown(0));
  EXPECT_FALSE(in().GetMouseButtonUp(0));
}

TEST_F(Pump, MouseHeldAcrossFrames) {
  Frame({Mouse(SDL_MOUSEBUTTONDOWN, 10, 10)});
  EXPECT_TRUE(in().GetMouseButtonDown(0) && in().GetMouseButton(0));
  Frame({Mouse(SDL_MOUSEMOTION, 50, 10)});
  EXPECT_FALSE(in().GetMouseButtonDown(0));
  EXPECT_TRUE(in().GetMouseButton(0));
  EXPECT_EQ(in().mousePosition().x, 100);
  Frame({Mouse(SDL_MOUSEBUTTONUP, 50, 10)});
  EXPECT_TRUE(in().GetMouseButtonUp(0));
}

TEST_F(Pump, FirstTouchDrivesThePrimaryPointerAndSdlsMadeUpMouseIsIgnored) {
  Frame({Finger(SDL_FINGERDOWN, 5, 0.125f, 0.875f),
         Mouse(SDL_MOUSEBUTTONDOWN, 999, 999, SDL_TOUCH_MOUSEID)});
  EXPECT_TRUE(in().GetMouseButtonDown(0));
  EXPECT_EQ(in().mousePosition(), Vector3(125, 250, 0));
  Frame({Finger(SDL_FINGERDOWN, 9, 0.875f, 0.125f)});  // a second finger does not move the pointer
  EXPECT_EQ(in().touchCount(), 2);
  EXPECT_EQ(in().GetTouch(1).fingerId, 1);
  EXPECT_EQ(in().mousePosition(), Vector3(125, 250, 0));
  Frame({Finger(SDL_FINGERMOTION, 5, 0.25f, 0.875f), Finger(SDL_FINGERMOTION, 9, 0.75f, 0.125f)});
  EXPECT_EQ(in().mousePosition(), Vector3(250, 250, 0));
  Frame({Finger(SDL_FINGERUP, 5, 0.25f, 0.875f)});
  EXPECT_TRUE(in().GetMouseButtonUp(0));
  Frame({Finger(SDL_FINGERDOWN, 11, 0.5f, 0.5f)});  // the freed id 0 is given again
  ASSERT_EQ(in().touchCount(), 2);
  EXPECT_EQ(in().GetTouch(1).fingerId, 0);
}

TEST_F(Pump, EscapeClosesTheNewestDialogFirstThenQuitsAndF1Toggles) {
  int closed = 0, toggles = 0;
  bool dialogOpen = true;
  pump.AddEscapeHandler([&] { return false; });
  const int dialog = pump.AddEscapeHandler([&] {
    if (!dialogOpen) return false;
    dialogOpen = false;
    ++closed;
    return true;
  });
  pump.SetDebugToggle([&] { ++toggles; });
  Frame({Key(SDLK_F1), Key(SDLK_F1), Key(SDLK_ESCAPE)});
  EXPECT_EQ(toggles, 2);
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(w.engine().quitRequested());
  pump.RemoveEscapeHandler(dialog);
  Frame({Key(SDLK_ESCAPE)});
  EXPECT_TRUE(w.engine().quitRequested());
}

TEST_F(Pump, ClosingTheWindowQuits) {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  Frame({quit});
  EXPECT_TRUE(w.engine().quitRequested());
}

}  // namespace
}  // namespace fw
