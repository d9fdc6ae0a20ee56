// The end view of the real play scene, in both camera types: with the runner stopped at the end
// shot and the end view reached, the runner, the chest above it on the screen and the coin spout
// over the chest are all in the frame, the runner clear of the chest.
#include <gtest/gtest.h>

#include "camera/camera_manager.h"
#include "character/character_control.h"
#include "data/g.h"
#include "data/prefs.h"
#include "flow/game_manager.h"
#include "level/chest_control.h"
#include "level/pipe_control.h"
#include "level/target_control.h"
#include "platform/render/render.h"
#include "support/game_world.h"

namespace fuseway {

namespace {

TEST(EndView, ShowsTheRunnerTheChestAndItsCoinsInBothCameraTypes) {
  for (const int level : {1, 4}) {  // camera types 1 and 2
    SCOPED_TRACE(level);
    fw::test::GameWorld w;
    Prefs(w.engine()).SetInt(G::kLevel, level);
    ASSERT_TRUE(w.Start().ok());
    EXPECT_EQ(Prefs(w.engine()).GetInt(G::kCameraType, 0), level == 1 ? 1 : 2);
    CharacterControl& runner = *GameScene::instance->character;
    fw::GameObject* endShoot = w.Find("EndShoot");
    ChestControl* chest = w.engine().FindObjectOfType<ChestControl>();
    ASSERT_TRUE(endShoot && chest);
    runner.transform().SetPosition({0, 0, endShoot->transform().position().z});
    CameraManager::instance->GameEndShoot();
    w.Run(120);
    const fw::Camera& camera = *fw::Camera::main(w.engine());
    auto view = [&](fw::Vector3 p) { return camera.WorldToViewportPoint(p); };
    const fw::Vector3 feet = runner.transform().position();
    const fw::Vector3 base = chest->transform().position();
    // The spout stays off until the chest opens; its place is what matters.
    ASSERT_TRUE(chest->target && chest->target->celebrateFx);
    const auto spouts = chest->target->celebrateFx->GetComponentsInChildren<PipeControl>(true);
    ASSERT_EQ(spouts.size(), 1u);
    const fw::Vector3 spout = spouts[0]->transform().position();
    const struct {
      const char* what;
      fw::Vector3 at;
    } points[] = {{"runner's feet", feet},
                  {"runner's head", feet + fw::Vector3(0, 1.8f, 0)},
                  {"chest's foot", base},
                  {"chest's lid", base + fw::Vector3(0, 1.6f, 0)},
                  {"coin spout", spout}};
    for (const auto& p : points) {
      const fw::Vector3 v = view(p.at);
      EXPECT_GT(v.z, 0) << p.what;
      EXPECT_TRUE(v.x > 0.05f && v.x < 0.95f && v.y > 0.05f && v.y < 0.95f)
          << p.what << " at " << v.x << ", " << v.y;
    }
    EXPECT_LT(view(feet + fw::Vector3(0, 1.8f, 0)).y, view(base).y)
        << "the runner's head stays below the chest";
  }
}

}  // namespace

}  // namespace fuseway
