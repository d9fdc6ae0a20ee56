// A two-state picture button (the settings' on/off switches). The scene shows the on picture at
// first, matching IsOn's default; the switch only swaps pictures when toggled. A press is bound
// both to Toggle (the picture) and to the settings panel's matching toggle (the stored value).
#pragma once

#include <string>

#include "platform/core.h"
#include "platform/ui/ui.h"

namespace fuseway {

class Switch final : public fw::Component {
  FW_COMPONENT(Switch)
 public:
  /// Sprite paths under resources/ for the two states.
  std::string spOn;
  std::string spOff;
  bool IsOn = true;
  /// The image on the switch's own object, found when the switch is created.
  fw::Ref<fw::Image> img;

  static void Reflect(fw::TypeBuilder<Switch>& t) {
    t.Field("spOn", &Switch::spOn)
        .Field("spOff", &Switch::spOff)
        .Field("IsOn", &Switch::IsOn)
        .Field("img", &Switch::img)
        .Op("Toggle", &Switch::Toggle);
  }

  void OnCreate() override { img = GetComponent<fw::Image>(); }
  /// Tap sound, then the other state and its picture.
  void Toggle();
};

}  // namespace fuseway
