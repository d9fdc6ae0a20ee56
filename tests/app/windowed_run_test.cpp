// The game in a real window (SDL's offscreen driver, Mesa's software renderer), played by events
// pushed on SDL's queue as a window system would deliver them: a click on PLAY, a press that
// starts the run, the Right key held, the window losing focus, Escape with settings open and
// Escape again. Each frame is drawn, so the frame the player would see is the one tested.
#include <gtest/gtest.h>

#include "flow/game_manager.h"
#include "platform/input/sdl_input.h"
#include "platform/render/gl/gl_renderer.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"
#include "platform/window/window.h"
#include "support/game_world.h"
#include "support/offscreen_gl.h"

namespace fw {
namespace {

class WindowedRun : public ::testing::Test {
 protected:
  void SetUp() override {
    Result<test::OffscreenGl> gl = test::OpenOffscreenGl({540, 960, "windowed run test", 60.0});
    ASSERT_TRUE(gl.ok()) << gl.message();
    window = std::move(gl->window);
    renderer = std::move(gl->renderer);
    game = std::make_unique<test::GameWorld>();
    engine = &game->engine();
    engine->GetModule<RenderModule>()->SetBackend(renderer.get());
    engine->GetModule<CanvasModule>()->SetPainter(renderer.get());
    Window* win = window.get();
    auto pump = std::make_unique<SdlEventPump>([win] { return win->pixelScale(); });
    pump->SetFullscreenToggle([win] { win->ToggleFullscreen(); });  // as the app wires it
    engine->AddModule(std::move(pump));
    engine->screen() = window->drawableSize();
    ASSERT_TRUE(engine->LoadSceneNow("PlayScene").ok());
    Frames(2);
  }
  void TearDown() override {
    if (engine) {
      engine->GetModule<RenderModule>()->SetBackend(nullptr);
      engine->GetModule<CanvasModule>()->SetPainter(nullptr);
    }
    game.reset();
    engine = nullptr;
    renderer.reset();
    window.reset();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      engine->screen() = window->drawableSize();
      engine->RunFrame(1.0 / 60);
      window->FrameDone();
    }
  }
  void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
  void Key(SDL_Keycode key, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = key;
    Push(e);
  }
  /// A click at an element's centre, in window points from the top-left as SDL reports it.
  void Click(const char* path) {
    GameObject* g = engine->Find(path);
    ASSERT_TRUE(g) << path;
    const auto at = engine->ScreenCenterOf(*g);
    ASSERT_TRUE(at) << path;
    const float scale = window->pixelScale();
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = static_cast<int>(at->x / scale);
    e.button.y = static_cast<int>((static_cast<float>(engine->screen().height) - at->y) / scale);
    Push(e);
    Frames(1);
    e.type = SDL_MOUSEBUTTONUP;
    Push(e);
    Frames(1);
  }
  bool Shown(const char* path) {
    GameObject* g = engine->Find(path);
    return g && g->activeInHierarchy();
  }
  fuseway::GamePhase phase() { return fuseway::GameManager::instance->gp; }
  float x() { return engine->Find("Character")->transform().position().x; }

  std::unique_ptr<Window> window;
  std::unique_ptr<GlRenderer> renderer;
  std::unique_ptr<test::GameWorld> game;
  Engine* engine = nullptr;  // the game's
};

TEST(PortraitFit, TheLargestPhoneShapeWithinNinetyPercentOfTheDisplayAtMost540By960) {
  struct Case {
    int usableW, usableH;
    int w, h;
  };
  for (const Case c : {Case{1920, 1080, 540, 960},  // a full-HD display: the largest size
                       Case{1920, 1050, 531, 944},  // ... under a panel: 90 % of 1050 is 945
                       Case{1366, 728, 360, 640},   // a 768-pixel laptop under its panel
                       Case{1280, 800, 405, 720},
                       Case{3840, 2100, 540, 960},  // never larger than a phone's 540 x 960
                       Case{800, 400, 198, 352},
                       Case{360, 1800, 324, 576}}) {  // a narrow, tall display: the width decides
    SCOPED_TRACE(std::to_string(c.usableW) + "x" + std::to_string(c.usableH));
    const Screen s = Window::PortraitFit(c.usableW, c.usableH);
    EXPECT_EQ(s.width, c.w);
    EXPECT_EQ(s.height, c.h);
    EXPECT_EQ(s.width * 16, s.height * 9);
  }
}

TEST_F(WindowedRun, FocusLossPausesEscapeClosesSettingsThenPausesAndKeysSteer) {
  Click("Canvas/HUD/Tip/TipText/StartButton");
  Frames(40);
  Click("Canvas/HUD");
  ASSERT_EQ(phase(), fuseway::GamePhase::Play);

  // Keys steer.
  const float x0 = x();
  Key(SDLK_RIGHT, true);
  Frames(10);
  Key(SDLK_RIGHT, false);
  Frames(1);
  EXPECT_GT(x(), x0 + 1.0f) << "Right steered the runner";

  // Focus loss pauses; focus back does not resume.
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.windowID = SDL_GetWindowID(window->handle());
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  Push(focus);
  Frames(1);
  EXPECT_TRUE(Shown("Canvas/Pause/Panel"));
  EXPECT_EQ(engine->time().timeScale, 0.0f);
  focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
  Push(focus);
  Frames(5);
  EXPECT_TRUE(Shown("Canvas/Pause/Panel"));
  Click("Canvas/Pause/Panel/Card/ResumeButton");
  EXPECT_FALSE(Shown("Canvas/Pause/Panel"));
  EXPECT_EQ(engine->time().timeScale, 1.0f);
  Frames(1);

  // Escape closes settings; a second Escape opens the pause panel.
  Click("Canvas/Pause/RunButtons/SettingsButton");
  ASSERT_TRUE(Shown("Canvas/Settings"));
  Key(SDLK_ESCAPE, true);
  Frames(1);
  Key(SDLK_ESCAPE, false);
  Frames(1);
  EXPECT_FALSE(Shown("Canvas/Settings"));
  EXPECT_FALSE(Shown("Canvas/Pause/Panel"));
  Key(SDLK_ESCAPE, true);
  Frames(1);
  EXPECT_TRUE(Shown("Canvas/Pause/Panel"));
  EXPECT_FALSE(engine->quitRequested());
  // For a person to look at, beside the test.
  ASSERT_TRUE(renderer->ReadPixels(engine->screen()).WritePng("windowed_pause.png").ok());
}

TEST_F(WindowedRun, EscapeOnTheStartScreenAsksToQuitAndF11GoesFullscreen) {
  Key(SDLK_ESCAPE, true);
  Frames(1);
  Key(SDLK_ESCAPE, false);
  Frames(1);
  ASSERT_TRUE(Shown("Canvas/Pause/Quit"));
  ASSERT_TRUE(renderer->ReadPixels(engine->screen()).WritePng("windowed_quit.png").ok());
  const auto fullscreen = [&] {
    return (SDL_GetWindowFlags(window->handle()) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  };
  for (bool expected : {true, false}) {
    Key(SDLK_F11, true);
    Frames(1);
    Key(SDLK_F11, false);
    Frames(1);
    EXPECT_EQ(fullscreen(), expected);
  }
  Click("Canvas/Pause/Quit/Card/NoButton");
  EXPECT_FALSE(Shown("Canvas/Pause/Quit"));
  EXPECT_FALSE(engine->quitRequested());
}

}  // namespace
}  // namespace fw
