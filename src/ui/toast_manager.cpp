/*
 * Finds the scene's toast view and hands it messages; Show calls Prepare first each time, since
 * the static references outlive the scene they point into.
 */
#include "ui/toast_manager.h"

namespace fuseway {

fw::Ref<fw::GameObject> ToastManager::canvas;
fw::Ref<fw::Transform> ToastManager::theToast;
fw::Ref<Toast> ToastManager::curToast;

void ToastManager::Prepare(fw::Engine& engine) {
  if (canvas && theToast && curToast) return;
  canvas = engine.Find("Canvas");
  // Cleared before the search, so a failed one leaves nothing from an earlier canvas.
  theToast = nullptr;
  curToast = nullptr;
  if (!canvas) return;
  for (fw::Transform* child : canvas->transform().children()) {
    if (child->gameObject().name != "Toast") continue;
    theToast = child;
    curToast = child->gameObject().GetComponent<Toast>();
    // The first child of that name ends the search even without a Toast component; Show then only
    // warns.
    return;
  }
}

void ToastManager::Show(fw::Engine& engine, const std::string& text, float duration) {
  Prepare(engine);
  if (!theToast || !curToast) {
    fw::Log::Warning(
        "toast: scene '" + engine.activeScene() +
        "' has no \"Canvas\" with a direct child \"Toast\" carrying a Toast; not shown: " + text);
    return;
  }
  theToast->SetAsLastSibling();
  curToast->ShowToast(text, duration);
}

}  // namespace fuseway
