// Which component types and engine modules this executable has.
#pragma once

#include "app/options.h"
#include "platform/core/engine.h"

namespace fw::app {

void InstallModules(Engine& engine, const Options& options);

}  // namespace fw::app
