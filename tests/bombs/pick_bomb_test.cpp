// A pickup bomb: settling for the stack, the ground rule of a dropped bomb, the red pulse.
#include "bombs/pick_bomb.h"

#include <gtest/gtest.h>

#include "bombs_fixture.h"
#include "data/g.h"

namespace fuseway {

namespace bombs_test {
namespace {

using fw::Vector3;
using Pickup = BombWorld;

TEST_F(Pickup, PickingUpStopsTheIdleAnimationAndTheTrigger) {
  LoadRoad();
  fw::GameObject& bomb = MakeBomb();
  w.Run(20);
  auto* pick = bomb.GetComponent<PickBomb>();
  fw::Transform& model = pick->model->transform();
  EXPECT_NE(model.localRotation(), fw::Quaternion::identity()) << "turning on the road";
  ASSERT_TRUE(pick->collider);
  EXPECT_EQ(pick->collider.get(), bomb.GetComponent<fw::Collider>());
  pick->PickUp();
  EXPECT_FALSE(pick->collider->enabled());
  EXPECT_FALSE(pick->animator->enabled());
  w.Run(5);
  EXPECT_EQ(model.localRotation(), fw::Quaternion::identity());
  EXPECT_EQ(model.GetChild(0).localPosition(), Vector3(0, -0.24f, 0));
}

TEST_F(Pickup, OnlyTheGroundAfterADropMakesItBurst) {
  // A bomb lying on the ground, and a body that drops onto it from a crate first.
  LoadRoad(R"(, {"name": "Crate", "position": [5, 1, 0], "scale": [2, 0.2, 2],
                 "components": [{"type": "BoxCollider"}]})");
  fw::GameObject& lying = MakeBomb({0, 0.1f, 5});
  w.Run(10);
  auto* onRoad = lying.GetComponent<PickBomb>();
  EXPECT_TRUE(onRoad->model->activeSelf()) << "touching the ground on the road does nothing";
  EXPECT_FALSE(onRoad->explosionFx->activeSelf());

  fw::GameObject& dropped = MakeBomb({5, 2.5f, 0});
  auto* pick = dropped.GetComponent<PickBomb>();
  pick->PickUp();
  pick->Active();
  EXPECT_FALSE(dropped.CompareTag(Tag::PickBomb)) << "a dropped bomb is no pickup any more";
  int burstFrame = -1;
  for (int f = 0; f < 240 && burstFrame < 0; ++f) {
    w.Run(1);
    if (pick->explosionFx->activeSelf()) burstFrame = f;
  }
  ASSERT_GE(burstFrame, 0) << "it reached the ground";
  EXPECT_LT(dropped.transform().position().y, 0.5f) << "the crate (untagged) did not burst it";
  EXPECT_FALSE(pick->model->activeSelf());
  EXPECT_TRUE(pick->rigidbody->isKinematic);
}

TEST_F(Pickup, StoppingTheFeverPulseLetsItFinishItsCycleThenLeavesItBlack) {
  LoadRoad();
  fw::GameObject& bomb = MakeBomb();
  auto* pick = bomb.GetComponent<PickBomb>();
  auto emission = [&] {
    return pick->meshRenderer->material().GetColor(fw::Material::kEmissionColor);
  };
  pick->FeverAnimation();
  w.Run(11);  // twelve frame steps of the pulse, the first at once: 0.2 s, red
  EXPECT_NEAR(emission().r, 1, 1e-4f);
  pick->StopFever();
  w.Run(6);
  EXPECT_GT(emission().r, 0.2f) << "still on its way back";
  w.Run(10);
  EXPECT_EQ(emission(), fw::Color(0, 0, 0, 1));
  w.Run(20);
  EXPECT_EQ(emission(), fw::Color(0, 0, 0, 1));
}

}  // namespace
}  // namespace bombs_test

}  // namespace fuseway
