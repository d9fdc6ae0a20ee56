#include "support/game_world.h"

#include "app/modules.h"
#include "data/g.h"
#include "platform/storage/storage.h"

namespace fw::test {

GameWorld::GameWorld(const app::Options& options) : TestWorld(1, FUSEWAY_ASSETS_DIR) {
  // The game keeps its player data in one static; a test must not see the previous one's.
  fuseway::G::dc = fuseway::DataCenter{};
  InstallStorage(engine(), Preferences::InMemory(&engine()));
  app::InstallModules(engine(), options);
}

Status GameWorld::Start(const std::string& scene) {
  Status s = Load(scene);
  if (s.ok()) Run(1);
  return s;
}

}  // namespace fw::test
