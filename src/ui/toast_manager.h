// Shows a toast from anywhere: ToastManager::Show(engine(), "text", seconds). The toast view is the
// direct child "Toast" (with a Toast component) of the scene object "Canvas"; it is found on first
// use and again after a scene load has destroyed the one found before. A scene without it shows
// nothing and logs one line saying what is missing.
#pragma once

#include <string>

#include "platform/core.h"
#include "ui/toast.h"

namespace fuseway {

class ToastManager {
 public:
  static fw::Ref<fw::GameObject> canvas;
  static fw::Ref<fw::Transform> theToast;
  static fw::Ref<Toast> curToast;

  /// Shows the message on top of the canvas's other elements for `duration` seconds.
  static void Show(fw::Engine& engine, const std::string& text, float duration);
  /// Finds the canvas and its toast view unless the ones found before are still there.
  static void Prepare(fw::Engine& engine);
};

}  // namespace fuseway
