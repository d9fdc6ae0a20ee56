#include "ui/looks.h"

#include <algorithm>
#include <array>
#include <vector>

#include "data/g.h"
#include "platform/render/render.h"

namespace fuseway {

namespace looks {

int Count(Kind kind) {
  return static_cast<int>(
      std::count_if(kLooks.begin(), kLooks.end(), [&](const Look& l) { return l.kind == kind; }));
}

const Look& At(Kind kind, int index) {
  int left = std::clamp(index, 0, Count(kind) - 1);
  // The count drops only on looks of the right kind, since && skips the decrement for others. For
  // bomb 1 the runner looks pass untouched, "classic" takes left from 1 to 0, and "candy" is
  // returned.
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
  // Needed before At, which clamps: an index past the end would otherwise pass for the last look.
  if (index < 0 || index >= Count(kind)) return false;
  return At(kind, index).price == 0 || G::dc.GetItemAmount(OwnedKey(kind, index)) > 0;
}

int Selected(Kind kind) {
  const int i = G::dc.GetItemAmount(SelectedKey(kind));
  return Owned(kind, i) ? i : 0;
}

Choice Choose(fw::Engine& engine, Kind kind, int index, int& missing) {
  missing = 0;
  // An index out of range also answers TooPoor, but with missing left at 0.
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
  // AddItem takes a change, not a value, so the difference is added: going from look 4 to look 1
  // adds -3. Choosing the worn look again adds 0.
  G::dc.AddItem(key, index - G::dc.GetItemAmount(key));
  G::dc.Save(engine);
  return result;
}

}  // namespace looks

namespace {

/// The parts painted in a look's main, second and third colour.
using Parts = std::array<std::vector<const char*>, 3>;

// Paths are relative to the object carrying the skin and must match the template's node names; a
// path that is not found is skipped without notice.
const Parts kRunnerParts = {{
    {"Hips/Torso/TorsoMesh", "Hips/Torso/ArmL/ArmLMesh", "Hips/Torso/ArmR/ArmRMesh"},
    {"Hips/HipsMesh", "Hips/LegL/LegLMesh", "Hips/LegR/LegRMesh"},
    {"Hips/Torso/Head/Cap", "Hips/Torso/Head/Visor"},
}};
const Parts kBombParts = {{
    {"Model/Shell", "Model/Body/Shell"},
    {"Model/Band", "Model/Body/Band"},
    {"Model/Spark", "Model/Body/Spark"},
}};

/// Paints `root` in the look `show` of its kind (-1: the worn one); returns whether it now wears
/// a painted look.
bool Wear(fw::GameObject& root, looks::Kind kind, int show, bool painted, const Parts& parts) {
  const int index = show >= 0 ? show : looks::Selected(kind);
  // The free look is the model as built: nothing to paint, and no material of its own.
  if (index == 0 && !painted) return false;
  // Reached with index 0 only when the model was painted before, for example after a preview; the
  // free look's colours must then be painted over the old ones. From the first painting on, the
  // result stays true.
  const looks::Look& l = looks::At(kind, index);
  const fw::Color colours[3] = {l.main, l.second, l.third};
  for (size_t i = 0; i < parts.size(); ++i)
    for (const char* name : parts[i])
      if (fw::Transform* t = root.transform().Find(name))
        if (auto* r = t->gameObject().GetComponent<fw::MeshRenderer>())
          r->material().SetColor(fw::Material::kBaseColor, colours[i]);
  return true;
}

}  // namespace

void Skin::Apply() {
  painted_ = Wear(gameObject(), kind_, show, painted_,
                  kind_ == looks::Kind::Runner ? kRunnerParts : kBombParts);
}

}  // namespace fuseway
