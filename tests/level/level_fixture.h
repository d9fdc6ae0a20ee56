// A scratch world with every module and the game's component types, for the level objects' small
// scenes: the box template and any other resource a case needs are written into its own assets.
#pragma once

#include <string>

#include "app/modules.h"
#include "platform/core.h"
#include "platform/storage/storage.h"
#include "support/test_world.h"

namespace fuseway {

namespace level_test {

inline constexpr const char* kBox = R"({"object": {"name": "box", "layer": 14, "components": [
  {"type": "MeshRenderer", "mesh": "Cube"}, {"type": "BoxCollider", "enabled": false}]}})";

class LevelWorld {
 public:
  explicit LevelWorld(bool withBox = true) {
    fw::InstallStorage(w.engine(), fw::Preferences::InMemory(&w.engine()));
    fw::app::InstallModules(w.engine(), {});
    if (withBox) w.AddResource("Items/box", kBox);
  }
  /// Loads a scene of these objects (a JSON list) and runs its first frame.
  fw::Status Start(const std::string& objects) {
    w.AddScene("S", R"({"objects": )" + objects + "}");
    fw::Status s = w.Load("S");
    if (s.ok()) w.Run(1);
    return s;
  }
  template <class T>
  T& Get(std::string_view object) {
    fw::GameObject* g = w.Find(object);
    if (!g || !g->GetComponent<T>())
      throw std::runtime_error("no such component on " + std::string(object));
    return *g->GetComponent<T>();
  }
  fw::test::TestWorld w;
};

}  // namespace level_test

}  // namespace fuseway
