/*
 * Builds the shop's cards from one template and lets the player pick a look. The first frame makes
 * sure the game data is loaded, places a card per look in each grid and calls Refresh. A press
 * goes from ShopCard::Click to ShopUI::Choose, which leaves the decision to looks::Choose and then
 * refreshes again. Refresh redraws from the stored state, so a card only has to know which look it
 * stands for.
 */
#include "ui/shop_ui.h"

#include <fmt/format.h>

#include "data/g.h"
#include "ui/audio_manager.h"
#include "ui/screen_parts.h"
#include "ui/toast_manager.h"

namespace fuseway {

namespace {

// Null when the child or its component is absent; callers then skip that part of the card.
fw::Text* TextOf(fw::GameObject& card, const char* child) {
  fw::Transform* t = card.transform().Find(child);
  return t ? t->gameObject().GetComponent<fw::Text>() : nullptr;
}

fw::Image* ImageOf(fw::GameObject& card, const char* child) {
  fw::Transform* t = card.transform().Find(child);
  return t ? t->gameObject().GetComponent<fw::Image>() : nullptr;
}

/// The card's picture of a look: layers drawn over each other, white shapes tinted by the look's
/// colours (the base layer keeps its own: the runner's face and shoes, the bomb's cap and cord).
struct PictureLayer {
  const char* child;
  const char* runner;
  const char* bomb;
};
// Rows pair by index with the tints in PaintPicture (white, main, second, third), so both must
// change together.
constexpr PictureLayer kPicture[] = {
    {"Picture/Base", "UI/look_runner_skin", "UI/look_bomb_fuse"},
    {"Picture/Main", "UI/look_runner_shirt", "UI/look_bomb_shell"},
    {"Picture/Second", "UI/look_runner_trousers", "UI/look_bomb_band"},
    {"Picture/Third", "UI/look_runner_cap", "UI/look_bomb_spark"}};

void PaintPicture(fw::GameObject& card, looks::Kind kind, const looks::Look& look) {
  const fw::Color tints[] = {fw::Color::white(), look.main, look.second, look.third};
  for (size_t i = 0; i < std::size(kPicture); ++i) {
    fw::Image* layer = ImageOf(card, kPicture[i].child);
    if (!layer) continue;
    layer->sprite = kind == looks::Kind::Runner ? kPicture[i].runner : kPicture[i].bomb;
    layer->color = tints[i];
  }
}

}  // namespace

void ShopCard::Click() {
  if (ShopUI* s = shop.get()) s->Choose(kind == 0 ? looks::Kind::Runner : looks::Kind::Bomb, index);
}

void ShopUI::OnFirstFrame() {
  // The store may not have been read yet when the shop is the first scene of a run.
  if (!G::dc.hasGameData) {
    if (fw::Status s = G::dc.Load(engine()); !s.ok())
      engine().ReportDataError("game data: " + s.message());
  }
  cards.clear();
  if (fw::GameObject* original = cardTemplate.get()) {
    for (const looks::Kind kind : {looks::Kind::Runner, looks::Kind::Bomb}) {
      fw::Transform* grid = (kind == looks::Kind::Runner ? runnerGrid : bombGrid).get();
      if (!grid) continue;
      for (int i = 0; i < looks::Count(kind); ++i) {
        fw::GameObject& card = engine().Instantiate(*original, grid);
        card.name = fmt::format("Card{}", i);
        // With 3 columns, card 4 gets column 1 and row 1: x is (1 - 1) * cardStep.x = 0, and y is
        // one step down. The columns are centred on x 0, and max keeps a count of 0 from dividing
        // by zero.
        const int col = i % std::max(columns, 1), row = i / std::max(columns, 1);
        if (auto* rt = card.GetComponent<fw::RectTransform>())
          rt->anchoredPosition = {(static_cast<float>(col) - (columns - 1) * 0.5f) * cardStep.x,
                                  -static_cast<float>(row) * cardStep.y};
        auto* c = card.GetComponent<ShopCard>();
        if (!c) continue;
        c->kind = kind == looks::Kind::Runner ? 0 : 1;
        c->index = i;
        c->shop = this;
        // Activated after its fields are set, so a card copied from an inactive template knows its
        // look before it first becomes active.
        card.SetActive(true);
        cards.emplace_back(c);
      }
    }
  }
  Refresh();
}

void ShopUI::Refresh() {
  // With a MoneyCounter on the label, the first call writes the amount at once and a call after a
  // purchase counts to the new one.
  MoneyCounter::Show(coinText.get(), G::dc.GetMoney());
  for (auto& ref : cards) {
    ShopCard* c = ref.get();
    if (!c) continue;
    const looks::Kind kind = c->kind == 0 ? looks::Kind::Runner : looks::Kind::Bomb;
    const looks::Look& look = looks::At(kind, c->index);
    fw::GameObject& g = c->gameObject();
    const bool owned = looks::Owned(kind, c->index);
    const bool worn = looks::Selected(kind) == c->index;
    if (fw::Text* name = TextOf(g, "Name")) name->text = look.name;
    PaintPicture(g, kind, look);
    if (fw::Text* price = TextOf(g, "Price/Text"))
      price->text = worn ? "WORN" : owned ? "WEAR" : G::FormatNum(look.price);
    if (fw::Image* pill = ImageOf(g, "Price")) {
      // An owned look counts as affordable whatever its price, so its pill doesn't turn grey when
      // money runs low.
      const bool affordable = owned || G::dc.HasEnoughMoney(look.price);
      pill->color = worn         ? fw::Color::FromBytes(61, 184, 107)
                    : affordable ? fw::Color::FromBytes(255, 138, 61)
                                 : fw::Color(0.55f, 0.57f, 0.62f, 0.6f);
    }
    if (fw::Transform* frame = g.transform().Find("Frame")) frame->gameObject().SetActive(worn);
  }
  if (RunnerSkin* r = previewRunner.get()) r->Apply();
  if (BombSkin* b = previewBomb.get()) b->Apply();
}

void ShopUI::Choose(looks::Kind kind, int index) {
  PlayTapSound();
  // The toast needs both a TooPoor result and a positive shortfall; the cards are refreshed after
  // a refusal too.
  int missing = 0;
  if (looks::Choose(engine(), kind, index, missing) == looks::Choice::TooPoor && missing > 0)
    ToastManager::Show(engine(), fmt::format("{} more coins needed", missing), 1.5f);
  Refresh();
}

void ShopUI::BackToPlayScene() {
  PlayTapSound();
  engine().LoadScene(Scenes::kPlayScene);
}

}  // namespace fuseway
