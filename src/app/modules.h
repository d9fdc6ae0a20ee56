// Which component types and engine modules this executable has.
#pragma once

#include "app/options.h"
#include "platform/core/engine.h"

namespace fw::app {

/// Every module and component type of the game but the store, which the caller installs first
/// (InstallStorage): the app's on disk, a test's or a tool's in memory.
void InstallModules(Engine& engine, const Options& options);

}  // namespace fw::app
