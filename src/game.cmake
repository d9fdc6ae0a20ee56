# The game: its components by subsystem, on the engine layer.
add_library(fuseway_game STATIC
  bombs/bombs_collect_control.cpp
  bombs/fever_control.cpp
  bombs/fly_bomb.cpp
  bombs/pick_bomb.cpp
  camera/camera_manager.cpp
  camera/fixed_follow_camera.cpp
  character/animation_event.cpp
  character/character_aim.cpp
  character/character_contacts.cpp
  character/character_control.cpp
  character/character_throw.cpp
  character/parabola_path.cpp
  data/data_center.cpp
  data/g.cpp
  flow/auto_player.cpp
  flow/game_manager.cpp
  flow/game_types.cpp
  flow/prepare.cpp
  flow/user_input.cpp
  level/break_glass.cpp
  level/chest_control.cpp
  level/level_check.cpp
  level/pipe_control.cpp
  level/road_wall.cpp
  level/road_walls_control.cpp
  level/target_control.cpp
  level/world_label.cpp
  ui/audio_manager.cpp
  ui/complete_guide.cpp
  ui/gm_panel.cpp
  ui/haptics.cpp
  ui/looks.cpp
  ui/pause_ui.cpp
  ui/play_ui.cpp
  ui/progress.cpp
  ui/result_ui.cpp
  ui/run_hints.cpp
  ui/screen_parts.cpp
  ui/settings_ui.cpp
  ui/shop_ui.cpp
  ui/switch.cpp
  ui/toast.cpp
  ui/toast_manager.cpp
)
target_include_directories(fuseway_game PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(fuseway_game PUBLIC fw_core fw_physics fw_fracture fw_storage fw_ui fw_anim fw_render fw_tween fw_audio fw_haptics)
