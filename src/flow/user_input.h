// Turns the raw pointer into four callbacks (start, move, stationary, end) with the pointer's
// screen position: the first touch on a touch screen, the primary mouse button otherwise. Pointers
// over an interface control can be ignored. A plain object polled once per physics step by its
// owner.
#pragma once

#include <functional>

#include "platform/core.h"

namespace fuseway {

class UserInput {
 public:
  using Callback = std::function<void(fw::Vector2)>;

  bool moving = false;
  fw::Vector3 prevPos;
  float threshold = 1.0f;
  Callback controlStart;
  Callback controlMove;
  Callback controlStationary;
  Callback controlEnd;

  UserInput(fw::Engine& engine, Callback start, Callback move, Callback end);
  UserInput(fw::Engine& engine, Callback start, Callback move, Callback stationary, Callback end);

  /// One poll. With isMask, a pointer over an interface control is ignored.
  void UserControl(bool isMask);

 private:
  static void Call(const Callback& c, fw::Vector2 p) {
    if (c) c(p);
  }
  fw::Engine& engine_;
};

}  // namespace fuseway
