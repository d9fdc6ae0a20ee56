// A scratch world for the bomb tests: every module the app installs, the game's real bomb
// templates copied in, and a tiny road with a runner carrying the real stack template.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "app/modules.h"
#include "bombs/bombs_collect_control.h"
#include "bombs/pick_bomb.h"
#include "platform/core.h"
#include "support/expect.h"
#include "support/test_world.h"

namespace fuseway {

namespace bombs_test {

using fw::test::ExpectNear;

inline std::string ReadAsset(const std::string& path) {
  std::ifstream in(std::string(FUSEWAY_ASSETS_DIR) + "/resources/" + path + ".json");
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

/// Lays the stack out every physics step, as the runner does.
class StackDriver final : public fw::Component {
  FW_COMPONENT(StackDriver)
 public:
  fw::Ref<BombsCollectControl> stack;
  static void Reflect(fw::TypeBuilder<StackDriver>& t) { t.Field("stack", &StackDriver::stack); }
  void OnPhysicsStep() override {
    if (stack) stack->UpdatePoints();
  }
};

class BombWorld : public testing::Test {
 protected:
  void SetUp() override {
    fw::app::InstallModules(w.engine(), {});
    w.types().Add<StackDriver>();
    for (const char* path : {"Bombs/PickBomb", "Bombs/PickBomb.controller", "Bombs/BombStack",
                             "Items/FlyBomb", "UI/FeverMeter"})
      w.AddResource(path, ReadAsset(path));
  }

  /// The road and a runner with the stack; `extra` adds objects to the scene.
  void LoadRoad(const std::string& extra = "") {
    w.AddScene("Road", R"({"objects": [
      {"name": "Ground", "tag": "Ground", "position": [0, -0.1, 0], "scale": [20, 0.2, 60],
       "components": [{"type": "BoxCollider"}]},
      {"name": "Runner", "components": [{"type": "StackDriver", "stack": "Runner/BombsCollect"}],
       "children": [{"template": "Bombs/BombStack"}, {"name": "Hand", "position": [0.3, 1.6, 0.2]}]})" +
                           extra + "]}");
    const fw::Status s = w.Load("Road");
    ASSERT_TRUE(s.ok()) << s.message();
    w.Run(1);
    stack = w.Find("Runner/BombsCollect")->GetComponent<BombsCollectControl>();
  }

  /// A pickup from the real template lying on the road at `position`.
  fw::GameObject& MakeBomb(fw::Vector3 position = {0, 0.45f, 3}) {
    fw::Result<fw::GameObject&> tmpl = w.engine().resources().LoadTemplate("Bombs/PickBomb");
    EXPECT_TRUE(tmpl.ok());
    fw::GameObject& bomb = w.engine().Instantiate(*tmpl);
    bomb.transform().SetPosition(position);
    return bomb;
  }

  /// What the runner does with a bomb it ran into.
  fw::Transform& Collect() {
    fw::GameObject& bomb = MakeBomb();
    bomb.GetComponent<PickBomb>()->PickUp();
    bomb.transform().SetParent(&w.Find("Runner")->transform(), true);
    stack->AddBombs(bomb.transform());
    return bomb.transform();
  }

  fw::Transform& Bomb(int i) { return *stack->bombList.at(static_cast<size_t>(i)); }
  fw::Vector3 Slot(int i) { return stack->pointList.at(static_cast<size_t>(i)); }

  fw::test::TestWorld w;
  BombsCollectControl* stack = nullptr;
};

}  // namespace bombs_test

}  // namespace fuseway
