// Components and a module that write what happens to them into one shared journal, so a test can
// compare the exact order of callbacks, stages and routine resumptions in a frame.
#pragma once

#include <string>
#include <vector>

#include "platform/core.h"

namespace fw::test {

inline std::vector<std::string>& Journal() {
  static std::vector<std::string> j;
  return j;
}

inline void Note(const Engine& e, const std::string& what) {
  Journal().push_back(std::to_string(e.time().frameCount) + " " + what);
}

/// Records every callback as "<frame> <label>.<callback>".
class Probe : public Component {
  FW_COMPONENT(Probe)
 public:
  std::string label = "?";
  int frames = 0;
  Ref<GameObject> other;
  Ref<Probe> peer;
  std::vector<Ref<Transform>> list;

  static void Reflect(TypeBuilder<Probe>& t) {
    t.Field("label", &Probe::label)
        .Field("frames", &Probe::frames)
        .Field("other", &Probe::other)
        .Field("peer", &Probe::peer)
        .Field("list", &Probe::list)
        .Op("Ping", &Probe::Ping)
        .Op("Say", &Probe::Say);
  }
  void Ping() { Rec("Ping"); }
  void Say(std::string s) { Rec("Say " + s); }

  void OnCreate() override { Rec("Create"); }
  void OnEnable() override { Rec("Enable"); }
  void OnDisable() override { Rec("Disable"); }
  void OnFirstFrame() override { Rec("FirstFrame"); }
  void OnPhysicsStep() override { Rec("Step"); }
  void OnFrame() override {
    ++frames;
    Rec("Frame");
  }
  void OnLateFrame() override { Rec("Late"); }
  void OnDestroy() override { Rec("Destroy"); }

  void Rec(const std::string& what) { Note(engine(), label + "." + what); }
};

/// Records the module stages of the frame loop.
class StageProbe final : public EngineModule {
 public:
  void SampleInput(Engine& e) override { Note(e, "[input]"); }
  void StepPhysics(Engine& e, float) override { Note(e, "[physics]"); }
  void AdvanceFrame(Engine& e) override { Note(e, "[advance]"); }
  void Animate(Engine& e) override { Note(e, "[animate]"); }
  void Render(Engine& e) override { Note(e, "[render]"); }
  void FrameEnded(Engine& e) override { Note(e, "[ended]"); }
};

/// Journal lines of one frame, in order.
inline std::vector<std::string> FrameLines(int64_t frame) {
  std::vector<std::string> out;
  const std::string prefix = std::to_string(frame) + " ";
  for (const auto& l : Journal())
    if (l.rfind(prefix, 0) == 0) out.push_back(l.substr(prefix.size()));
  return out;
}

}  // namespace fw::test
