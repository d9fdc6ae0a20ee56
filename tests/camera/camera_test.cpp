// The follow rig and the camera director: in the real play scene where a run shows it, in a tiny
// scene where the exact geometry matters.
#include <gtest/gtest.h>

#include "camera/camera_manager.h"
#include "camera/fixed_follow_camera.h"
#include "data/g.h"
#include "data/prefs.h"
#include "flow/game_manager.h"
#include "flow/game_types.h"
#include "platform/render/render.h"
#include "platform/tween/tween.h"
#include "support/expect.h"
#include "support/game_world.h"

namespace fuseway {

namespace {

using fw::Vector3;
using fw::test::TestWorld;

using fw::test::ExpectNear;

class Director : public testing::Test {
 protected:
  void SetUp() override {
    const fw::Status s = w.Start();
    ASSERT_TRUE(s.ok()) << s.message();
  }
  fw::Transform& camera() { return w.Find("Main Camera")->transform(); }
  CameraManager& director() { return *CameraManager::instance; }
  fw::test::GameWorld w;
};

const Vector3 kRest1{0, 1.69f, -1.08f};
const Vector3 kRest2{4.36f, 2.87f, -0.83f};

TEST_F(Director, WaitsTwoUnitsBehindTheRestPoseThenGlidesExactlyOntoIt) {
  // Level 1 and no stored type: type 1, 2 units back along the view direction (15 degrees down).
  EXPECT_EQ(director().cameraType, 1);
  const Vector3 back =
      Vector3(0, -std::sin(15 * fw::Mathf::Deg2Rad), std::cos(15 * fw::Mathf::Deg2Rad)) * 2.0f;
  ExpectNear(camera().localPosition(), kRest1 - back);
  ExpectNear(camera().localEulerAngles(), {15, 0, 0}, 1e-3f);
  GameManager::instance->GameStart();
  w.Run(28);  // the glide's first step ran at once, inside GameStart
  EXPECT_GT((camera().localPosition() - kRest1).magnitude(), 1e-3f) << "not there before 0.5 s";
  w.Run(2);
  EXPECT_EQ(camera().localPosition(), kRest1) << "exactly on the rest pose";
}

TEST_F(Director, ATypeChangeDuringTheRunSweepsTheYawFromAFixedStart) {
  GameManager::instance->GameStart();
  w.Run(40);
  Prefs(w.engine()).SetInt(G::kCameraType, 2);
  director().UpdateCameraType();
  w.Run(1);
  // The first step's yaw is already on its way from -11.644 towards -14.
  const float yaw = camera().localEulerAngles().y - 360.0f;
  EXPECT_LT(yaw, -11.644f);
  EXPECT_GT(yaw, -11.644f - (14.0f - 11.644f) * 0.1f);
  w.Run(31);
  EXPECT_EQ(camera().localPosition(), kRest2);
  ExpectNear(camera().localEulerAngles(), {15, 346, 0}, 1e-3f);
  EXPECT_EQ(director().startShowCameraPos, kRest2);
  // The same type again changes nothing, even after the camera was moved.
  camera().SetLocalPosition({1, 1, 1});
  director().UpdateCameraType();
  w.Run(40);
  EXPECT_EQ(camera().localPosition(), Vector3(1, 1, 1));
}

TEST_F(Director, ShakesBlockEachOtherForPointTwoSeconds) {
  auto shakesIn = [&](float gapSeconds) {
    int started = 0;
    bool was = director().isShaking;
    director().CameraShake();
    for (int f = 0; f < 60; ++f) {
      if (f == static_cast<int>(gapSeconds * 60)) director().CameraShake();
      const bool now = director().isShaking;
      started += (now && !was) || (f == 0 && now);
      was = now;
      w.Run(1);
    }
    return started;
  };
  w.Run(30);
  EXPECT_EQ(shakesIn(0.1f), 1);
  EXPECT_EQ(shakesIn(0.3f), 2);
  // The shake ends exactly where the camera was.
  const Vector3 before = camera().localPosition();
  director().CameraShake();
  w.Run(20);
  EXPECT_EQ(camera().localPosition(), before);
}

TEST_F(Director, GlideIgnoresTheSidewaysPartOfItsArgument) {
  GameManager::instance->GameStart();
  w.Run(40);
  director().ShowCameraMove({5, 5, -2});
  w.Run(40);
  const Vector3 a = camera().localPosition();
  director().ShowCameraMove({0, 0, -2});
  w.Run(40);
  ExpectNear(camera().localPosition(), a, 1e-5f);
}

/// A rig over a square screen, with its camera at the origin looking along +z and 90 degrees of
/// view: a point (x, 0, 1) then sits at viewport x = 0.5 + x / 2, exactly.
class Rig : public testing::Test {
 protected:
  void SetUp() override {
    RegisterGameComponents(w.types());
    fw::RegisterRenderComponents(w.types());
    fw::InstallStorage(w.engine(), fw::Preferences::InMemory(&w.engine()));
    fw::InstallTweens(w.engine());
    w.engine().screen() = {100, 100};
    w.AddScene("R", R"({"objects": [
      {"name": "Eye", "tag": "MainCamera", "components": [{"type": "Camera", "fieldOfView": 90}]},
      {"name": "Rig", "components": [{"type": "FixedFollowCamera", "lockScreenWithRatio": 0.25}]},
      {"name": "Follow", "position": [0, 0, 0]},
      {"name": "Look", "position": [0, 0, 1]}]})");
    ASSERT_TRUE(w.Load("R").ok());
    rig = w.Find("Rig")->GetComponent<FixedFollowCamera>();
  }
  TestWorld w;
  FixedFollowCamera* rig = nullptr;
};

TEST_F(Rig, TheBandExcludesItsBounds) {
  struct Case {
    float x;
    bool inView;
  };
  for (const Case& c : {Case{-0.5f, false}, Case{-0.499f, true}, Case{0, true}, Case{0.499f, true},
                        Case{0.5f, false}, Case{0.9f, false}}) {
    EXPECT_EQ(rig->IsInViewX({c.x, 0, 1}), c.inView) << c.x;
  }
  rig->lockScreenWithRatio = 0.5f;
  EXPECT_FALSE(rig->IsInViewX({0, 0, 1})) << "a margin of half the screen leaves no band";
}

TEST_F(Rig, IdleUntilToldWhatToFollowAndTheFirstStepJumpsOutsideTheBand) {
  rig->UpdateCameraFollow();
  EXPECT_EQ(rig->transform().position(), Vector3::zero());
  auto& follow = w.Find("Follow")->transform();
  auto& look = w.Find("Look")->transform();
  rig->SetMessage(follow, look);
  // The look point starts outside the band: the first step moves the rig by its whole x, since
  // the last look position starts at the origin.
  look.SetPosition({3, 0, 1});
  follow.SetPosition({3, 0, 0});
  w.engine().time().deltaTime = 0.02f;
  rig->UpdateCameraFollow();
  EXPECT_NEAR(rig->transform().position().x, 3, 1e-5f);
}

TEST_F(Rig, SmoothingNeverPassesTheTarget) {
  auto& follow = w.Find("Follow")->transform();
  auto& look = w.Find("Look")->transform();
  rig->SetMessage(follow, look);
  rig->smoothTimeY = 0.05f;
  follow.SetPosition({0, 10, 0});
  w.engine().time().deltaTime = 0.02f;
  float prev = 0;
  for (int i = 0; i < 200; ++i) {
    rig->UpdateCameraFollow();
    const float y = rig->transform().position().y;
    EXPECT_LE(y, 10.0f);
    EXPECT_GE(y, prev);
    prev = y;
  }
  EXPECT_NEAR(prev, 10.0f, 1e-3f);
  // Frozen axes hold; freezeZ tracks exactly.
  rig->freezeY = true;
  rig->freezeZ = true;
  follow.SetPosition({0, 20, 7});
  rig->UpdateCameraFollow();
  EXPECT_NEAR(rig->transform().position().y, prev, 1e-6f);
  EXPECT_NEAR(rig->transform().position().z, 7, 1e-6f);
  rig->ChangeSmoothX();
  rig->ChangeSmoothX();
  EXPECT_FALSE(rig->freezeX);
}

}  // namespace

}  // namespace fuseway
