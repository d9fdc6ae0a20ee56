// Developer mode: the test controls on the play screen (money, toast, haptics buttons and the
// level panel's opener) exist only when the app installs this marker (--dev, or a build configured
// with FUSEWAY_DEV_MODE).
#pragma once

#include "platform/core.h"

namespace fuseway {

class DevMode final : public fw::EngineModule {};

inline bool IsDevMode(const fw::Engine& engine) {
  return engine.GetModule<DevMode>() != nullptr;
}

}  // namespace fuseway
