// Debug drawing. A module with something to show in the debug view (the physics world's collider
// wireframes) draws it as lines through DebugDraw, when the renderer asks for them; the renderer
// asks every module each frame while the engine's debug view is on. Neither knows the other:
// Box2D's debug-draw callbacks play the same part between its world and a game's renderer.
#pragma once

#include <vector>

#include "platform/core/math.h"

namespace fw {

struct DebugLine {
  Vector3 from, to;
  Color color = Color::green();
};

/// What a module draws its debug view into.
class DebugDraw {
 public:
  virtual ~DebugDraw() = default;
  virtual void Line(Vector3 from, Vector3 to, Color color) = 0;
};

/// Keeps what is drawn as a list (the renderer's frame, tests).
class DebugLineList final : public DebugDraw {
 public:
  explicit DebugLineList(std::vector<DebugLine>& out) : out_(out) {}
  void Line(Vector3 from, Vector3 to, Color color) override { out_.push_back({from, to, color}); }

 private:
  std::vector<DebugLine>& out_;
};

}  // namespace fw
