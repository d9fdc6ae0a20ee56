// The camera director: poses the camera below the follow rig for the level's camera type, keeps it
// pulled back until the start is requested and glides it in, pulls it back as the bomb stack grows,
// plays the finish views and shakes the main camera. Every move is a routine that interpolates
// linearly and writes the camera's local pose once per frame.
#pragma once

#include <functional>
#include <optional>

#include "camera/fixed_follow_camera.h"
#include "platform/core.h"

namespace fw {
class MeshRenderer;
}

namespace fuseway {

class CameraManager final : public fw::Component {
  FW_COMPONENT(CameraManager)
 public:
  static fw::Ref<CameraManager> instance;

  fw::Ref<FixedFollowCamera> followCamera;
  fw::Ref<fw::Transform> showCamera;
  int cameraType = -1;
  fw::Vector3 startShowCameraPos;
  bool isStarted = false;
  bool isShaking = false;
  float duration = 0.2f;
  float timer = 0;
  bool isChangeLocked = false;
  fw::Vector3 debugPositionOffset;
  fw::Vector3 debugRotationOffset;
  fw::Ref<fw::Transform> lookAt;
  /// The end view before the chest, in the rig's space: where the level designer wants the runner,
  /// the chest and its coins in one frame.
  fw::Vector3 endViewPosition{0, -3.15f, 6.15f};
  fw::Vector3 endViewEuler{15, 0, 0};

  static void Reflect(fw::TypeBuilder<CameraManager>& t);

  void OnCreate() override;
  void OnFirstFrame() override;
  void OnFrame() override;

  void UpdateCameraType();
  void GameStart();
  void ShowCameraMove(fw::Vector3 offset) { StartRoutine(ShowCameraMoveAnimation(offset)); }
  void ShowCameraPushAndPull(fw::Vector3 offset) { StartRoutine(ShowCameraMoveAnimation(offset)); }
  void ShowCameraTarget() { StartRoutine(ShowCameraAnimation()); }
  void GameEndShoot() { StartRoutine(ShowEndCameraAnimation()); }
  void CameraShake();
  void ChangeCameraShow(int type);
  void SetFollowMessage(fw::Transform& target, fw::Transform& look);
  void SmoothChange();
  void UpdateFollow();

  fw::Routine StartShowCameraAnimation(fw::Vector3 targetPos, fw::Vector3 targetAngle);
  fw::Routine ShowCameraMoveAnimation(fw::Vector3 target);
  fw::Routine ShowCameraAnimation();
  fw::Routine ShowEndCameraAnimation();
  fw::Routine ShowCameraRotateAnimation(float angle);
  fw::Routine AlphaTarget(fw::Ref<fw::Transform> target, fw::Ref<fw::MeshRenderer> renderer);
  fw::Routine FreedLock(float delay);

 private:
  using AngleAt = std::function<fw::Vector3(float t)>;
  /// The one pattern of every camera move: each frame the timer grows by the frame time and the
  /// local position is interpolated from where it was towards `goal` (the Euler angles from
  /// `angleAt(t)`, when given); at the end both are set to their goals exactly.
  fw::Routine Glide(fw::Vector3 goal, float duration, AngleAt angleAt,
                    std::optional<fw::Vector3> endAngle);
  /// The camera's view direction in the rig's space.
  fw::Vector3 LocalForward() const;
};

}  // namespace fuseway
