/*
 * Paints the icon pixel by pixel: each starts transparent, takes the shapes back to front through
 * Over as premultiplied colour, and becomes straight-alpha bytes at the end.
 */
#include "app/icon.h"

#include <algorithm>
#include <cmath>

namespace fw::app {

namespace {

struct Rgba {
  float r, g, b, a;
};

/// Coverage of a disc at a pixel, with a one-pixel soft edge.
float Disc(float x, float y, float cx, float cy, float radius) {
  return std::clamp(radius - std::hypot(x - cx, y - cy) + 0.5f, 0.0f, 1.0f);
}

// src has straight alpha, dst colour already multiplied by its alpha: white at 0.35 over opaque
// blue 0.27 gives 0.35 + 0.27 * 0.65 = 0.5255.
void Over(Rgba& dst, Rgba src, float coverage) {
  const float a = src.a * coverage;
  dst.r = src.r * a + dst.r * (1 - a);
  dst.g = src.g * a + dst.g * (1 - a);
  dst.b = src.b * a + dst.b * (1 - a);
  dst.a = a + dst.a * (1 - a);
}

}  // namespace

std::vector<uint8_t> DrawIcon(int size) {
  std::vector<uint8_t> out(static_cast<size_t>(size * size * 4));
  const float s = static_cast<float>(size) / 64.0f;  // drawn on a 64-unit grid
  for (int py = 0; py < size; ++py) {
    for (int px = 0; px < size; ++px) {
      const float x = (static_cast<float>(px) + 0.5f) / s, y = (static_cast<float>(py) + 0.5f) / s;
      Rgba c{0, 0, 0, 0};
      // Rounded orange tile.
      const float qx = std::max(std::fabs(x - 32) - 20, 0.0f),
                  qy = std::max(std::fabs(y - 32) - 20, 0.0f);
      // qx and qy measure the distance outside the square from 12 to 52, which rounds the corners:
      // at x = 62, y = 32 coverage is 10.5 - 10 = 0.5, the tile's edge.
      Over(c, {1.0f, 0.48f, 0.24f, 1}, std::clamp(10.5f - std::hypot(qx, qy), 0.0f, 1.0f));
      // The bomb, its highlight and its cap.
      Over(c, {0.12f, 0.16f, 0.27f, 1}, Disc(x, y, 29, 37, 17));
      Over(c, {1, 1, 1, 0.35f}, Disc(x, y, 23, 31, 5));
      // The diagonal term cuts two opposite corners off the box: (36, 16) gives |-4 - 3.5| = 7.5
      // and stays out.
      const bool cap =
          x > 35 && x < 45 && y > 15 && y < 24 && std::fabs((x - 40) + (y - 19.5f)) < 6;
      if (cap) Over(c, {0.12f, 0.16f, 0.27f, 1}, 1);
      // The fuse's spark.
      Over(c, {1.0f, 0.85f, 0.25f, 1}, Disc(x, y, 47, 13, 5));
      Over(c, {1, 1, 0.9f, 1}, Disc(x, y, 47, 13, 2.2f));
      uint8_t* p =
          &out[(static_cast<size_t>(py) * static_cast<size_t>(size) + static_cast<size_t>(px)) * 4];
      // Dividing by alpha undoes the premultiplication; the floor avoids 0 / 0 in the untouched
      // corners.
      const float a = std::max(c.a, 1e-6f);
      p[0] = static_cast<uint8_t>(std::lround(std::clamp(c.r / a, 0.0f, 1.0f) * 255));
      p[1] = static_cast<uint8_t>(std::lround(std::clamp(c.g / a, 0.0f, 1.0f) * 255));
      p[2] = static_cast<uint8_t>(std::lround(std::clamp(c.b / a, 0.0f, 1.0f) * 255));
      p[3] = static_cast<uint8_t>(std::lround(std::clamp(c.a, 0.0f, 1.0f) * 255));
    }
  }
  return out;
}

}  // namespace fw::app
