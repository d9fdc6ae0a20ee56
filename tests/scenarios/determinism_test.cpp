// The simulation, pinned: the autoplayer plays level 1 and level 4 headless with a fixed seed, and
// the hash of the whole trace (runner and camera poses every frame, the phases, every log line and
// preference write) must be the one recorded here. Any change to what the game does shows up as a
// failing test; when a change is meant to alter the simulation, update the hash in the same commit
// and say why there. Beside each hash stands a summary a reader can compare (when fever started,
// how many bombs were thrown at walls, the runner's lane at each wall line, the panes broken and
// the frame of the result): a moved hash with the same summary is a change of poses or log lines,
// not of how the level was played.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/storage/storage.h"
#include "scenario.h"

namespace fuseway {

namespace {

constexpr const char* kWatch =
    "GameManager.gp,GameManager.curLevel,Character.position,Character.euler,CameraRig.position,"
    "Main Camera.euler";

// Watched for the summary only: their lines are left out of the hash.
constexpr const char* kSummaryWatch =
    "CharacterControl.m_bIsFeverModle,CharacterControl.m_iCollectBombCount,"
    "CharacterControl.m_currentFaceWall,TargetControl.m_iCurrentBreak";
const std::set<std::string> kSummaryFields = {"m_bIsFeverModle", "m_iCollectBombCount",
                                              "m_currentFaceWall", "m_iCurrentBreak"};

bool SummaryOnly(const fw::Json& line) {
  return line["kind"] == "field" && kSummaryFields.count(line["name"].get<std::string>()) > 0;
}

std::string Summary(const scenario::Run& r) {
  std::ostringstream fever, lanes;
  std::string result = "no result";
  int throws = 0, panes = 0, carried = 0;
  double x = 0;
  lanes.setf(std::ios::fixed);
  lanes.precision(1);
  for (const fw::Json& l : r.lines) {
    const int64_t frame = l["frame"].get<int64_t>();
    if (l["kind"] == "log" && l["text"].get<std::string>().rfind("autoplay: ", 0) == 0) {
      result = l["text"].get<std::string>().substr(10) + " at frame " + std::to_string(frame);
      continue;
    }
    if (l["kind"] != "field") continue;
    const std::string& name = l["name"].get_ref<const std::string&>();
    const fw::Json& v = l["value"];
    if (l["object"] == "Character" && name == "position" && v.is_array()) {
      x = v[0].get<double>();
    } else if (name == "m_bIsFeverModle" && v == true) {
      fever << (fever.tellp() > 0 ? " " : "") << frame;
    } else if (name == "m_iCollectBombCount") {
      throws += std::max(0, carried - v.get<int>());
      carried = v.get<int>();
    } else if (name == "m_currentFaceWall" && v.is_string()) {
      // The lane: the runner's x as last written when the wall check found the zone.
      const std::string zone = v.get<std::string>();
      lanes << (lanes.tellp() > 0 ? ", " : "") << zone.substr(zone.rfind('/') + 1) << " x "
            << (x == 0 ? 0.0 : x);  // no "-0.0"
    } else if (name == "m_iCurrentBreak") {
      panes = v.get<int>();
    }
  }
  return "fever at frames [" + fever.str() + "]; " + std::to_string(throws) +
         " wall throws; lanes [" + lanes.str() + "]; " + std::to_string(panes) + " panes; " +
         result;
}

uint64_t Fnv1a(const std::string& text) {
  uint64_t h = 14695981039346656037ull;
  for (const unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

struct Pinned {
  int level;
  uint64_t hash;
  const char* summary;
};

class Determinism : public testing::TestWithParam<Pinned> {};

TEST_P(Determinism, AnAutoplayedLevelRepeatsItsPinnedTrace) {
  const Pinned pin = GetParam();
  const std::string data = scenario::Scratch("pin" + std::to_string(pin.level));
  std::filesystem::remove_all(data);
  {
    auto prefs = fw::Preferences::Open(fw::PreferencesFileIn(data));
    prefs->SetInt("Level", pin.level);
    ASSERT_TRUE(prefs->Flush().ok());
  }
  const scenario::Run r = scenario::Play(data, "--autoplay --levels 1 --seed 7 --frames 4000", "",
                                         std::string(kWatch) + "," + kSummaryWatch);
  ASSERT_EQ(r.code, 0) << r.err;
  std::string text;
  for (const auto& line : r.lines)
    if (!SummaryOnly(line)) text += line.dump() + '\n';
  const std::string summary = Summary(r);
  EXPECT_EQ(summary, pin.summary) << "how the level was played changed";
  EXPECT_EQ(Fnv1a(text), pin.hash) << "the simulation changed: if that is meant, pin the new hash "
                                   << Fnv1a(text) << " and summary \"" << summary << "\"";
  EXPECT_TRUE(r.Logged("autoplay: level " + std::to_string(pin.level) + " won")) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    PlayScene, Determinism,
    testing::Values(
        Pinned{1, 5508440604866615584ull,
               "fever at frames [309]; 4 wall throws; lanes [Zone1 x -1.8, Zone2 x -1.2, Zone3 x "
               "0.3, Zone4 x 1.2]; 2 panes; level 1 won at frame 1239"},
        Pinned{4, 12724162387920164791ull,
               "fever at frames []; 18 wall throws; lanes [Zone1 x 0.6, Zone2 x 1.8, Zone3 x -0.6, "
               "Zone4 x 1.8, Zone5 x -0.6, Zone6 x 0.6, Zone7 x 1.8, Zone8 x 0.6, Zone9 x -1.8]; 4 "
               "panes; level 4 won at frame 2362"}),
    [](const testing::TestParamInfo<Pinned>& p) {
      return "Level" + std::to_string(p.param.level);
    });

}  // namespace

}  // namespace fuseway
