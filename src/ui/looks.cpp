#include "ui/looks.h"

#include <algorithm>
#include <initializer_list>

#include "data/g.h"
#include "platform/render/render.h"

namespace looks {

int Count(Kind kind) {
  return static_cast<int>(
      std::count_if(kLooks.begin(), kLooks.end(), [&](const Look& l) { return l.kind == kind; }));
}

const Look& At(Kind kind, int index) {
  int left = std::clamp(index, 0, Count(kind) - 1);
  for (const Look& l : kLooks)
    if (l.kind == kind && left-- == 0) return l;
  return kLooks.front();  // not reached: every kind has looks
}

std::string OwnedKey(Kind kind, int index) {
  return std::string(kind == Kind::Runner ? "RunnerLook." : "BombLook.") + At(kind, index).id;
}

std::string SelectedKey(Kind kind) {
  return kind == Kind::Runner ? "RunnerLookSelected" : "BombLookSelected";
}

bool Owned(Kind kind, int index) {
  if (index < 0 || index >= Count(kind)) return false;
  return At(kind, index).price == 0 || G::dc.GetItemAmount(OwnedKey(kind, index)) > 0;
}

int Selected(Kind kind) {
  const int i = G::dc.GetItemAmount(SelectedKey(kind));
  return Owned(kind, i) ? i : 0;
}

Choice Choose(fw::Engine& engine, Kind kind, int index, int& missing) {
  missing = 0;
  if (index < 0 || index >= Count(kind)) return Choice::TooPoor;
  Choice result = Choice::Worn;
  if (!Owned(kind, index)) {
    const int price = At(kind, index).price;
    if (!G::dc.HasEnoughMoney(price)) {
      missing = price - G::dc.GetMoney();
      return Choice::TooPoor;
    }
    G::dc.UseMoney(price);
    G::dc.AddItem(OwnedKey(kind, index), 1);
    result = Choice::Bought;
  }
  const std::string key = SelectedKey(kind);
  G::dc.AddItem(key, index - G::dc.GetItemAmount(key));
  G::dc.Save(engine);
  return result;
}

}  // namespace looks

namespace {

void Paint(fw::GameObject& root, std::initializer_list<const char*> parts, fw::Color c) {
  for (const char* name : parts)
    if (fw::Transform* t = root.transform().Find(name))
      if (auto* r = t->gameObject().GetComponent<fw::MeshRenderer>())
        r->material().SetColor(fw::Material::kBaseColor, c);
}

}  // namespace

void RunnerSkin::Apply() {
  using looks::Kind;
  const int index = show >= 0 ? show : looks::Selected(Kind::Runner);
  // The free look is the model as built: nothing to paint, and no material of its own.
  if (index == 0 && !painted_) return;
  painted_ = true;
  const looks::Look& l = looks::At(Kind::Runner, index);
  fw::GameObject& g = gameObject();
  Paint(g, {"Hips/Torso/TorsoMesh", "Hips/Torso/ArmL/ArmLMesh", "Hips/Torso/ArmR/ArmRMesh"},
        l.main);
  Paint(g, {"Hips/HipsMesh", "Hips/LegL/LegLMesh", "Hips/LegR/LegRMesh"}, l.second);
  Paint(g, {"Hips/Torso/Head/Cap", "Hips/Torso/Head/Visor"}, l.third);
}

void BombSkin::Apply() {
  using looks::Kind;
  const int index = show >= 0 ? show : looks::Selected(Kind::Bomb);
  if (index == 0 && !painted_) return;
  painted_ = true;
  const looks::Look& l = looks::At(Kind::Bomb, index);
  fw::GameObject& g = gameObject();
  Paint(g, {"Model/Shell", "Model/Body/Shell"}, l.main);
  Paint(g, {"Model/Band", "Model/Body/Band"}, l.second);
  Paint(g, {"Model/Spark", "Model/Body/Spark"}, l.third);
}
