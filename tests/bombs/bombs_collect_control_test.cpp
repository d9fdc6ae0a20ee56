// The bomb column: its list and hidden bombs, the kept copy, the bounce and settle, the sway, the
// fever look, the fold at the finish, the held bomb and the drop, on a tiny road.
#include "bombs/bombs_collect_control.h"

#include <gtest/gtest.h>

#include "bombs/pick_bomb.h"
#include "bombs_fixture.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"

namespace fuseway {

namespace bombs_test {
namespace {

using fw::Vector3;
using Stack = BombWorld;

// Peak of the fever glow. Only its red channel is compared below, within 0.05, because the sampled
// frame falls just short of the peak rather than exactly on it.
const fw::Color kOrange(0.9905f, 0.5964f, 0.1822f, 1);

TEST_F(Stack, SlotsRiseFromTheAnchorAtNormalSpacing) {
  LoadRoad();
  ASSERT_EQ(stack->pointList.size(), 16u);
  const Vector3 anchor = stack->transform().position();
  ExpectNear(anchor, {0, 1.3f, -0.8f});
  // Slot i stands 0.5 x i above the anchor, so with the anchor at 1.3 the top slot, number 15, is
  // at height 8.8.
  for (int i = 0; i < 16; ++i)
    ExpectNear(Slot(i), anchor + Vector3(0, 0.5f * static_cast<float>(i), 0));
  EXPECT_EQ(stack->currentCount, 0);
  EXPECT_EQ(stack->ReduceBombs(), nullptr) << "an empty stack gives nothing and changes nothing";
  EXPECT_EQ(stack->currentCount, 0);
}

TEST_F(Stack, BombsBeyondTheSlotsWaitHiddenAndComeDownOneByOne) {
  LoadRoad();
  stack->showCount = 3;
  // The slots are laid out again here, so the new showCount has to be set first. Three slots and
  // four pickups then leave 4 - 3 = 1 for hideBombs.
  stack->InitValue(stack->normalInterval);
  // Kept in pickup order, which is the reverse of bombList: with four carried, Bomb(i) is added[3
  // - i]. After one throw the indices shift down, so added[0] goes from Bomb(3) to Bomb(2).
  fw::Transform* added[4];
  for (auto& b : added) {
    b = &Collect();
    w.Run(2);
  }
  ASSERT_EQ(stack->bombList.size(), 4u);
  EXPECT_EQ(stack->currentCount, 4);
  EXPECT_EQ(stack->hideBombs, 1);
  EXPECT_EQ(&Bomb(0), added[3]) << "the newest bomb is at the bottom";
  // hideBombs does not count inactive objects. Two of the four bombs are switched off here, the
  // newest and the one without a slot, while hideBombs reads 1.
  EXPECT_FALSE(Bomb(0).gameObject().activeSelf());
  EXPECT_TRUE(Bomb(1).gameObject().activeSelf());
  EXPECT_TRUE(Bomb(2).gameObject().activeSelf());
  EXPECT_FALSE(Bomb(3).gameObject().activeSelf()) << "no slot for the fourth from the bottom";
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(&Bomb(i).parent()->gameObject(), w.Find("Runner/BombsCollect/Bombs"));

  fw::Transform* out = stack->ReduceBombs();
  EXPECT_EQ(out, added[3]);
  // The thrown bomb comes back in the state it had in the column. It was inactive there, so a
  // caller that wants it seen has to activate it.
  EXPECT_FALSE(out->gameObject().activeSelf());
  ASSERT_EQ(stack->currentCount, 3);
  EXPECT_EQ(stack->hideBombs, 0);
  EXPECT_EQ(&Bomb(2), added[0]);
  EXPECT_TRUE(Bomb(2).gameObject().activeSelf())
      << "the lowest hidden bomb falls into the top slot";
  // No frame runs between the throw and this check, so the revealed bomb has to be placed on its
  // slot inside ReduceBombs and not moved there over time.
  ExpectNear(Bomb(2).position(), Slot(2));
}

TEST_F(Stack, TheFirstBombLeavesAnInactiveCopyThatLaterBombsDoNotReplace) {
  LoadRoad();
  EXPECT_FALSE(stack->tempBomb);
  Collect();
  fw::GameObject* copy = stack->tempBomb.get();
  ASSERT_NE(copy, nullptr);
  EXPECT_FALSE(copy->activeSelf());
  EXPECT_NE(copy, &Bomb(0).gameObject());
  // The zero scale matters to whoever shows the copy later: activating it is not enough, it also
  // has to be scaled up.
  EXPECT_EQ(copy->transform().localScale(), Vector3::zero()) << "copied after the scale-in began";
  w.Run(5);
  Collect();
  EXPECT_EQ(stack->tempBomb.get(), copy);
}

TEST_F(Stack, ANewBombPopsInAndTheColumnBouncesThenSettlesOnItsSlots) {
  LoadRoad();
  for (int i = 0; i < 3; ++i) {
    Collect();
    w.Run(30);
  }
  Collect();
  // The bombs above the new one overshoot their slots, higher ones more.
  w.Run(7);
  EXPECT_GT(Bomb(3).position().y, Slot(3).y + 0.3f);
  // Compares the overshoot above each bomb's own slot, not the raw heights, which would differ by
  // the slot spacing anyway.
  EXPECT_GT(Bomb(3).position().y - Slot(3).y, Bomb(1).position().y - Slot(1).y);
  w.Run(60);
  for (int i = 0; i < 4; ++i) {
    ExpectNear(Bomb(i).position(), Slot(i), 1e-3f);
    EXPECT_NEAR(Bomb(i).localScale().x, 1.5f, 1e-5f) << "the road bomb's own scale, 1.5";
  }
  // All share one body material.
  auto mat = stack->bombsMaterial;
  ASSERT_NE(mat, nullptr);
  for (int i = 0; i < 4; ++i) {
    auto* pick = Bomb(i).gameObject().GetComponent<PickBomb>();
    EXPECT_EQ(pick->meshRenderer->sharedMaterial(), mat) << i;
  }
}

TEST_F(Stack, ThrowingFromTheBottomSettlesTheRestBottomFirst) {
  LoadRoad();
  for (int i = 0; i < 4; ++i) {
    Collect();
    w.Run(30);
  }
  w.Run(30);
  // Taking out index 0 renumbers the rest at once, but they have not moved yet: the new Bomb(2)
  // still stands at Slot(3) and has to come down to Slot(2).
  fw::Transform* out = stack->ReduceBombs();
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(stack->currentCount, 3);
  w.Run(3);
  // The new bottom bomb is on its way down; the top one has not started.
  EXPECT_LT(Bomb(0).position().y, Slot(1).y);
  // Three frames are 0.05 s, and bomb 2 sets off only after 0.15 s, so it must still be exactly on
  // its old slot.
  EXPECT_NEAR(Bomb(2).position().y, Slot(3).y, 1e-4f);
  w.Run(40);
  for (int i = 0; i < 3; ++i) ExpectNear(Bomb(i).position(), Slot(i), 1e-3f);
}

// After a throw, bomb i starts down 0.075 s x i later: the settle routine reaches it after
// 0.06 s x i and its move waits another 0.015 s x i.
TEST_F(Stack, EachBombStartsSettlingLaterThanTheOneBelow) {
  LoadRoad();
  for (int i = 0; i < 4; ++i) {
    Collect();
    w.Run(30);
  }
  w.Run(30);
  ASSERT_NE(stack->ReduceBombs(), nullptr);
  // Heights are recorded after the throw but before any frame, so they belong to the new indices
  // and still show the old places.
  std::vector<float> before;
  for (int i = 0; i < 3; ++i) before.push_back(Bomb(i).position().y);
  auto moved = [&](int i) { return std::fabs(Bomb(i).position().y - before[i]) > 1e-4f; };
  struct Sample {
    int ms;
    bool bomb1, bomb2;
  };
  int now = 0;
  // The samples bracket each start time: bomb 1 sets off at 75 ms, between 70 and 85, and bomb 2
  // at 150 ms, between 140 and 165.
  for (const Sample& s : {Sample{70, false, false}, Sample{85, true, false},
                          Sample{140, true, false}, Sample{165, true, true}}) {
    // At 1000 frames a second one frame is one millisecond, so the count is simply the time left
    // to the sample. A 60 fps frame of about 17 ms would be too coarse for these gaps.
    w.Run(s.ms - now, 1000);
    now = s.ms;
    EXPECT_TRUE(moved(0)) << s.ms << " ms";
    EXPECT_EQ(moved(1), s.bomb1) << "bomb 1 at " << s.ms << " ms";
    EXPECT_EQ(moved(2), s.bomb2) << "bomb 2 at " << s.ms << " ms";
  }
}

TEST_F(Stack, TheColumnTrailsTheAnchorSidewaysLevelByLevel) {
  LoadRoad();
  for (int i = 0; i < 3; ++i) {
    Collect();
    w.Run(30);
  }
  fw::Transform& runner = w.Find("Runner")->transform();
  runner.SetPosition({1, 0, 2.5f});  // sideways and ahead: x trails, z follows at once
  // The share of the remaining sideways gap that one step closes. If followSpeedX were 10 it would
  // be 0.2, and with the anchor at x = 1 the first three slots would reach 0.2, 0.04 and 0.008.
  const float factor = 0.02f * stack->followSpeedX;
  w.engine().time().deltaTime = 0.02f;  // one step's layout, as inside a physics step
  // Starting every slot at x = 0 makes the expected values pure powers of the factor, whatever
  // earlier steps left behind.
  for (auto& p : stack->pointList) p.x = 0;
  stack->UpdateShow();
  EXPECT_NEAR(Slot(0).x, factor, 1e-5f);
  EXPECT_NEAR(Slot(1).x, factor * factor, 1e-5f) << "each slot chases the one below";
  EXPECT_NEAR(Slot(2).x, factor * factor * factor, 1e-5f);
  EXPECT_NEAR(Bomb(0).position().x, Slot(0).x, 1e-5f);
  const float anchorZ = stack->transform().position().z;
  // Guards the z checks below: had the anchor stayed at its starting -0.8, they would pass without
  // showing that anything follows. It should now be at 2.5 - 0.8 = 1.7.
  ASSERT_GT(anchorZ, 1.0f) << "the anchor moved ahead with the runner";
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(Slot(i).z, anchorZ, 1e-6f) << "slot " << i << ": z follows exactly";
    EXPECT_NEAR(Bomb(i).position().z, anchorZ, 1e-6f) << "bomb " << i;
  }
  EXPECT_NEAR(Slot(1).y, 1.3f + 0.5f, 1e-5f) << "the layout leaves heights alone";
  // From here StackDriver does the layout on each physics step. Two seconds are enough for the lag
  // to work its way up through all 16 slots.
  w.Run(120);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(Slot(i).x, 1, 1e-3f) << i;
}

TEST_F(Stack, FeverSpreadsGrowsAndPulsesTheColumnAndLeavingItRestoresTheLook) {
  LoadRoad();
  for (int i = 0; i < 3; ++i) {
    Collect();
    w.Run(30);
  }
  stack->ActiveFever();
  // Two gaps of 0.8 instead of 0.5. The slots spread inside the call, before any frame runs, while
  // the bombs' scales follow one by one.
  EXPECT_NEAR(Slot(2).y - Slot(0).y, 1.6f, 1e-5f);
  EXPECT_EQ(Bomb(0).localScale().x, 2.2f)
      << "the scale routine's first pass sets the bottom bomb at once";
  EXPECT_NEAR(Bomb(1).localScale().x, 1.5f, 1e-5f) << "one bomb per frame, from the bottom up";
  w.Run(1);
  EXPECT_EQ(Bomb(1).localScale().x, 2.2f);
  EXPECT_NEAR(Bomb(2).localScale().x, 1.5f, 1e-5f);
  // Glow: black to orange over 0.4 s and back over the next 0.4 s, shared by every bomb.
  auto emission = [&] { return stack->bombsMaterial->GetColor(fw::Material::kEmissionColor); };
  // With the frame above this makes 23 frames, 0.383 s into the 0.4 s rise. The next 24 bring it
  // to 47 frames, 0.783 s, just before black.
  w.Run(22);
  EXPECT_NEAR(emission().r, kOrange.r, 0.05f);
  w.Run(24);
  EXPECT_NEAR(emission().r, 0, 0.05f);
  // A bomb added now scales in to 2.2 and settles on the wide slots.
  Collect();
  w.Run(60);
  EXPECT_EQ(Bomb(0).localScale().x, 2.2f);
  ExpectNear(Bomb(3).position(), Slot(3), 1e-3f);
  EXPECT_NEAR(Slot(3).y - Slot(0).y, 2.4f, 1e-5f);

  stack->HideFever();
  EXPECT_NEAR(Slot(3).y - Slot(0).y, 1.5f, 1e-5f);
  // The scale routines take about a second per carried bomb and are not cancelled: the fever
  // one still writes 2.2 for a while, and the later one leaves 1.5.
  w.Run(60);
  EXPECT_EQ(Bomb(3).localScale().x, 2.2f);
  // Five seconds in all since HideFever, enough for both overlapping scale routines to work
  // through four bombs.
  w.Run(240);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Bomb(i).localScale().x, 1.5f) << i;
  EXPECT_EQ(emission(), fw::Color(0, 0, 0, 1)) << "the glow finishes its cycle and ends black";
}

TEST_F(Stack, FoldingAtTheFinishSendsEveryBombIntoTheBottomOne) {
  LoadRoad();
  fw::Transform* first = nullptr;
  for (int i = 0; i < 5; ++i) {
    fw::Transform& b = Collect();
    // The last bomb collected lies at the bottom, index 0, so it is the one the others fold into.
    if (i == 4) first = &b;
    w.Run(30);
  }
  // A Ref and not a plain pointer, because this bomb is destroyed during the fold and the last
  // check relies on the Ref then reading as empty.
  fw::Ref<fw::Transform> second = Bomb(1);
  stack->ShowTarget(w.Find("Runner/Hand")->transform());
  EXPECT_EQ(stack->currentCount, 4) << "the first step runs at once";
  EXPECT_EQ(second->parent(), &w.Find("Runner")->transform()) << "under the hand's parent";
  w.Run(7);
  EXPECT_EQ(stack->currentCount, 3);
  w.Run(20);
  // Folding stops at one bomb instead of emptying the list: 5 becomes 4 at once, 3 within 7 frames
  // and 1 within 27.
  EXPECT_EQ(stack->currentCount, 1);
  ASSERT_EQ(stack->bombList.size(), 1u);
  EXPECT_EQ(&Bomb(0), first) << "the bottom bomb stays and becomes the held bomb";
  EXPECT_FALSE(second) << "folded bombs are destroyed when they have shrunk";
}

TEST_F(Stack, TheHeldBombHidesAtEachThrowAndPopsInAgain) {
  LoadRoad();
  Collect();
  w.Run(30);
  stack->ShowStartBomb();
  EXPECT_NEAR(Bomb(0).localScale().x, 1.5f, 1e-5f) << "already visible: nothing changes";
  stack->HideStartBomb(true);
  EXPECT_FALSE(Bomb(0).gameObject().activeSelf());
  // Bracketing the return: still hidden after 11 frames (0.183 s), visible after 13 (0.217 s) and
  // still growing at that point.
  w.Run(11);
  EXPECT_FALSE(Bomb(0).gameObject().activeSelf());
  w.Run(2);
  ASSERT_TRUE(Bomb(0).gameObject().activeSelf());
  EXPECT_LT(Bomb(0).localScale().x, 1.0f);
  w.Run(15);
  EXPECT_NEAR(Bomb(0).localScale().x, 1.5f, 1e-5f);
  stack->HideStartBomb(false);
  // Well past the delay after which the bomb came back above, so passing false must mean that no
  // return is scheduled.
  w.Run(30);
  EXPECT_FALSE(Bomb(0).gameObject().activeSelf());
}

TEST_F(Stack, AnEmptyStackAtTheFinishHoldsTheKeptCopyAndShowsIt) {
  LoadRoad();
  Collect();
  w.Run(30);
  fw::GameObject* copy = stack->tempBomb.get();
  // This empties the list but leaves tempBomb alone, which is why there is still something to hold
  // afterwards.
  ASSERT_NE(stack->ReduceBombs(), nullptr);
  EXPECT_EQ(stack->currentCount, 0);
  stack->ShowStartBomb();
  ASSERT_EQ(stack->currentCount, 1);
  // The kept copy itself enters the list, not a clone of it, so from here tempBomb and the held
  // bomb are the same object.
  EXPECT_EQ(&Bomb(0).gameObject(), copy);
  EXPECT_EQ(Bomb(0).parent(), stack->bombsCollectParent.get());
  ExpectNear(Bomb(0).position(), Slot(0));
  EXPECT_TRUE(copy->activeSelf());
  w.Run(20);
  EXPECT_NEAR(Bomb(0).localScale().x, 1.5f, 1e-5f)
      << "the copy pops in, it is not left at zero scale";
}

TEST_F(Stack, WithNothingEverCarriedTheHeldBombCallsDoNothing) {
  LoadRoad();
  stack->ShowStartBomb();
  stack->HideStartBomb(true);
  // Waits beyond the roughly 0.2 s return delay, so a pop-in wrongly scheduled on the empty stack
  // would show up here.
  w.Run(20);
  EXPECT_EQ(stack->currentCount, 0);
  EXPECT_TRUE(stack->bombList.empty());
}

TEST_F(Stack, DroppedBombsFallBurstOnTheGroundAndStayThere) {
  LoadRoad();
  // Two slots for three bombs, so one is hidden when the drop begins and the loop below covers
  // that case too.
  stack->showCount = 2;
  stack->InitValue(stack->normalInterval);
  for (int i = 0; i < 3; ++i) {
    Collect();
    w.Run(30);
  }
  stack->DropAllBombs();
  EXPECT_TRUE(stack->isAllDropped);
  for (int i = 0; i < 3; ++i) {
    auto* pick = Bomb(i).gameObject().GetComponent<PickBomb>();
    EXPECT_TRUE(pick->isActive);
    EXPECT_TRUE(Bomb(i).gameObject().activeSelf()) << "hidden bombs drop too";
    ASSERT_TRUE(pick->rigidbody);
    EXPECT_TRUE(pick->collider->enabled());
  }
  const Vector3 before = Bomb(0).position();
  // Called directly because StackDriver keeps calling it on each physics step after the drop. If
  // it still moved bombs, it would pull them back to their slots while they fall.
  stack->UpdatePoints();
  EXPECT_EQ(Bomb(0).position(), before) << "the layout is frozen";
  w.Run(180);
  for (int i = 0; i < 3; ++i) {
    auto* pick = Bomb(i).gameObject().GetComponent<PickBomb>();
    EXPECT_FALSE(pick->model->activeSelf()) << i;
    EXPECT_TRUE(pick->explosionFx->activeSelf()) << i;
    EXPECT_TRUE(pick->rigidbody->isKinematic) << i;
    EXPECT_LT(Bomb(i).position().y, 1.0f) << "it burst where it met the ground";
  }
  const Vector3 landed = Bomb(0).position();
  w.Run(30);
  EXPECT_EQ(Bomb(0).position(), landed);
  stack->DropAllBombs();  // a second drop does nothing
  EXPECT_EQ(Bomb(0).position(), landed);
}

TEST_F(Stack, HidingTheBombsDeactivatesTheirParentOnly) {
  LoadRoad();
  Collect();
  w.Run(30);
  stack->HideBombs();
  // The bombs vanish through their inactive parent, while the object carrying the stack component
  // stays active.
  EXPECT_FALSE(stack->bombsCollectParent->gameObject().activeSelf());
  EXPECT_TRUE(stack->gameObject().activeSelf());
}

}  // namespace
}  // namespace bombs_test

}  // namespace fuseway
