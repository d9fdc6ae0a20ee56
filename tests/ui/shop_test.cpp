// The shop scene: a card per look; too little money changes nothing and says what is missing; a
// purchase pays, owns and wears the look in one save, which a restart and a damaged-store recovery
// keep; the play scene's runner wears it at once; the back control returns to the play scene.
#include <gtest/gtest.h>

#include "character/character_control.h"
#include "data/g.h"
#include "data/prefs.h"
#include "flow/game_manager.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"
#include "support/game_world.h"
#include "ui/looks.h"
#include "ui/shop_ui.h"

namespace fuseway {

namespace {

using looks::Kind;

class Shop : public testing::Test {
 protected:
  void SetUp() override {
    w.engine().OnPreferenceWritten(
        [this](const std::string& key, const fw::Json&) { saves += key == G::kDataCenter; });
  }
  void Open(int money) {
    Prefs(w.engine())
        .SetString(G::kDataCenter,
                   R"({"keys":["Money"],"values":[)" + std::to_string(money) + "]}");
    ASSERT_TRUE(w.Start("ShopScene").ok());
  }
  fw::GameObject& Obj(const std::string& path) { return w.CanvasObject(path); }
  void Tap(const std::string& path) { w.Tap(Obj(path)); }
  std::string Saved() { return Prefs(w.engine()).GetString(G::kDataCenter, ""); }
  fw::Color RunnerShirt() {
    auto* r = w.engine().FindObjectOfType<CharacterControl>();
    fw::Transform* torso = r ? r->transform().Find("Runner/Hips/Torso/TorsoMesh") : nullptr;
    return torso ? torso->gameObject().GetComponent<fw::MeshRenderer>()->material().color()
                 : fw::Color();
  }
  fw::test::GameWorld w;
  int saves = 0;  // writes of the item store's text
};

TEST_F(Shop, HasACardPerLookAndThePreviewWearsTheChosenOne) {
  Open(0);
  const auto& shop = *w.engine().FindObjectOfType<ShopUI>();
  EXPECT_EQ(shop.cards.size(), looks::kLooks.size());
  EXPECT_GE(looks::Count(Kind::Runner), 6);
  EXPECT_GE(looks::Count(Kind::Bomb), 4);
  EXPECT_EQ(Obj("Shop/MoneyBar/CoinText").GetComponent<fw::Text>()->text, "0");
  EXPECT_EQ(Obj("Shop/Panel/Runners/Card0/Price/Text").GetComponent<fw::Text>()->text, "WORN");
}

TEST_F(Shop, TooLittleMoneyChangesNothingAndSaysWhatIsMissing) {
  Open(100);
  const std::string before = Saved();
  Tap("Shop/Panel/Runners/Card1");  // 150
  EXPECT_EQ(G::dc.GetMoney(), 100);
  EXPECT_FALSE(looks::Owned(Kind::Runner, 1));
  EXPECT_EQ(looks::Selected(Kind::Runner), 0);
  EXPECT_EQ(Saved(), before);
  EXPECT_EQ(Obj("Toast/Text").GetComponent<fw::Text>()->text, "50 more coins needed");
  EXPECT_LT(Obj("Shop/Panel/Runners/Card1/Price").GetComponent<fw::Image>()->color.a, 1.0f)
      << "the price is dimmed";
}

TEST_F(Shop, ABoughtLookIsPaidOwnedAndWornInOneSaveAndOutlivesARestartAndADamagedStore) {
  Open(1000);
  saves = 0;
  Tap("Shop/Panel/Runners/Card3");  // 400
  EXPECT_EQ(saves, 1) << "paid, owned and worn in one save";
  Tap("Shop/Panel/Bombs/Card1");  // 200
  EXPECT_EQ(saves, 2);
  EXPECT_EQ(G::dc.GetMoney(), 400);
  const std::string saved = Saved();
  EXPECT_EQ(
      saved,
      R"({"keys":["Money","RunnerLook.royal","RunnerLookSelected","BombLook.candy","BombLookSelected"],"values":[400,1,3,1,1]})");
  EXPECT_EQ(Obj("Shop/Panel/Runners/Card3/Price/Text").GetComponent<fw::Text>()->text, "WORN");
  // Wearing an owned look again costs nothing.
  Tap("Shop/Panel/Runners/Card0");
  Tap("Shop/Panel/Runners/Card3");
  EXPECT_EQ(G::dc.GetMoney(), 400);

  const struct {
    const char* how;
    std::string text;
  } restarts[] = {
      {"restart", saved},
      {"damaged store",  // one value too many: every pair that can be read is kept
       R"({"keys":["Money","RunnerLook.royal","RunnerLookSelected","BombLook.candy","BombLookSelected"],"values":[400,1,3,1,1,9]})"}};
  for (const auto& r : restarts) {
    SCOPED_TRACE(r.how);
    G::dc = DataCenter{};
    Prefs(w.engine()).SetString(G::kDataCenter, r.text);
    ASSERT_TRUE(w.Load("PlayScene").ok());
    w.Run(2);
    EXPECT_EQ(G::dc.GetMoney(), 400);
    EXPECT_TRUE(looks::Owned(Kind::Runner, 3));
    EXPECT_EQ(looks::Selected(Kind::Runner), 3);
    EXPECT_EQ(looks::Selected(Kind::Bomb), 1);
    EXPECT_EQ(RunnerShirt(), looks::At(Kind::Runner, 3).main) << "the runner wears it";
  }
}

TEST_F(Shop, ThePreviewShowsTheWholeRunnerBetweenTheMoneyAndTheCards) {
  Open(0);
  const fw::Camera* camera = fw::Camera::main(w.engine());
  ASSERT_NE(camera, nullptr);
  fw::Transform* runner = w.Find("Stand")->transform().Find("Runner");
  ASSERT_NE(runner, nullptr);
  fw::Transform* cap = runner->Find("Hips/Torso/Head/Cap");
  ASSERT_NE(cap, nullptr);
  // Screen pixels from the bottom, as the camera counts them; the canvas's scale at this screen.
  const float scale = w.Find("Canvas")->GetComponent<fw::Canvas>()->scaleFactor();
  const auto edge = [&](const char* path, float up) {
    const auto rect = Obj(path).GetComponent<fw::RectTransform>();
    return w.engine().ScreenCenterOf(Obj(path))->y + up * rect->sizeDelta.y * 0.5f * scale;
  };
  const float moneyBottom = edge("Shop/MoneyBar", -1), cardsTop = edge("Shop/Panel", 1);
  for (int turn = 0; turn < 8; ++turn) {  // the stand turns: a full turn in about ten seconds
    SCOPED_TRACE(turn);
    const float head = camera->WorldToScreenPoint(cap->position() + fw::Vector3(0, 0.11f, 0)).y;
    const float feet = camera->WorldToScreenPoint(runner->position()).y;
    EXPECT_LT(head, moneyBottom) << "the head is below the money";
    EXPECT_GT(feet, cardsTop) << "the feet are above the cards";
    w.Run(75);
  }
}

TEST_F(Shop, TheBackControlReturnsToThePlayScene) {
  Open(0);
  Tap("Shop/BackButton");
  w.Run(2);
  EXPECT_EQ(w.engine().activeScene(), "PlayScene");
}

}  // namespace

}  // namespace fuseway
