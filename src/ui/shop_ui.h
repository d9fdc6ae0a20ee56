// The shop scene's screen: the money, a preview of the runner in the chosen look (a real runner and
// bomb drawn by the scene's camera), a card per look with its price or state, and the way back to
// the play scene. A tap on a card wears an owned look, buys one the money covers, or (its price
// dimmed) says in a toast how much is missing.
#pragma once

#include <vector>

#include "platform/core.h"
#include "platform/ui/ui.h"
#include "ui/looks.h"

namespace fuseway {

class ShopUI;

/// One card of the shop, made from the card template for one look.
class ShopCard final : public fw::Component {
  FW_COMPONENT(ShopCard)
 public:
  int kind = 0;  // 0 runner, 1 bomb
  int index = 0;
  fw::Ref<ShopUI> shop;
  static void Reflect(fw::TypeBuilder<ShopCard>& t) {
    t.Field("kind", &ShopCard::kind)
        .Field("index", &ShopCard::index)
        .Field("shop", &ShopCard::shop)
        .Op("Click", &ShopCard::Click);
  }
  void Click();
};

class ShopUI final : public fw::Component {
  FW_COMPONENT(ShopUI)
 public:
  fw::Ref<fw::Text> coinText;
  fw::Ref<fw::Transform> runnerGrid;
  fw::Ref<fw::Transform> bombGrid;
  fw::Ref<fw::GameObject> cardTemplate;
  fw::Ref<RunnerSkin> previewRunner;
  fw::Ref<BombSkin> previewBomb;
  /// Cards per row, and the step between cards in canvas units.
  int columns = 3;
  fw::Vector2 cardStep{300, 300};
  std::vector<fw::Ref<ShopCard>> cards;

  static void Reflect(fw::TypeBuilder<ShopUI>& t) {
    t.Field("coinText", &ShopUI::coinText)
        .Field("runnerGrid", &ShopUI::runnerGrid)
        .Field("bombGrid", &ShopUI::bombGrid)
        .Field("cardTemplate", &ShopUI::cardTemplate)
        .Field("previewRunner", &ShopUI::previewRunner)
        .Field("previewBomb", &ShopUI::previewBomb)
        .Field("columns", &ShopUI::columns)
        .Field("cardStep", &ShopUI::cardStep)
        .Field("cards", &ShopUI::cards)
        .Op("BackToPlayScene", &ShopUI::BackToPlayScene);
  }

  void OnFirstFrame() override;
  /// Tap sound, then the play scene on the stored level.
  void BackToPlayScene();
  /// A card's tap: wear, buy, or a toast with what is missing.
  void Choose(looks::Kind kind, int index);
  /// Money, every card's state and the preview, from the store.
  void Refresh();
};

}  // namespace fuseway
