// The lifetime of thrown-about pieces: what the camera has left behind or what fell off the road
// goes once nothing of it can be seen, the count of live pieces is bounded by removing the oldest
// out of view, and in a whole autoplayed level nothing in view is removed, the play is the same as
// with pieces kept for ever, and the live bodies stay far fewer.
#include <gtest/gtest.h>

#include "character/character_control.h"
#include "data/g.h"
#include "data/prefs.h"
#include "flow/auto_player.h"
#include "flow/game_manager.h"
#include "level/debris.h"
#include "level_fixture.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "support/game_world.h"

namespace fuseway {

namespace {

// A camera 2 m up at z = 0 looking down the road (+z), as the runner's camera does.
constexpr const char* kCamera = R"({"name": "Cam", "tag": "MainCamera", "position": [0, 2, 0],
  "components": [{"type": "Camera"}]})";

std::string Piece(const std::string& name, fw::Vector3 at, const std::string& extra = "",
                  const std::string& children = "[]") {
  return R"({"name": ")" + name + R"(", "position": [)" + std::to_string(at.x) + ", " +
         std::to_string(at.y) + ", " + std::to_string(at.z) +
         R"(], "components": [{"type": "MeshRenderer"}, {"type": "Debris")" + extra + "}]," +
         R"("children": )" + children + "}";
}

TEST(Debris, GoesOnlyOnceTheCameraHasLeftItOrItFellAndNothingOfItIsInView) {
  struct Case {
    const char* what;
    std::string piece;
    bool removed;
  };
  const Case cases[] = {
      {"ahead, in view", Piece("P", {0, 0, 20}), false},
      {"far behind the camera", Piece("P", {0, 0, -20}), true},
      {"just behind the camera, where a pull-back could bring it back", Piece("P", {0, 0, -5}),
       false},
      {"fallen off the road under the view", Piece("P", {0, -40, 3}), true},
      {"fallen off the road, still in view far ahead", Piece("P", {0, -10, 60}), false},
      {"behind, with a part still in view",
       Piece(
           "P", {0, 0, -20}, "",
           R"([{"name": "Far", "position": [0, 0, 40], "components": [{"type": "MeshRenderer"}]}])"),
       false},
      {"behind, its burst still playing",
       Piece("P", {0, 0, -20}, "",
             R"([{"name": "Puff", "components": [{"type": "Burst", "lifetime": 2}]}])"),
       false},
      {"behind, nothing of it drawn any more",
       R"({"name": "P", "position": [0, 0, -20], "components": [{"type": "Debris"}], "children": [
         {"name": "Model", "active": false, "components": [{"type": "MeshRenderer"}]}]})",
       true},
      {"behind, but not debris yet (a bomb in flight)",
       Piece("P", {0, 0, -20}, R"(, "enabled": false)"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    level_test::LevelWorld w;
    w.w.engine().screen() = {1080, 1920};
    ASSERT_TRUE(w.Start(std::string("[") + kCamera + ", " + c.piece + "]").ok());
    w.w.Run(2);
    EXPECT_EQ(w.w.Find("P") == nullptr, c.removed);
  }
}

TEST(Debris, PastItsBoundTheOldestOutOfViewGoFirstAndThoseInViewStay) {
  level_test::LevelWorld w;
  w.w.engine().screen() = {1080, 1920};
  w.w.AddResource("Test/Piece", R"({"object": {"name": "Piece", "components": [
    {"type": "MeshRenderer"}, {"type": "Debris", "m_iMaxLive": 4}]}})");
  // Four pieces ahead of the camera: two in view, two far off to the sides (out of view, but not
  // passed: they would stay without the bound).
  const auto spawn = [&](const std::string& name, fw::Vector3 at) {
    fw::GameObject& g =
        w.w.engine().Instantiate(*w.w.engine().resources().LoadTemplate("Test/Piece"));
    g.name = name;
    g.transform().SetPosition(at);
    w.w.Run(1);
  };
  ASSERT_TRUE(w.Start(std::string("[") + kCamera + "]").ok());
  spawn("InView1", {0, 0, 20});
  spawn("Left", {-100, 0, 20});
  spawn("Right", {100, 0, 20});
  spawn("InView2", {1, 0, 20});
  const auto alive = [&](const char* name) { return w.w.Find(name) != nullptr; };
  EXPECT_TRUE(alive("Left") && alive("Right")) << "four pieces are within the bound";
  spawn("InView3", {-1, 0, 20});
  EXPECT_FALSE(alive("Left")) << "the oldest out of view goes first";
  EXPECT_TRUE(alive("Right"));
  spawn("InView4", {2, 0, 20});
  EXPECT_FALSE(alive("Right"));
  spawn("InView5", {-2, 0, 20});
  for (const char* name : {"InView1", "InView2", "InView3", "InView4", "InView5"})
    EXPECT_TRUE(alive(name)) << name << ": pieces in view stay even past the bound";
}

// Watches a whole level: every frame, the pieces marked for removal (after the late pass, before
// the frame ends) and the live dynamic bodies; with `keepForEver`, every Debris is switched off
// before its first frame, which is the game without the lifetime.
class LevelProbe final : public fw::EngineModule {
 public:
  explicit LevelProbe(bool keepForEver) : keepForEver_(keepForEver) {}
  void SampleInput(fw::Engine& engine) override {
    if (!keepForEver_) return;
    for (Debris* d : engine.FindObjectsOfType<Debris>()) d->SetEnabled(false);
  }
  void Render(fw::Engine& engine) override {
    const fw::Camera* camera = fw::Camera::main(engine);
    for (const Debris* d : engine.FindObjectsOfType<Debris>()) {
      if (!d->gameObject().destroyPending()) continue;
      ++removed;
      for (const fw::MeshRenderer* r :
           d->gameObject().GetComponentsInChildren<fw::MeshRenderer>()) {
        const std::optional<fw::Ball> ball = r->WorldBall();
        if (camera && r->isActiveAndEnabled() && ball &&
            camera->frustum().Sees(ball->centre, ball->radius))
          ++removedInView;
      }
    }
    size_t bodies = 0;
    for (const fw::Rigidbody* b : engine.FindObjectsOfType<fw::Rigidbody>())
      if (b->isActiveAndEnabled() && !b->isKinematic) ++bodies;
    mostBodies = std::max(mostBodies, bodies);
    bodyFrames += bodies;
    if (GameScene::instance && GameScene::instance->character && GameManager::instance)
      play.push_back({GameScene::instance->character->transform().position(),
                      static_cast<int>(GameManager::instance->gp)});
  }

  struct Moment {
    fw::Vector3 runner;
    int phase = 0;
    bool operator==(const Moment&) const = default;
  };
  int removed = 0;
  int removedInView = 0;
  size_t mostBodies = 0;
  size_t bodyFrames = 0;  // live bodies summed over the frames: what the physics pays for
  std::vector<Moment> play;

 private:
  bool keepForEver_;
};

struct LevelRun {
  int wins = 0;
  int removed = 0;
  int removedInView = 0;
  size_t mostBodies = 0;
  size_t bodyFrames = 0;
  std::vector<LevelProbe::Moment> play;
};

/// Level 1 autoplayed to its result, in a world of its own (the game's singletons are one each).
LevelRun PlayLevelOne(bool keepForEver) {
  fw::test::GameWorld w;
  Prefs(w.engine()).SetInt(G::kLevel, 1);
  LevelRun out;
  if (const fw::Status s = w.Start(); !s.ok()) {
    ADD_FAILURE() << s.message();
    return out;
  }
  auto& player = static_cast<AutoPlayer&>(w.engine().AddModule(std::make_unique<AutoPlayer>(1)));
  auto& probe =
      static_cast<LevelProbe&>(w.engine().AddModule(std::make_unique<LevelProbe>(keepForEver)));
  for (int frame = 0; frame < 3000 && player.wins() + player.losses() == 0; ++frame) w.Run(1);
  out.wins = player.wins();
  out.removed = probe.removed;
  out.removedInView = probe.removedInView;
  out.mostBodies = probe.mostBodies;
  out.bodyFrames = probe.bodyFrames;
  out.play = std::move(probe.play);
  return out;
}

TEST(Debris, AWholeLevelRemovesNothingInViewPlaysTheSameAndKeepsFewerBodies) {
  const LevelRun forEver = PlayLevelOne(true);
  const LevelRun lifetime = PlayLevelOne(false);
  ASSERT_EQ(forEver.wins, 1);
  ASSERT_EQ(lifetime.wins, 1);
  EXPECT_GT(lifetime.removed, 0);
  EXPECT_EQ(lifetime.removedInView, 0) << "a removed piece was in the camera's view";
  EXPECT_EQ(forEver.removed, 0);
  EXPECT_TRUE(lifetime.play == forEver.play)
      << "removing what nobody sees changed where the runner went or the phases";
  // Kept for ever (the lifetime broken on purpose), the bodies pile up: level 1 peaks at about
  // twice as many and pays for about twice as many over its frames.
  EXPECT_LT(lifetime.mostBodies, forEver.mostBodies);
  EXPECT_LT(lifetime.bodyFrames * 3, forEver.bodyFrames * 2)
      << "live dynamic bodies summed over the frames: " << lifetime.bodyFrames
      << " with the lifetime, " << forEver.bodyFrames << " without";
}

}  // namespace

}  // namespace fuseway
