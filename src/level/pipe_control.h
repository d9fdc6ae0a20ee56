// A coin spout: from its first frame it emits copies of a coin template, one after another, each at
// a random spot of a flat disc around its spawn point and turned at random, a fixed pause apart,
// until its count is reached. What the coins do afterwards is the coin template's own business.
// Rules it keeps:
//  - The first coin of a run appears at once; the pause also follows the last one.
//  - The disc's centre is read for every coin, so moving the spawn point moves the coins to come.
//  - A run stops at its count; a count of zero or less emits nothing.
#pragma once

#include "platform/core.h"

namespace fuseway {

class PipeControl final : public fw::Component {
  FW_COMPONENT(PipeControl)
 public:
  fw::Ref<fw::GameObject> coin;
  int coinCount = 0;
  float radius = 0;
  fw::Ref<fw::Transform> spawnerPoint;
  float spawnerInterval = 0;

  static void Reflect(fw::TypeBuilder<PipeControl>& t);

  void OnFirstFrame() override { StartRoutine(SpawnerCoin()); }
  /// Starts another run; for bindings placed in the scene.
  void Spawner() { StartRoutine(SpawnerCoin()); }
  fw::Routine SpawnerCoin();
};

}  // namespace fuseway
