// Every component type of the game, for the scene loader.
#pragma once

#include "platform/core/reflect.h"

namespace fuseway {

void RegisterGameComponents(fw::TypeRegistry& types);

}  // namespace fuseway
