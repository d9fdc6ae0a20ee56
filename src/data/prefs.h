// The preference store as the game reaches it from any component.
#pragma once

#include <string>

#include "platform/storage/storage.h"

namespace fuseway {

inline fw::Preferences& Prefs(fw::Engine& engine) {
  return fw::Preferences::Of(engine);
}

/// The int preference at `key` within [lo, hi] (`defaultValue` when absent). A stored value out
/// of that range, or of another kind, is logged and kept under "<key>_unreadable" (an earlier one
/// there is never replaced); the game plays with the nearest value in range, or the default.
int StoredInt(fw::Engine& engine, const std::string& key, int defaultValue, int lo, int hi);

}  // namespace fuseway
