// The phases of a level: waiting for the start request, armed for the first touch, running, over.
#pragma once

#include "platform/core/reflect.h"

namespace fuseway {

enum class GamePhase { Prepare = 0, Start = 1, Play = 2, GameOver = 3, DoNothing = 4 };

}  // namespace fuseway

FW_ENUM_NAMES(fuseway::GamePhase, "Prepare", "Start", "Play", "GameOver", "DoNothing")
