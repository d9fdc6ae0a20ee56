/*
 * Fills the type registry with the game's components, so that a scene or level template naming one
 * can have it built. It is one flat run of registrations with no state of its own. Each class has
 * to be complete where it is registered, which is why the headers of the character, bomb, level
 * and interface code all meet here.
 */
#include "flow/game_types.h"

#include "bombs/bombs_collect_control.h"
#include "bombs/fever_control.h"
#include "bombs/fly_bomb.h"
#include "bombs/pick_bomb.h"
#include "bombs/stack_see_through.h"
#include "camera/camera_manager.h"
#include "camera/fixed_follow_camera.h"
#include "character/animation_event.h"
#include "character/character_control.h"
#include "flow/game_manager.h"
#include "flow/prepare.h"
#include "level/break_glass.h"
#include "level/chest_control.h"
#include "level/debris.h"
#include "level/frame_fade.h"
#include "level/pipe_control.h"
#include "level/road_wall.h"
#include "level/road_walls_control.h"
#include "level/target_control.h"
#include "level/world_label.h"
#include "ui/audio_manager.h"
#include "ui/complete_guide.h"
#include "ui/gm_panel.h"
#include "ui/looks.h"
#include "ui/pause_ui.h"
#include "ui/play_ui.h"
#include "ui/progress.h"
#include "ui/result_ui.h"
#include "ui/run_hints.h"
#include "ui/scene_parts.h"
#include "ui/screen_parts.h"
#include "ui/settings_ui.h"
#include "ui/shop_ui.h"
#include "ui/switch.h"
#include "ui/toast.h"

namespace fuseway {

// A new component needs both its header above and a line here. The fields and operations it offers
// to data come from its own Reflect, not from this list.
void RegisterGameComponents(fw::TypeRegistry& types) {
  // Prepare reflects no fields, yet still has to be registered for the boot scene to hold it.
  types.Add<Prepare>();
  types.Add<GameManager>();
  types.Add<GameScene>();
  types.Add<CharacterControl>();
  types.Add<FlyBomb>();
  types.Add<AnimationEvent>();
  types.Add<PickBomb>();
  types.Add<BombsCollectControl>();
  types.Add<StackSeeThrough>();
  types.Add<FeverControl>();
  types.Add<PlayUI>();
  // GameManager copies a coin template and looks for this component on each copy; a copy without
  // it gets no flight.
  types.Add<FlyCoin>();
  types.Add<Progress>();
  types.Add<ResultUI>();
  types.Add<SettingsUI>();
  types.Add<Switch>();
  types.Add<AudioManager>();
  types.Add<Toast>();
  types.Add<CompleteGuide>();
  types.Add<GMPanel>();
  types.Add<PauseUI>();
  types.Add<QuitUI>();
  types.Add<ShopUI>();
  types.Add<ShopCard>();
  types.Add<RunnerSkin>();
  types.Add<BombSkin>();
  types.Add<ShowHide>();
  types.Add<DevOnly>();
  types.Add<SoundCue>();
  types.Add<HideUnderDialogs>();
  types.Add<FocusRing>();
  types.Add<ScreenFade>();
  types.Add<MoneyCounter>();
  types.Add<Sway>();
  types.Add<RunHints>();
  types.Add<FixedFollowCamera>();
  types.Add<CameraManager>();
  types.Add<RoadWall>();
  types.Add<RoadWallsControl>();
  types.Add<TargetControl>();
  types.Add<BreakGlass>();
  types.Add<ChestControl>();
  types.Add<FrameFade>();
  types.Add<PipeControl>();
  types.Add<WorldLabel>();
  // Besides any use in scene data, BreakGlass::Explosion attaches this one from code, to each
  // shard of a broken pane.
  types.Add<Debris>();
}

}  // namespace fuseway
