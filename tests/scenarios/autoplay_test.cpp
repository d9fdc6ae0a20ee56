// The autoplayer's choices on the road, each played headless on level 1 with one thing changed in a
// scratch copy of the assets (the level as shipped is the first row). At a wall line it throws at
// the strip its bombs can break with the fewest boxes, the nearest of those, and fetches the bomb
// still ahead when no strip can be broken yet. It leaves alone the bomb that would start fever when
// that bomb lies less than 16 m before a wall line (fever speeds the run up so much that a throw
// would not land before the runner reaches the wall), and takes it when it lies further back.
// Level 1's first line is at z 26 (counts 1 2 2 1 over x -1.8 -0.6 0.6 1.8), reached with four
// bombs from a row that bends to the left; the second line is at z 50, and the sixth bomb, the one
// that starts fever, is Bomb7.
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string_view>
#include <vector>

#include "scenario.h"
#include "support/test_world.h"

namespace fuseway {

namespace {

namespace fs = std::filesystem;

struct Edit {
  const char* file;  // under resources/Levels/
  const char* find;  // its first occurrence is replaced
  const char* with;
};

/// Level 1 autoplayed at 30 frames a second (the physics step is the same) for `frames` frames,
/// over a copy of the assets with `edits` made; the copy goes with the run.
scenario::Run PlayLevelOne(const std::string& name, const std::vector<Edit>& edits, int frames,
                           const std::string& watch) {
  const std::string assets = scenario::Scratch(name + "-assets");
  fs::copy(FUSEWAY_ASSETS_DIR, assets, fs::copy_options::recursive);
  for (const Edit& e : edits) {
    const std::string file = assets + "/resources/Levels/" + e.file;
    std::string text = fw::test::Slurp(file);
    const size_t at = text.find(e.find);
    if (at == std::string::npos) {
      ADD_FAILURE() << "the fixture no longer fits " << e.file << ": " << e.find;
      return {};
    }
    std::ofstream(file) << text.replace(at, std::string_view(e.find).size(), e.with);
  }
  const std::string data = scenario::Scratch(name + "-data");
  const scenario::Run r = scenario::Play(data,
                                         "--assets " + assets + " --level 1 --autoplay --seed 7 " +
                                             "--fps 30 --frames " + std::to_string(frames),
                                         "", watch);
  fs::remove_all(assets);
  fs::remove_all(data);
  EXPECT_EQ(r.code, 0) << r.err;
  return r;
}

struct LaneCase {
  const char* name;
  std::vector<Edit> edits;
  const char* strip;  // the one wall of the first line thrown at
  int throws;         // boxes thrown at the first line
};

// Named in gtest's listing by their names, not their bytes.
void PrintTo(const LaneCase& c, std::ostream* os) {
  *os << c.name;
}

class FirstWallLine : public testing::TestWithParam<LaneCase> {};

TEST_P(FirstWallLine, IsPassedThroughTheCheapestStripThenTheNearest) {
  const LaneCase& c = GetParam();
  // Two seconds past the throws at the first line, before the runner reaches the second.
  const scenario::Run r =
      PlayLevelOne(std::string("lane-") + c.name, c.edits, 150, "RoadWall.m_iCurrentCount");
  const std::string zone = "Scene/Level1/Walls/Zone1/";
  std::map<std::string, int> last;
  std::set<std::string> hit;
  int throws = 0;
  for (const fw::Json& l : r.lines) {
    if (l["kind"] != "field") continue;
    const std::string object = l["object"].get<std::string>();
    if (object.rfind(zone, 0) != 0) continue;
    const int count = l["value"].get<int>();
    const std::string wall = object.substr(zone.size());
    if (last.count(wall) && count < last[wall]) {
      hit.insert(wall);
      throws += last[wall] - count;
    }
    last[wall] = count;
  }
  EXPECT_EQ(hit, std::set<std::string>{c.strip}) << "the strips thrown at";
  EXPECT_EQ(throws, c.throws) << "boxes thrown at the line";
}

constexpr const char* kBombs = "Level01_Bombs.json";
constexpr const char* kWalls = "Level01_Walls.json";

INSTANTIATE_TEST_SUITE_P(
    Autoplay, FirstWallLine,
    testing::Values(
        // Two strips of one box, at either edge: the one on the side the row of bombs led to.
        LaneCase{"AsShipped", {}, "Wall1", 1},
        // The one strip of a single box is the farthest: two boxes nearer cost a bomb more.
        LaneCase{"OneBoxOnlyFarRight",
                 {{kWalls, R"("Wall1:RoadWall.m_iMaxHealth": 1,)",
                   R"("Wall1:RoadWall.m_iMaxHealth": 2,)"}},
                 "Wall4",
                 1},
        // The row bends to the right instead: of the two single boxes, the right-hand one is near.
        LaneCase{"RowBendsRight",
                 {{kBombs, R"("Bomb4", "position": [-0.9,)", R"("Bomb4", "position": [0.9,)"},
                  {kBombs, R"("Bomb5", "position": [-1.8,)", R"("Bomb5", "position": [1.8,)"}},
                 "Wall4",
                 1},
        // No strip can be broken with the bombs carried: the bomb still ahead is fetched first.
        LaneCase{"EveryStripNeedsTheNextBomb",
                 {{kWalls, R"("Wall1:RoadWall.m_iMaxHealth": 1,
          "Wall2:RoadWall.m_iMaxHealth": 2,
          "Wall3:RoadWall.m_iMaxHealth": 2,
          "Wall4:RoadWall.m_iMaxHealth": 1)",
                   R"("Wall1:RoadWall.m_iMaxHealth": 5,
          "Wall2:RoadWall.m_iMaxHealth": 5,
          "Wall3:RoadWall.m_iMaxHealth": 5,
          "Wall4:RoadWall.m_iMaxHealth": 5)"}},
                 "Wall1",
                 5}),
    [](const testing::TestParamInfo<LaneCase>& p) { return std::string(p.param.name); });

struct FeverCase {
  const char* name;
  const char* feverBomb;  // where Bomb7 lies instead, off the way to the second line's open strip
  bool beforeTheLine;     // fever starts before the runner reaches the second line
};

void PrintTo(const FeverCase& c, std::ostream* os) {
  *os << c.name;
}

class FeverBomb : public testing::TestWithParam<FeverCase> {};

TEST_P(FeverBomb, IsLeftAloneJustBeforeAWallLine) {
  const FeverCase& c = GetParam();
  // The bombs that lead to the open strip of the second line go, so only Bomb7 can start fever.
  const std::vector<Edit> edits = {
      {kBombs, R"("position": [-1.61, 0.45, 33.5])", c.feverBomb},
      {kBombs,
       R"({"template": "Bombs/PickBomb", "name": "Bomb8", "position": [-1.2, 0.45, 36.0]},)", ""},
      {kBombs,
       R"({"template": "Bombs/PickBomb", "name": "Bomb9", "position": [-0.79, 0.45, 38.5]},)", ""},
      {kBombs,
       R"({"template": "Bombs/PickBomb", "name": "Bomb10", "position": [-0.6, 0.45, 41.0]},)", ""}};
  // Until the runner is a metre past the second line (z 50).
  const scenario::Run r = PlayLevelOne(std::string("fever-") + c.name, edits, 230,
                                       "Character.position,CharacterControl.m_bIsFeverModle");
  const auto z = [&](int64_t frame) {
    const auto p = r.ValueAt("Character", "position", frame);
    return p && p->is_array() ? (*p)[2].get<double>() : -1.0;
  };
  ASSERT_GT(z(INT64_MAX), 51.0) << "the run did not reach the second line";
  const int64_t fever = r.FirstFrame("Scene/Level1/Character", "m_bIsFeverModle", true);
  const bool before = fever >= 0 && z(fever) < 50.0;
  EXPECT_EQ(before, c.beforeTheLine) << "fever started at frame " << fever << ", z " << z(fever);
}

INSTANTIATE_TEST_SUITE_P(
    Autoplay, FeverBomb,
    testing::Values(FeverCase{"SeventeenMetresBefore", R"("position": [0.6, 0.45, 33.0])", true},
                    FeverCase{"FourteenMetresBefore", R"("position": [0.6, 0.45, 36.0])", false}),
    [](const testing::TestParamInfo<FeverCase>& p) { return std::string(p.param.name); });

}  // namespace

}  // namespace fuseway
