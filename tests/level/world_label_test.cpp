// A wall's label out of range rests until the camera could have closed the gap, and still shows in
// exactly the frames a label looking every frame would show in, for every camera speed up to its
// bound, towards it or away. (That it rests is a cost, seen in scripts/bench, not a behaviour.)
#include <gtest/gtest.h>

#include "level/world_label.h"
#include "level_fixture.h"

namespace fuseway {

namespace {

constexpr const char* kScene = R"([
  {"name": "Cam", "tag": "MainCamera", "components": [{"type": "Camera"}]},
  {"name": "Point", "position": [0, 0, 0]},
  {"name": "Label", "components": [{"type": "Canvas"}, {"type": "RectTransform"}], "children": [
    {"name": "Count", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "3"},
      {"type": "WorldLabel", "anchor": "Point", "nearDistance": 0.5, "farDistance": 36,
       "maxApproachSpeed": 40}]}]}])";

TEST(WorldLabel, RestsOutOfRangeYetShowsInTheFramesItIsInRange) {
  struct Case {
    const char* what;
    float startZ;  // of the camera; the point stands at z = 0
    float speed;   // metres per second along +z
  };
  const Case cases[] = {{"running at it", -90, 12},
                        {"closing in at the bound", -150, 40},
                        {"passing it and leaving it behind", -40, 40},
                        {"backing away", -20, -40}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    level_test::LevelWorld w;
    w.w.engine().screen() = {1080, 1920};
    ASSERT_TRUE(w.Start(kScene).ok());
    fw::Transform& camera = w.w.Find("Cam")->transform();
    auto& label = w.Get<WorldLabel>("Count");
    int shown = 0;
    for (int frame = 0; frame < 360; ++frame) {
      const float z = c.startZ + c.speed * static_cast<float>(frame) / 60.0f;
      camera.SetPosition({0, 0, z});
      w.w.Run(1);
      const float depth = -z;
      const bool inRange = depth >= label.nearDistance && depth <= label.farDistance;
      ASSERT_EQ(label.visible, inRange) << "frame " << frame << ", depth " << depth;
      shown += inRange;
    }
    if (c.speed > 0) {
      EXPECT_GT(shown, 0);
    }
  }
}

}  // namespace

}  // namespace fuseway
