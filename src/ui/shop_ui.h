// The shop scene's screen: shows the money and leads back to the play scene (the game has nothing
// to buy yet).
#pragma once

#include "platform/core.h"
#include "platform/ui/ui.h"

class ShopUI final : public fw::Component {
  FW_COMPONENT(ShopUI)
 public:
  fw::Ref<fw::Text> coinText;

  static void Reflect(fw::TypeBuilder<ShopUI>& t) {
    t.Field("coinText", &ShopUI::coinText).Op("BackToPlayScene", &ShopUI::BackToPlayScene);
  }

  void OnFirstFrame() override;
  /// Tap sound, then the play scene on the stored level.
  void BackToPlayScene();
};
