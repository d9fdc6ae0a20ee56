// What every level of the play scene gives the player around its road, each level set up as the
// play scene does it: a lawn that catches what is thrown off the road (a blown-apart box comes to
// rest on it, a dropped bomb bursts on it), wind lines around the runner while fever is on, and a
// chest whose lid swings open when it opens.
#include <gtest/gtest.h>

#include <fstream>

#include "bombs/pick_bomb.h"
#include "character/character_control.h"
#include "data/g.h"
#include "data/prefs.h"
#include "flow/game_manager.h"
#include "level/chest_control.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "support/game_world.h"

namespace fuseway {

namespace {

constexpr float kLawnTop = -0.1f;

int LevelRoots() {
  std::ifstream in(std::string(FUSEWAY_ASSETS_DIR) + "/scenes/PlayScene.json");
  const fw::Json scene = fw::Json::parse(in, nullptr, false);
  if (scene.is_discarded()) return 0;
  for (const auto& o : scene["objects"])
    for (const auto& c : o.value("components", fw::Json::array()))
      if (c.value("type", "") == "GameScene") return static_cast<int>(c["levels"].size());
  return 0;
}

class LevelContent : public testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    Prefs(w.engine()).SetInt(G::kLevel, GetParam());
    const fw::Status s = w.Start();
    ASSERT_TRUE(s.ok()) << s.message();
    ASSERT_TRUE(GameScene::instance && GameScene::instance->character);
  }
  CharacterControl& runner() { return *GameScene::instance->character; }
  fw::test::GameWorld w;
};

TEST_P(LevelContent, WhatFallsOffTheRoadRestsOnTheLawn) {
  const float end = runner().maxMoveDistance;
  // Beside the road near the start, half way, and on the lawn around the finish and the chest.
  const fw::Vector3 spots[] = {
      {-6, 3, 10}, {9, 3, end * 0.5f}, {-12, 3, end + 30}, {5, 3, end + 55}};
  std::vector<fw::Ref<fw::GameObject>> boxes, bombs;
  for (const fw::Vector3 at : spots) {
    fw::GameObject& box = w.engine().Instantiate(*w.engine().resources().LoadTemplate("Items/box"));
    box.transform().SetPosition(at);
    box.GetComponent<fw::BoxCollider>()->SetEnabled(true);
    box.AddComponent<fw::Rigidbody>().mass = 0.2f;
    boxes.emplace_back(box);
    fw::GameObject& bomb =
        w.engine().Instantiate(*w.engine().resources().LoadTemplate("Bombs/PickBomb"));
    bomb.transform().SetPosition(at + fw::Vector3(1.5f, 0, 0));
    bomb.GetComponent<PickBomb>()->Active();
    bombs.emplace_back(bomb);
  }
  w.Run(150);
  for (size_t i = 0; i < boxes.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "dropped at z " << spots[i].z);
    const fw::Vector3 box = boxes[i]->transform().position();
    EXPECT_GE(box.y, kLawnTop) << "box at " << box.x << ", " << box.z;
    EXPECT_LT(boxes[i]->GetComponent<fw::Rigidbody>()->velocity.magnitude(), 0.5f) << "at rest";
    auto* bomb = bombs[i]->GetComponent<PickBomb>();
    EXPECT_GE(bombs[i]->transform().position().y, kLawnTop - 0.5f);
    ASSERT_TRUE(bomb->model);
    EXPECT_FALSE(bomb->model->activeSelf()) << "the bomb burst where it landed";
  }
}

TEST_P(LevelContent, FeverShowsWindLinesAroundTheRunner) {
  fw::GameObject* fx = runner().addSpeedFx.get();
  ASSERT_TRUE(fx) << "the runner has no speed effect";
  EXPECT_TRUE(fx->transform().IsChildOf(runner().transform())) << "it runs with the runner";
  EXPECT_FALSE(fx->activeInHierarchy());
  runner().ActiveFeverMode();
  w.Run(1);
  EXPECT_TRUE(fx->activeInHierarchy());
  EXPECT_FALSE(fx->GetComponentsInChildren<fw::MeshRenderer>().empty());
  runner().HideFeverMode();
  EXPECT_FALSE(fx->activeInHierarchy());
}

TEST_P(LevelContent, TheChestsLidSwingsOpenWhenItOpens) {
  ChestControl* chest = w.engine().FindObjectOfType<ChestControl>();
  ASSERT_TRUE(chest);
  fw::Transform* lid = chest->transform().Find("Body/Lid");
  ASSERT_TRUE(lid);
  EXPECT_LT(fw::Quaternion::Angle(lid->localRotation(), fw::Quaternion::identity()), 1.0f);
  chest->Open();
  w.Run(60);
  EXPECT_LT(fw::Quaternion::Angle(lid->localRotation(), fw::Quaternion::Euler(-110, 0, 0)), 2.0f);
}

INSTANTIATE_TEST_SUITE_P(PlayScene, LevelContent, testing::Range(1, LevelRoots() + 1),
                         [](const testing::TestParamInfo<int>& p) {
                           return "Level" + std::to_string(p.param);
                         });

}  // namespace

}  // namespace fuseway
