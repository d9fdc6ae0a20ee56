// Every component type of the game, for the scene loader.
#pragma once

#include "platform/core/reflect.h"

void RegisterGameComponents(fw::TypeRegistry& types);
