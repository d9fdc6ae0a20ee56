// Pause, Back and Submit in the real play scene, with keys and window events arriving the way a
// window's do: pushed on SDL's queue and polled by the event pump in the frame's input stage.
#include <SDL.h>

#include <functional>

#include "character/character_control.h"
#include "platform/input/sdl_input.h"
#include "play_screens.h"
#include "ui/audio_manager.h"

namespace fuseway {

namespace {

using ui_test::PlayScreens;

class Desk : public PlayScreens {
 public:
  void SetUp() override {
    PlayScreens::SetUp();
    w.engine().AddModule(std::make_unique<fw::SdlEventPump>());
  }
  void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
  /// A key pressed in one frame and let go in the next.
  void Press(SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    Push(e);
    w.Run(1);
    e.type = SDL_KEYUP;
    Push(e);
    w.Run(1);
  }
  void Hold(SDL_Keycode key, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = key;
    Push(e);
  }
  void Window(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    Push(e);
    w.Run(1);
  }
  GameManager& gm() { return *GameManager::instance; }
  float timeScale() { return w.engine().time().timeScale; }
  /// PLAY pressed, the camera's glide waited out, and the first press that starts the run.
  void StartRun() {
    Tap("HUD/Tip/TipText/StartButton");
    w.Run(40);
    Tap("HUD");  // a press anywhere (the HUD's own rect takes no pointer)
    w.Run(2);    // the first physics step since the press has seen it
    ASSERT_EQ(gm().gp, GamePhase::Play);
  }
  std::string Open() {
    std::string s;
    for (const char* d : {"Settings", "CompleteGuide", "GMPanel", "Pause/Panel", "Pause/Quit"})
      if (Shown(d)) s += std::string(d) + " ";
    return s;
  }
};

// Each case lists what is open after the first Escape, the second and so on. Settings opened
// during the run read "", "Pause/Panel ", "": the first press closes the settings, the second
// pauses, the third resumes.
TEST_F(Desk, EscapeClosesTheTopmostDialogElsePausesTheRunOrAsksToQuit) {
  struct Case {
    const char* what;
    std::function<void(Desk&)> before;
    std::vector<std::string> openAfterEachEscape;
  };
  // Captures the pointer, not the text, which is fine for the string literals passed here since
  // they live as long as the program.
  const auto tap = [](const char* path) { return [path](Desk& d) { d.Tap(path); }; };
  const Case cases[] = {
      {"start screen", [](Desk&) {}, {"Pause/Quit ", ""}},
      {"settings on the start screen", tap("Menu/SettingsButton"), {"", "Pause/Quit "}},
      {"guide", tap("Menu/HelpButton"), {"", "Pause/Quit "}},
      {"test panel", tap("HUD/Tip/DebugOpener"), {"", "Pause/Quit "}},
      {"during the run", [](Desk& d) { d.StartRun(); }, {"Pause/Panel ", ""}},
      {"settings during the run",
       [](Desk& d) {
         d.StartRun();
         d.Tap("Pause/RunButtons/SettingsButton");
       },
       {"", "Pause/Panel ", ""}},
      {"settings from the pause panel",
       [](Desk& d) {
         d.StartRun();
         d.Tap("Pause/RunButtons/PauseButton");
         d.Tap("Pause/Panel/Card/SettingsButton");
       },
       {"Pause/Panel ", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start();
    c.before(*this);
    for (const std::string& open : c.openAfterEachEscape) {
      Press(SDLK_ESCAPE);
      EXPECT_EQ(Open(), open);
      // Only the pause panel stops time. The question whether to quit leaves the scale at 1.
      EXPECT_EQ(timeScale(), open == "Pause/Panel " ? 0.0f : 1.0f);
    }
    EXPECT_FALSE(w.engine().quitRequested()) << "Escape never quits by itself";
  }
}

TEST_F(Desk, EscapeInTheShopLeadsBackToThePlayScene) {
  ASSERT_TRUE(w.Load("ShopScene").ok());
  w.Run(1);
  Press(SDLK_ESCAPE);
  w.Run(1);
  EXPECT_EQ(w.engine().activeScene(), "PlayScene");
  EXPECT_FALSE(w.engine().quitRequested());
}

TEST_F(Desk, QuitIsAskedAndYesQuits) {
  Start();
  Press(SDLK_ESCAPE);
  ASSERT_EQ(Open(), "Pause/Quit ");
  Press(SDLK_RETURN);  // Yes is the question's primary control
  EXPECT_TRUE(w.engine().quitRequested());
}

// Follows one key through the screens: its effect depends on what is on top, so every step first
// checks that nothing beneath the open panel was pressed.
TEST_F(Desk, EnterPressesPlayThenStartsTheRunThenRetriesAfterAFall) {
  Start();
  Tap("HUD/Tip/DebugOpener");
  Press(SDLK_RETURN);
  EXPECT_EQ(Open(), "GMPanel ") << "PLAY is out of reach under the panel, which has no primary";
  EXPECT_TRUE(Shown("HUD/Tip/TipText"));
  Press(SDLK_ESCAPE);
  Tap("Menu/SettingsButton");
  Press(SDLK_RETURN);
  EXPECT_EQ(Open(), "") << "OK closed the settings";
  EXPECT_TRUE(Shown("HUD/Tip/TipText")) << "and PLAY under them was not pressed";
  Press(SDLK_RETURN);
  EXPECT_FALSE(Shown("HUD/Tip/TipText")) << "PLAY was pressed";
  w.Run(40);
  // PLAY alone does not start the run. Pinning the phase here shows that the Space below is what
  // moves it to Play.
  ASSERT_EQ(gm().gp, GamePhase::Start);
  Press(SDLK_SPACE);
  EXPECT_EQ(gm().gp, GamePhase::Play) << "with no control to press, Submit starts the run";
  // Shows the result directly, without playing through a fall.
  gm().ShowResult(false);
  w.Run(1);
  Press(SDLK_RETURN);
  w.Run(1);
  EXPECT_EQ(loads, 1) << "Retry reloaded the level";
}

TEST_F(Desk, LosingFocusPausesEverythingAndOnlyThePlayerResumes) {
  Start();
  StartRun();
  // Started by hand so that there is music playing for the focus loss to pause.
  AudioManager::instance->srcBgm->Play();
  w.Run(2);
  // Cleared so that the first record afterwards belongs to the focus loss. "effects" is the name
  // the recording backend gives to its stop of all one-shots.
  sounds.clear();
  Window(SDL_WINDOWEVENT_FOCUS_LOST);
  EXPECT_EQ(Open(), "Pause/Panel ");
  EXPECT_EQ(timeScale(), 0.0f);
  EXPECT_TRUE(AudioManager::instance->srcBgm->paused);
  ASSERT_FALSE(sounds.empty());
  EXPECT_EQ(sounds.front().clip, "effects") << "the effects were stopped";
  const fw::Vector3 at = w.Find("Character")->transform().position();
  Window(SDL_WINDOWEVENT_FOCUS_GAINED);
  Window(SDL_WINDOWEVENT_RESTORED);
  // Long enough for a moving runner to show a change, so an exactly equal position means it stood
  // still.
  w.Run(30);
  EXPECT_EQ(Open(), "Pause/Panel ") << "focus back resumes nothing";
  EXPECT_EQ(w.Find("Character")->transform().position(), at) << "the runner stands still";
  Tap("Pause/Panel/Card/ResumeButton");
  EXPECT_EQ(Open(), "");
  EXPECT_EQ(timeScale(), 1.0f);
  EXPECT_FALSE(AudioManager::instance->srcBgm->paused);
  w.Run(10);
  EXPECT_GT(w.Find("Character")->transform().position().z, at.z);
}

// The pause screen's pointer is the interface's: while the run waits for its first touch, the
// taps that resume it (and any before them on the paused screen) do not start the run.
TEST_F(Desk, TapsOnThePausedScreenDoNotStartTheRun) {
  Start();
  Tap("HUD/Tip/TipText/StartButton");
  w.Run(40);
  ASSERT_EQ(gm().gp, GamePhase::Start);
  Window(SDL_WINDOWEVENT_FOCUS_LOST);
  ASSERT_EQ(Open(), "Pause/Panel ");
  using K = fw::PointerEvent::Kind;
  for (int i = 0; i < 3; ++i) {  // beside the buttons
    w.engine().input().Queue({K::MouseDown, {100, 1500}});
    w.Run(1);
    w.engine().input().Queue({K::MouseUp, {100, 1500}});
    w.Run(1);
  }
  Tap("Pause/Panel/Card/ResumeButton");
  ASSERT_EQ(timeScale(), 1.0f);
  w.Run(20);
  EXPECT_EQ(gm().gp, GamePhase::Start) << "the run waits for the player's own touch";
  Tap("HUD");
  w.Run(2);
  EXPECT_EQ(gm().gp, GamePhase::Play);
}

TEST_F(Desk, ThePauseControlShowsDuringTheRunAndRestartReloadsTheLevel) {
  Start([](fw::Preferences& p) { p.SetInt(G::kLevel, 3); });
  EXPECT_FALSE(Shown("Pause/RunButtons")) << "not on the start screen";
  StartRun();
  w.Run(1);
  ASSERT_TRUE(Shown("Pause/RunButtons"));
  Tap("Pause/RunButtons/PauseButton");
  EXPECT_EQ(Open(), "Pause/Panel ");
  EXPECT_FALSE(Shown("Pause/RunButtons"));
  Tap("Pause/Panel/Card/RestartButton");
  w.Run(1);
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(timeScale(), 1.0f);
  EXPECT_EQ(prefs().GetInt(G::kLevel, 0), 3) << "the same level again";
  EXPECT_EQ(Open(), "");
}

TEST_F(Desk, KeysSteerAtTheRateOfTheFastestDrag) {
  // The same run twice: once dragged far faster than the per-step limit, once with Right held.
  const auto steered = [&](bool keys) {
    Start();
    Tap("HUD/Tip/TipText/StartButton");
    w.Run(40);
    const float width = static_cast<float>(w.engine().screen().width);
    fw::Vector2 p{width / 2, 600};
    if (keys) {
      Hold(SDLK_RIGHT, true);
    } else {
      w.engine().input().Queue({fw::PointerEvent::Kind::MouseDown, p});
    }
    w.Run(2);  // a step has seen the press (it anchors the drag) or the push
    const float x0 = w.Find("Character")->transform().position().x;
    const int64_t steps0 = w.engine().time().stepCount;
    for (int i = 0; i < 6; ++i) {
      p.x += width * 0.1f;
      if (!keys) w.engine().input().Queue({fw::PointerEvent::Kind::MouseMove, p});
      w.Run(1);
    }
    const float moved = w.Find("Character")->transform().position().x - x0;
    const auto steps = static_cast<float>(w.engine().time().stepCount - steps0);
    if (keys)
      Hold(SDLK_RIGHT, false);
    else
      w.engine().input().Queue({fw::PointerEvent::Kind::MouseUp, p});
    w.Run(1);
    return moved / steps;
  };
  const float drag = steered(false), keys = steered(true);
  EXPECT_NEAR(drag, 0.24f, 1e-3f) << "the drag moves 3 % of the width per step, no more";
  EXPECT_NEAR(keys, drag, 1e-3f);
}

}  // namespace

}  // namespace fuseway
