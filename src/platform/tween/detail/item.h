// The tween module's records, shared by its source files. Private to src/platform/tween.
#pragma once

#include <functional>
#include <vector>

#include "platform/tween/tween.h"

namespace fw {

namespace detail {
// Time is a sum of frame lengths; an end that falls due exactly on a frame must not slip to the
// next one because of rounding (the engine's delayed calls allow the same).
inline constexpr double kSlack = 1e-6;
}  // namespace detail

enum class Tweens::Kind : uint8_t {
  Position,
  LocalPosition,
  Axis,
  LocalAxis,
  Rotation,
  LocalRotation,
  Scale,
  Shake,
  Value,  // through a getter and a setter
  Sequence,
};

struct Tweens::Item {
  uint32_t generation = 1;
  bool inUse = false;
  bool dead = false;
  bool started = false;
  bool unscaled = false;
  bool busy = false;               // a sequence in the middle of its pass
  bool completeRequested = false;  // asked to complete while busy
  Kind kind = Kind::Position;
  Ease ease = Ease::OutQuad;
  int axis = 0;
  int width = 3;  // floats in from/to
  float duration = 0;
  float delay = 0;
  float speed = 0;  // > 0: speed-based
  double elapsed = 0;
  uint32_t parent = kNone;
  Ref<Object> target;
  float from[4] = {};
  float to[4] = {};
  Quaternion qFrom, qTo;
  std::function<void()> onComplete;
  std::function<void(float*)> get;
  std::function<void(const float*)> set;

  // Shakes: the offsets each segment ends at and the fractions of the duration they end at.
  Vector3 strength;
  int vibrato = 10;
  float randomness = 90;
  bool snapping = false;
  bool fadeOut = true;
  Vector3 origin;
  std::vector<Vector3> points;
  std::vector<float> ends;

  // Sequences.
  struct Entry {
    uint32_t child = kNone;  // kNone: a callback
    double at = 0;
    std::function<void()> call;
    bool done = false;
  };
  std::vector<Entry> entries;
  double length = 0;
  double lastAt = 0;

  double span() const { return kind == Kind::Sequence ? length : duration; }
};

}  // namespace fw
