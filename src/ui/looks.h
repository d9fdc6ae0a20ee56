// The looks the shop sells: runner outfits (shirt, trousers, cap) and bomb colours, each with a
// price; the first of each kind is free and always owned. What the player owns and wears is kept in
// the item store beside the money, under item keys of their own ("RunnerLook.<id>" = 1 when owned,
// "RunnerLookSelected" = the worn index, the same for bombs), so a store saved before the shop
// existed still loads and simply owns the free looks.
//
// A Skin (RunnerSkin, BombSkin) sits on the runner and bomb templates and colours their parts in
// the worn look at its first frame (and when the shop asks), so a look bought in the shop is worn
// at once.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/core.h"

namespace fuseway {

namespace looks {

enum class Kind { Runner, Bomb };

struct Look {
  Kind kind = Kind::Runner;
  const char* id = "";
  const char* name = "";
  int price = 0;
  fw::Color main, second, third;  // runner: shirt, trousers, cap; bomb: shell, band, spark
};

/// Every look on sale, each kind in shop order (a look's index counts only looks of its kind).
inline const std::array<Look, 10> kLooks = {{
    {Kind::Runner, "classic", "Classic", 0, fw::Color(1, 0.353f, 0.122f),
     fw::Color(0.184f, 0.42f, 1), fw::Color(0.133f, 0.816f, 0.478f)},
    {Kind::Runner, "lemon", "Lemon", 150, fw::Color(1, 0.86f, 0.2f), fw::Color(0.2f, 0.22f, 0.3f),
     fw::Color(1, 1, 1)},
    {Kind::Runner, "mint", "Mint", 250, fw::Color(0.45f, 0.92f, 0.75f),
     fw::Color(0.96f, 0.96f, 0.96f), fw::Color(0.1f, 0.55f, 0.45f)},
    {Kind::Runner, "royal", "Royal", 400, fw::Color(0.55f, 0.3f, 0.95f),
     fw::Color(0.15f, 0.1f, 0.3f), fw::Color(1, 0.8f, 0.2f)},
    {Kind::Runner, "fire", "Fire", 600, fw::Color(0.95f, 0.15f, 0.15f), fw::Color(0.1f, 0.1f, 0.1f),
     fw::Color(1, 0.55f, 0.1f)},
    {Kind::Runner, "night", "Night", 900, fw::Color(0.12f, 0.14f, 0.22f),
     fw::Color(0.3f, 0.32f, 0.4f), fw::Color(0.3f, 0.9f, 1)},
    {Kind::Bomb, "classic", "Classic", 0, fw::Color(0.188f, 0.204f, 0.29f),
     fw::Color(1, 0.294f, 0.243f), fw::Color(1, 0.882f, 0.3f)},
    {Kind::Bomb, "candy", "Candy", 200, fw::Color(1, 0.45f, 0.7f), fw::Color(1, 1, 1),
     fw::Color(0.5f, 1, 1)},
    {Kind::Bomb, "gold", "Gold", 500, fw::Color(1, 0.78f, 0.2f), fw::Color(0.6f, 0.35f, 0.05f),
     fw::Color(1, 1, 0.8f)},
    {Kind::Bomb, "toxic", "Toxic", 800, fw::Color(0.35f, 0.9f, 0.2f), fw::Color(0.1f, 0.2f, 0.1f),
     fw::Color(0.8f, 1, 0.3f)},
}};

/// How many looks of that kind are on sale.
int Count(Kind kind);
/// The look of that kind at `index`, clamped to the looks of that kind.
const Look& At(Kind kind, int index);
std::string OwnedKey(Kind kind, int index);
std::string SelectedKey(Kind kind);
bool Owned(Kind kind, int index);
/// The worn look: the stored index when it is owned and in range, else the free one.
int Selected(Kind kind);

enum class Choice { Worn, Bought, TooPoor };
/// Wear an owned look, or buy and wear one the money covers (paid, owned and worn in one save, so a
/// crash leaves either all of it or none). Too little money changes nothing; `missing` is then how
/// much more is needed.
Choice Choose(fw::Engine& engine, Kind kind, int index, int& missing);

}  // namespace looks

/// Colours the object it sits on (a runner or a bomb) in the worn look of its kind, at its first
/// frame and whenever the shop asks. Scene files name it by kind: RunnerSkin or BombSkin.
class Skin : public fw::Component {
 public:
  /// -1: the worn look; otherwise that look (the shop's preview of a look not bought yet).
  int show = -1;
  void OnFirstFrame() override { Apply(); }
  void Apply();

 protected:
  explicit Skin(looks::Kind kind) : kind_(kind) {}
  template <class T>
  static void ReflectSkin(fw::TypeBuilder<T>& t) {
    t.Field("show", &Skin::show).Op("Apply", &Skin::Apply);
  }

 private:
  looks::Kind kind_;
  bool painted_ = false;
};

class RunnerSkin final : public Skin {
  FW_COMPONENT(RunnerSkin)
 public:
  RunnerSkin() : Skin(looks::Kind::Runner) {}
  static void Reflect(fw::TypeBuilder<RunnerSkin>& t) { ReflectSkin(t); }
};

class BombSkin final : public Skin {
  FW_COMPONENT(BombSkin)
 public:
  BombSkin() : Skin(looks::Kind::Bomb) {}
  static void Reflect(fw::TypeBuilder<BombSkin>& t) { ReflectSkin(t); }
};

}  // namespace fuseway
