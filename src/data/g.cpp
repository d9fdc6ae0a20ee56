#include "data/g.h"

#include <fmt/format.h>
#include <cmath>

namespace fuseway {

DataCenter G::dc;

namespace {

// One decimal digit, midpoints away from zero, as the counter has always shown them. The value is
// a float divided in single precision; times ten it is exact in a double, so the rounding is too.
std::string OneDecimal(float value, char unit) {
  const double tenths = std::floor(static_cast<double>(value) * 10.0 + 0.5);
  const long long whole = static_cast<long long>(tenths) / 10;
  const long long digit = static_cast<long long>(tenths) % 10;
  return fmt::format("{}.{}{}", whole, digit, unit);
}

}  // namespace

std::string G::FormatNum(int num) {
  if (num >= 1000000001) return OneDecimal(static_cast<float>(num) / 1000000000.0f, 'B');
  if (num >= 1000001) return OneDecimal(static_cast<float>(num) / 1000000.0f, 'M');
  if (num >= 1001) return OneDecimal(static_cast<float>(num) / 1000.0f, 'K');
  return std::to_string(num);
}

std::string G::FormatTime(int num) {
  // Two digits at least, the sign (if any) in front of them.
  auto two = [](int v) {
    return v < 0 ? fmt::format("-{:02}", -static_cast<long long>(v)) : fmt::format("{:02}", v);
  };
  return fmt::format("{}:{}", two(num / 60), two(num % 60));
}

bool G::Guess(fw::Engine& engine, float probability) {
  return engine.random().value() > 1.0f - probability;
}

void G::CleanContentContainer(fw::Transform& contentContainer) {
  // Destroying at the frame's end leaves the list of children as it is until then.
  for (fw::Transform* c : contentContainer.children())
    contentContainer.gameObject().engine().DestroyAtFrameEnd(c->gameObject());
}

float G::PointXZDistance(fw::Vector3 point1, fw::Vector3 point2) {
  const float dx = point1.x - point2.x;
  const float dz = point1.z - point2.z;
  return std::sqrt(dx * dx + dz * dz);
}

}  // namespace fuseway
