#include "flow/game_types.h"

#include "bombs/bombs_collect_control.h"
#include "bombs/fever_control.h"
#include "bombs/pick_bomb.h"
#include "camera/camera_manager.h"
#include "camera/fixed_follow_camera.h"
#include "character/character_control.h"
#include "flow/game_manager.h"
#include "flow/prepare.h"
#include "level/pipe_control.h"
#include "level/road_wall.h"
#include "level/world_label.h"
#include "ui/play_ui.h"
#include "ui/progress.h"

void RegisterGameComponents(fw::TypeRegistry& types) {
  types.Add<Prepare>();
  types.Add<GameManager>();
  types.Add<GameScene>();
  types.Add<CharacterControl>();
  types.Add<PickBomb>();
  types.Add<BombsCollectControl>();
  types.Add<FeverControl>();
  types.Add<PlayUI>();
  types.Add<FlyCoin>();
  types.Add<Progress>();
  types.Add<FixedFollowCamera>();
  types.Add<CameraManager>();
  types.Add<RoadWall>();
  types.Add<PipeControl>();
  types.Add<WorldLabel>();
}
