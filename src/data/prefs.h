// The preference store as the game reaches it from any component.
#pragma once

#include "platform/storage/storage.h"

inline fw::Preferences& Prefs(fw::Engine& engine) {
  return fw::Preferences::Of(engine);
}
