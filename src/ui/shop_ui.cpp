#include "ui/shop_ui.h"

#include "data/g.h"
#include "ui/audio_manager.h"

void ShopUI::OnFirstFrame() {
  // The store may not have been read yet when the shop is the first scene of a run.
  if (!G::dc.hasGameData) {
    if (fw::Status s = G::dc.Load(engine()); !s.ok())
      engine().ReportDataError("game data: " + s.message());
  }
  if (coinText) coinText->text = G::FormatNum(G::dc.GetMoney());
}

void ShopUI::BackToPlayScene() {
  PlayTapSound();
  engine().LoadScene(Scenes::PLAY_SCENE);
}
