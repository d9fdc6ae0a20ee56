// The carried bombs above the runner's head on screen are drawn see-through, the ones level with
// the runner solid; thrown and dropped bombs are solid again. Seen through a camera placed where
// the play scene's stands behind the runner, with a fever stack of twelve.
#include "bombs/stack_see_through.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "bombs_fixture.h"
#include "platform/render/render.h"

namespace fuseway {

namespace bombs_test {
namespace {

// The play scene's camera at rest: the rig 7 up and 8 back, pitched 10 degrees, the camera on it
// at (0, 1.69, -1.08) pitched 15 more.
constexpr const char* kCamera = R"(,
  {"name": "Camera", "tag": "MainCamera", "position": [0, 8.5, -9.2], "rotation": [25, 0, 0],
   "components": [{"type": "Camera", "fieldOfView": 50}]})";

class SeeThrough : public BombWorld {
 protected:
  void SetUp() override {
    BombWorld::SetUp();
    LoadRoad(kCamera);
    for (int i = 0; i < 12; ++i) {
      Collect();
      w.Run(8);
      if (i == 5) stack->ActiveFever();
    }
    w.Run(120);  // scaled to 2.2 and settled on the wide slots
  }

  static float Opacity(fw::Transform& bomb) {
    float lowest = 1, highest = 0;
    for (auto* r : bomb.gameObject().GetComponentsInChildren<fw::MeshRenderer>(true)) {
      lowest = std::min(lowest, r->opacity);
      highest = std::max(highest, r->opacity);
    }
    EXPECT_EQ(lowest, highest) << "every part of a bomb alike";
    return lowest;
  }
  const fw::FrameView& Frame() { return w.engine().GetModule<fw::RenderModule>()->lastFrame(); }
};

TEST_F(SeeThrough, BombsAboveTheRunnersHeadAreSeeThroughAndTheOnesBelowSolid) {
  ASSERT_EQ(stack->ShownCount(), 12);
  const float faded = w.Find("Runner/BombsCollect")->GetComponent<StackSeeThrough>()->seeThrough;
  EXPECT_EQ(Opacity(Bomb(0)), 1.0f) << "the bottom bomb is level with the runner's back";
  EXPECT_NEAR(Opacity(Bomb(11)), faded, 1e-6f);
  float below = 1;
  int solid = 0;
  for (int i = 0; i < 12; ++i) {
    const float o = Opacity(Bomb(i));
    EXPECT_LE(o, below) << "no bomb is more solid than the one under it: " << i;
    below = o;
    solid += o == 1.0f;
  }
  EXPECT_GE(solid, 1);
  EXPECT_LE(solid, 3) << "at most the bombs level with the runner stay solid";
  // Drawn as the see-through surface, and only those (the highest are above the top of the view).
  size_t parts = 0;
  for (int i = 0; i < 12; ++i)
    if (Opacity(Bomb(i)) < 1)
      parts += Bomb(i).gameObject().GetComponentsInChildren<fw::MeshRenderer>().size();
  EXPECT_GT(Frame().seeThrough.size(), 0u);
  EXPECT_LE(Frame().seeThrough.size(), parts);
  for (const fw::DrawItem& item : Frame().seeThrough) EXPECT_LT(item.color.a, 1.0f);
}

TEST_F(SeeThrough, BombsThatLeaveTheStackOrDropAreSolidAgain) {
  ASSERT_LT(Opacity(Bomb(11)), 1.0f);
  // Each throw takes the bottom bomb: the column settles down a slot at a time.
  fw::Transform* top = &Bomb(11);
  for (int i = 0; i < 11; ++i) {
    fw::Transform* thrown = stack->ReduceBombs();
    ASSERT_TRUE(thrown);
    w.Run(10);
    EXPECT_EQ(Opacity(*thrown), 1.0f) << i;
  }
  w.Run(60);
  EXPECT_EQ(Opacity(*top), 1.0f) << "the last bomb has come down to the runner's back";

  for (int i = 0; i < 11; ++i) Collect();
  w.Run(60);
  ASSERT_LT(Opacity(Bomb(11)), 1.0f);
  stack->DropAllBombs();
  w.Run(1);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(Opacity(Bomb(i)), 1.0f) << i;
  EXPECT_TRUE(Frame().seeThrough.empty());
}

}  // namespace
}  // namespace bombs_test

}  // namespace fuseway
