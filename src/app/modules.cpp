#include "app/modules.h"

#include "platform/demo/demo.h"

namespace fw::app {

void InstallModules(Engine& engine, const Options&) { demo::RegisterDemoComponents(engine.types()); }

}  // namespace fw::app
