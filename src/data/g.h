// The game's shared vocabulary: preference keys, scene names, tags, notice texts, the one item
// store, and a few formatting and maths helpers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "data/data_center.h"
#include "platform/core.h"

namespace fuseway {

class G {
 public:
  static constexpr const char* kAudio = "Audio";
  static constexpr const char* kHaptics = "Haptics";
  static constexpr const char* kMoney = "Money";
  static constexpr const char* kLevel = "Level";
  static constexpr const char* kDataCenter = "data_center";
  static constexpr float kFlyCoinsDuration = 0.5f;
  static constexpr const char* kFirstLoginTime = "first_login_time";
  static constexpr const char* kLoginTime = "login_time";
  static constexpr const char* kCameraType = "CameraType";
  /// The first-run hints the player has seen, one bit each (RunHints).
  static constexpr const char* kHintsSeen = "HintsSeen";

  /// The one item store, alive for the whole process and shared by every scene.
  static DataCenter dc;

  /// A short text of a count: 1000 stays "1000", 1001 reads "1.0K", then M and B.
  static std::string FormatNum(int num);
  /// Minutes and seconds, "MM:SS" (minutes may grow past two digits).
  static std::string FormatTime(int num);
  /// True with the given probability, drawn from the engine's random source.
  static bool Guess(fw::Engine& engine, float probability);
  /// Destroys every child object of the container (at the end of the frame).
  static void CleanContentContainer(fw::Transform& contentContainer);
  /// Logs "name: [ a b c ]".
  template <class Seq>
  static void DebugArray(const Seq& arr, std::string_view arrName);
  /// Distance on the ground plane; heights are ignored.
  static float PointXZDistance(fw::Vector3 point1, fw::Vector3 point2);
};

class Scenes {
 public:
  static constexpr const char* kPlayScene = "PlayScene";
  static constexpr const char* kShopScene = "ShopScene";
};

class Messages {
 public:
  static constexpr const char* kNoAds = "No ads now, try later :(";
  static constexpr const char* kNoMoney = "Not enough money :(";
};

class Tag {
 public:
  static constexpr const char* Character = "Character";
  static constexpr const char* PickBomb = "PickBomb";
  static constexpr const char* Target = "Target";
  static constexpr const char* FlyBomb = "FlyBomb";
  static constexpr const char* Glass = "Glass";
  static constexpr const char* AutoShoot = "AutoShoot";
  static constexpr const char* Ground = "Ground";
  static constexpr const char* EndShoot = "EndShoot";
  static constexpr const char* EndCameraMove = "EndCameraMove";
};

template <class Seq>
void G::DebugArray(const Seq& arr, std::string_view arrName) {
  std::string text;
  if (!arrName.empty()) text += std::string(arrName) + ": ";
  text += "[ ";
  for (const auto& e : arr) {
    if constexpr (std::is_convertible_v<decltype(e), std::string_view>) {
      text += std::string(std::string_view(e));
    } else {
      text += std::to_string(e);
    }
    text += ' ';
  }
  text += "]";
  fw::Log::Debug(text);
}

}  // namespace fuseway
