// Show and Hide for an interface part that scene controls open and close: its object switched on
// or off. A component takes them from here rather than writing its own:
//
//   class Panel final : public fw::Component, public Showable<Panel> {
//     static void Reflect(fw::TypeBuilder<Panel>& t) { ReflectShowHide(t); }
//   };
#pragma once

#include "platform/core.h"

namespace fuseway {

template <class Self>
class Showable {
 public:
  void Show() { self().gameObject().SetActive(true); }
  void Hide() { self().gameObject().SetActive(false); }

 protected:
  static void ReflectShowHide(fw::TypeBuilder<Self>& t) {
    t.Op("Show", &Showable::Show).Op("Hide", &Showable::Hide);
  }

 private:
  Self& self() { return static_cast<Self&>(*this); }
};

}  // namespace fuseway
