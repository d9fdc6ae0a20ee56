// The box wall: how it builds, what a hit and a claim do, its colours, its lane test, the fade and
// the blow-apart, in a scene of one wall and its label.
#include <gtest/gtest.h>

#include "level/road_wall.h"
#include "level_fixture.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"

namespace fuseway {

namespace {

using fw::Color;

// Exercises RoadWall through its two separate counts: ReduceCount claims a box for a bomb on its
// way, and BombReduceCube knocks one out when the bomb arrives. Claims decide IsEmpty and whether
// GetBombPoint offers a target; standing boxes decide the label, the colour and IsNoBlock. Each
// test builds a wall with a chosen number of boxes, drives these calls in some order and reads the
// results from the scene. The red channel of the colours below rises by 0.2 per step, so a wrong
// index shows up as a wrong colour.
const Color kColors[6] = {Color(0, 0, 0),    Color(0.2f, 0, 0), Color(0.4f, 0, 0),
                          Color(0.6f, 0, 0), Color(0.8f, 0, 0), Color(1, 0, 0)};

// The two placeholders under Boxes must be gone once the wall has built its own boxes. The colour
// list has a seventh entry, blue, that kColors lacks: a wall that picked past index 5 would fail
// the colour checks.
std::string WallScene(int health, float x = 0) {
  return R"([{"name": "W", "position": [)" + std::to_string(x) + R"(, 0, 10], "components": [
      {"type": "RoadWall", "m_showText": "Canvas/Count", "m_tBoxsParent": "W/Boxes", "m_objFx": "W/Fx",
       "m_iMaxHealth": )" +
         std::to_string(health) + R"(,
       "m_cMaterialColors": [[0, 0, 0], [0.2, 0, 0], [0.4, 0, 0], [0.6, 0, 0], [0.8, 0, 0], [1, 0, 0], [0, 0, 1]]}],
     "children": [
      {"name": "Boxes", "position": [0, 0.5, 0], "children": [{"name": "Placeholder"}, {"name": "Placeholder2"}]},
      {"name": "Fx", "children": [{"name": "Chip", "components": [{"type": "MeshRenderer"}]}]}]},
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Count", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]}])";
}

// Build may run more than once in a test, each time starting a new scene. The accessors therefore
// look their objects up on every call; a reference kept from before a second Build must not be
// used after it.
class Wall : public testing::Test {
 protected:
  void Build(int health, float x = 0) {
    const fw::Status s = world.Start(WallScene(health, x));
    ASSERT_TRUE(s.ok()) << s.message();
  }
  RoadWall& wall() { return world.Get<RoadWall>("W"); }
  std::string label() { return world.Get<fw::Text>("Canvas/Count").text; }
  fw::Transform& boxes() { return world.w.Find("W/Boxes")->transform(); }
  Color colour() { return wall().currentMaterial->color(); }
  level_test::LevelWorld world;
};

TEST_F(Wall, BuildsItsBoxesInSlotsSharingOneMaterialWithItsDebris) {
  Build(8);
  ASSERT_EQ(boxes().childCount(), 8);
  for (int i = 0; i < 8; ++i) {
    fw::Transform& box = boxes().GetChild(i);
    EXPECT_EQ(box.gameObject().name, "box " + std::to_string(i + 1));
    // Slots are 1.2 apart, so the eighth box sits at 8.4 above the Boxes object.
    EXPECT_EQ(box.localPosition(), fw::Vector3(0, 1.2f * static_cast<float>(i), 0));
    EXPECT_EQ(box.gameObject().GetComponent<fw::MeshRenderer>()->sharedMaterial(),
              wall().currentMaterial);
  }
  fw::Transform* fx = wall().transform().Find("Fx");
  ASSERT_NE(fx, nullptr);
  EXPECT_FALSE(fx->gameObject().activeSelf())
      << "the effect is kept inactive, as a template for hits";
  EXPECT_EQ(fx->Find("Chip")->gameObject().GetComponent<fw::MeshRenderer>()->sharedMaterial(),
            wall().currentMaterial);
  EXPECT_EQ(label(), "8");
  EXPECT_EQ(wall().currentCount, 8);
  EXPECT_EQ(colour(), kColors[5]);
  EXPECT_EQ(wall().GetBombPoint(), &wall().transform());
  EXPECT_FALSE(wall().IsNoBlock());
}

TEST_F(Wall, EachHitKnocksOutTheLowestBoxCountsDownAndRecolours) {
  Build(8);
  // Index by boxes left: 2 or fewer -> 0, then one step per box, 7 or more -> 5.
  const int expectedIndex[9] = {0, 0, 0, 1, 2, 3, 4, 5, 5};
  for (int hits = 1; hits <= 8; ++hits) {
    // One throw in full: the claim first, then the arrival. With 8 boxes and 2 throws, 6 are left,
    // the label reads 6 and the colour index is 6 - 2 = 4.
    wall().ReduceCount();
    wall().BombReduceCube(&wall().transform());
    const int left = 8 - hits;
    EXPECT_EQ(label(), std::to_string(left));
    EXPECT_EQ(colour(), kColors[expectedIndex[left]]) << left << " left";
    for (int i = 0; i < 8; ++i)
      EXPECT_EQ(wall().boxList[static_cast<size_t>(i)]->gameObject().activeSelf(), i >= hits)
          << "box " << i;
    EXPECT_EQ(wall().IsNoBlock(), hits == 8);
    world.w.Run(3);
  }
  // Every hit left a debris copy under the wall, active and in the column's colour.
  int debris = 0;
  for (fw::Transform* c : wall().transform().children())
    if (c->gameObject().name == "Fx" && c->gameObject().activeSelf()) {
      // The template is a child named Fx as well, but it is inactive, so only the copies are
      // counted.
      ++debris;
      EXPECT_EQ(c->Find("Chip")->gameObject().GetComponent<fw::MeshRenderer>()->sharedMaterial(),
                wall().currentMaterial);
    }
  EXPECT_EQ(debris, 8);
}

TEST_F(Wall, StandingBoxesSlideDownOneSlotBottomFirst) {
  Build(4);
  // The lowest box is hidden, so the other three each have one slot to fall: the top one goes from
  // 3.6 to 2.4.
  wall().BombReduceCube(nullptr);
  fw::Transform& second = *wall().boxList[1];
  fw::Transform& top = *wall().boxList[3];
  world.w.Run(1);
  EXPECT_LT(second.localPosition().y, 1.2f) << "the lowest standing box moves at once";
  EXPECT_FLOAT_EQ(top.localPosition().y, 3.6f) << "the top one waits its turn";
  world.w.Run(30);
  for (int i = 1; i < 4; ++i)
    EXPECT_FLOAT_EQ(wall().boxList[static_cast<size_t>(i)]->localPosition().y,
                    1.2f * static_cast<float>(i - 1));
}

TEST_F(Wall, AnEmptyWallIsOpenFromTheStart) {
  Build(0);
  EXPECT_EQ(label(), "0");
  EXPECT_EQ(boxes().childCount(), 0) << "the placeholders went and no box came";
  EXPECT_TRUE(wall().IsNoBlock());
  EXPECT_TRUE(wall().IsEmpty());
  EXPECT_EQ(wall().GetBombPoint(), nullptr);
}

TEST_F(Wall, ClaimsStopAtZeroAndThenOfferNoAimPoint) {
  Build(2);
  // The third claim finds nothing left and must leave the count at 0 instead of taking it to -1.
  for (int i = 0; i < 3; ++i) wall().ReduceCount();
  EXPECT_EQ(wall().currentCount, 0);
  EXPECT_TRUE(wall().IsEmpty());
  EXPECT_EQ(wall().GetBombPoint(), nullptr) << "no point while both boxes still stand";
  EXPECT_FALSE(wall().IsNoBlock());
}

// A box knocked out without a claim of its own (a fever blast) leaves no more claims than boxes.
TEST_F(Wall, ClaimsLeftNeverExceedTheBoxesLeft) {
  // The claims left end up as the smaller of what was unclaimed and what still stands. From 4
  // boxes, 1 claim leaves 3 and 2 hits leave 2 standing, so 2 remain; after 3 claims and 1 hit the
  // single unclaimed box stays, since 3 still stand.
  struct Case {
    int claims, hits, left;
  };
  for (const Case& c : {Case{0, 1, 3}, Case{0, 3, 1}, Case{1, 2, 2}, Case{3, 1, 1}}) {
    SCOPED_TRACE(testing::Message() << c.claims << " claims, " << c.hits << " hits");
    Build(4);
    for (int i = 0; i < c.claims; ++i) wall().ReduceCount();
    for (int i = 0; i < c.hits; ++i) wall().BombReduceCube(&wall().transform());
    EXPECT_EQ(wall().currentCount, c.left);
    EXPECT_EQ(label(), std::to_string(4 - c.hits));
  }
}

TEST_F(Wall, ReduceAllOpensAtOnceAndALateBombKnocksNothingOut) {
  Build(5);
  const Color before = colour();
  wall().ReduceAll();
  EXPECT_TRUE(wall().IsNoBlock());
  EXPECT_EQ(wall().GetBombPoint(), nullptr);
  EXPECT_EQ(label(), "5");
  EXPECT_EQ(colour(), before);
  // A bomb thrown before the zone opened arrives now: no box is left to count off.
  wall().BombReduceCube(nullptr);
  world.w.Run(20);
  // Opening the wall this way leaves its box count alone, which is why the label and colour stay
  // as they were.
  EXPECT_EQ(wall().currentActual, 5);
  EXPECT_EQ(label(), "5");
  for (const auto& box : wall().boxList) EXPECT_TRUE(box->gameObject().activeSelf());
}

TEST_F(Wall, TheLaneIsOpenBelowAndClosedAbove) {
  Build(1, 2.0f);
  struct Case {
    float x, margin;
    bool inside;
  };
  // A wall at x 2 reaches 0.6 to each side, and the margin widens both ends. Without a margin the
  // lane runs from 1.4, excluded, to 2.6, included; with 0.1 it runs from 1.3 to 2.7. The
  // half-open range gives the shared edge of two neighbouring walls to just one of them.
  const Case cases[] = {{1.4f, 0, false},   {1.41f, 0, true},    {2.6f, 0, true},
                        {2.61f, 0, false},  {2.65f, 0.1f, true}, {1.3f, 0.1f, false},
                        {2.7f, 0.1f, true}, {2.71f, 0.1f, false}};
  for (const Case& c : cases)
    EXPECT_EQ(wall().IsInAreaX(c.x, c.margin), c.inside) << c.x << " margin " << c.margin;
}

TEST_F(Wall, FadesOnlyWhileStandingAndReachesTheTargetInHalfASecond) {
  Build(3);
  wall().SetWallAlpha(0.3f);
  // 15 frames are 0.25 s, halfway through the fade; 16 more bring it to 31 frames, just past 0.5
  // s.
  world.w.Run(15);
  EXPECT_GT(colour().a, 0.3f);
  EXPECT_LT(colour().a, 1.0f);
  world.w.Run(16);
  EXPECT_EQ(colour().a, 0.3f);
  EXPECT_EQ(colour().r, kColors[1].r) << "only the alpha changes";

  Build(1);
  // The only box goes, so the wall is open before the fade is asked for and the request must have
  // no effect.
  wall().BombReduceCube(nullptr);
  wall().SetWallAlpha(0.3f);
  world.w.Run(40);
  EXPECT_EQ(colour().a, 1.0f) << "an open wall keeps its colour";
}

TEST_F(Wall, BlowingApartLoosensEveryBoxHiddenOrNot) {
  Build(3);
  wall().BombReduceCube(nullptr);
  wall().ActiveExplosion();
  // Box 0 was hidden by the hit above and still has to get its body and collider.
  for (const auto& box : wall().boxList) {
    auto* body = box->gameObject().GetComponent<fw::Rigidbody>();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->mass, 0.2f);
    EXPECT_TRUE(box->gameObject().GetComponent<fw::BoxCollider>()->enabled());
  }
  const float y = wall().boxList[2]->position().y;
  world.w.Run(30);
  EXPECT_LT(wall().boxList[2]->position().y, y) << "a loose box falls";
}

TEST(WallData, AMissingBoxTemplateIsNamedAndLeavesAnOpenWall) {
  level_test::LevelWorld world(false);
  // The capture has to exist before Start, because the missing template is reported while the wall
  // is being built.
  fw::test::LogCapture log;
  ASSERT_TRUE(world.Start(WallScene(3)).ok());
  EXPECT_TRUE(log.Contains("Items/box"));
  RoadWall& wall = world.Get<RoadWall>("W");
  EXPECT_TRUE(wall.IsNoBlock());
  EXPECT_EQ(wall.GetBombPoint(), nullptr);
  wall.BombReduceCube(nullptr);
  wall.SetWallAlpha(0.3f);
  world.w.Run(5);
}

}  // namespace

}  // namespace fuseway
