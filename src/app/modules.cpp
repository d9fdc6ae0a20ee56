#include "app/modules.h"

#include "platform/anim/anim.h"
#include "platform/demo/demo.h"
#include "platform/render/render.h"

namespace fw::app {

void InstallModules(Engine& engine, const Options&) {
  demo::RegisterDemoComponents(engine.types());
  RegisterRenderComponents(engine.types());
  RegisterAnimationComponents(engine.types());
  engine.AddModule(std::make_unique<AnimationModule>());
  engine.AddModule(std::make_unique<RenderModule>());
}

}  // namespace fw::app
