#include "app/modules.h"

#include "flow/dev_mode.h"
#include "flow/game_types.h"
#include "flow/level_choice.h"
#include "platform/anim/anim.h"
#include "platform/audio/audio.h"
#include "platform/demo/demo.h"
#include "platform/fracture/fracture.h"
#include "platform/haptics/haptics.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/storage/storage.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui.h"

namespace fw::app {

void InstallModules(Engine& engine, const Options& options) {
  demo::RegisterDemoComponents(engine.types());
  fuseway::RegisterGameComponents(engine.types());
  // Modules run in this order within each stage of the frame.
  InstallTweens(engine);
  InstallAnimation(engine);
  // Scene pass then canvas pass: the canvas draws over the 3D scene.
  InstallRender(engine);
  InstallUi(engine);
  InstallPhysics(engine);
  InstallFracture(engine);
  // Without a device (headless) sources keep their states and stay silent; pulses are counted.
  InstallAudio(engine);
  InstallHaptics(engine);
#ifdef FUSEWAY_DEV_MODE
  constexpr bool kDevBuild = true;
#else
  constexpr bool kDevBuild = false;
#endif
  if (options.dev || kDevBuild) engine.AddModule(std::make_unique<fuseway::DevMode>());
  // Empty until a level is chosen: the command line's, or a replay's of the level just won.
  engine.AddModule(std::make_unique<fuseway::LevelChoice>());
}

}  // namespace fw::app
