// The same game at every frame rate: one scripted player, its input given in seconds, plays level 1
// at 10 to 240 frames a second and on uneven frame times, and must start the run at the same
// moment, steer the runner along the same path and meet the same end; the autoplayer wins levels
// at rates from 20 to 240 and on uneven frames. (All twelve levels at every rate take minutes:
// scripts/rates.)
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "scenario.h"

namespace fuseway {

namespace {

constexpr const char* kWatch =
    "GameManager.gp,Character.position,CharacterControl.m_iCollectBombCount,SuccessPanel.position,"
    "FailPanel.position";

struct Rate {
  const char* name;
  std::string args;
};

const Rate kRates[] = {{"10fps", "--fps 10"},   {"20fps", "--fps 20"},   {"30fps", "--fps 30"},
                       {"60fps", "--fps 60"},   {"90fps", "--fps 90"},   {"120fps", "--fps 120"},
                       {"144fps", "--fps 144"}, {"240fps", "--fps 240"}, {"jitter", "--jitter 5"}};

/// A player, in seconds: the start control, a press that starts the run, a flick left of 108 px
/// in 0.1 s (0.8 m at the runner's 8 m per screen width), a flick back, a lift and a slow drag.
std::string Script() {
  std::string s = R"([{"time": 0.3, "tap": "StartButton"}, {"time": 1.0, "down": [540, 700]})";
  const auto move = [&](double t, double x) {
    s += R"(, {"time": )" + std::to_string(t) + R"(, "move": [)" + std::to_string(x) + ", 700]}";
  };
  for (int i = 1; i <= 10; ++i) move(2.5 + i * 0.01, 540 - 10.8 * i);
  for (int i = 1; i <= 10; ++i) move(3.5 + i * 0.01, 432 + 10.8 * i);
  s += R"(, {"time": 3.8, "up": [540, 700]}, {"time": 3.9, "down": [200, 700]})";
  for (int i = 1; i <= 50; ++i) move(4.0 + i * 0.01, 200 + 0.81 * i);  // 0.3 m over 0.5 s
  return s + "]";
}

struct Seen {
  int code = -1;
  std::string err;
  std::map<double, fw::Json> positions;  // by trace time
  std::string end;                       // "won" or "lost"
  double start = -1;                     // when the phase became Play
};

Seen PlayAt(const Rate& rate, const std::string& name) {
  const std::string data = scenario::Scratch("rate-" + name);
  // About 40 s of the run's clock, whatever the frame rate (uneven frames average 29 ms).
  const double fps = rate.args.rfind("--fps ", 0) == 0 ? std::stod(rate.args.substr(6)) : 1 / 0.027;
  const std::string frames = std::to_string(static_cast<int64_t>(40 * fps));
  const scenario::Run r = scenario::Play(data, rate.args + " --frames " + frames, Script(), kWatch);
  Seen seen;
  seen.code = r.code;
  seen.err = r.err;
  for (const auto& l : r.lines) {
    if (l["kind"] != "field") continue;
    const double t = l["time"].get<double>();
    if (l["object"] == "Character" && l["name"] == "position") seen.positions[t] = l["value"];
    if (l["name"] == "gp" && l["value"] == "Play" && seen.start < 0) seen.start = t;
    if (seen.end.empty() && l["name"] == "position" && !l["value"].is_null()) {
      if (l["object"] == "SuccessPanel") seen.end = "won";
      if (l["object"] == "FailPanel") seen.end = "lost";
    }
  }
  return seen;
}

/// The runner's position as of the last frame at or before time t.
fw::Json At(const Seen& s, double t) {
  auto it = s.positions.upper_bound(t + 1e-6);
  return it == s.positions.begin() ? fw::Json() : std::prev(it)->second;
}

class FrameRate : public testing::TestWithParam<Rate> {
 protected:
  static const Seen& Reference() {
    static const Seen r = PlayAt(kRates[3], "reference");
    return r;
  }
};

TEST_P(FrameRate, TheSameScriptedPlayerPlaysTheSameGame) {
  const Rate rate = GetParam();
  const Seen& ref = Reference();
  ASSERT_EQ(ref.code, 0) << ref.err;
  const Seen run = PlayAt(rate, rate.name);
  ASSERT_EQ(run.code, 0) << run.err;

  // The press at 1.0 s starts the run at the step that follows it, at any rate (the trace tells
  // the frame that ran that step: up to a 10 fps frame later); before the first throw (no
  // slow-down yet) the runner is as far down the road at 2.5 s.
  ASSERT_GT(run.start, 0) << "the run never started";
  EXPECT_GE(run.start, 1.0);
  EXPECT_LE(run.start, 1.0 + 0.02 + 0.1 + 1e-6);
  const fw::Json early = At(run, 2.5), earlyRef = At(ref, 2.5);
  ASSERT_TRUE(early.is_array() && earlyRef.is_array());
  EXPECT_NEAR(early[2].get<double>(), earlyRef[2].get<double>(),
              rate.args == "--jitter 5" ? 1.0 : 1e-3);

  // The path sideways: the flicks move the runner their whole 0.8 m and back, the slow drag its
  // 0.3 m, the same at every rate within 5 cm (what one uneven frame of the slow drag can hold
  // back at a check time).
  for (const double t : {2.5, 3.0, 3.5, 4.0, 4.5, 5.0}) {
    const fw::Json x = At(run, t), xRef = At(ref, t);
    ASSERT_TRUE(x.is_array() && xRef.is_array()) << t;
    EXPECT_NEAR(x[0].get<double>(), xRef[0].get<double>(), 0.05) << "at " << t << " s";
  }
  EXPECT_NEAR(At(ref, 3.0)[0].get<double>(), -0.8, 0.01) << "the flick's whole way";
  EXPECT_NEAR(At(ref, 4.0)[0].get<double>(), 0.0, 0.01);

  // The same end of the level.
  ASSERT_FALSE(ref.end.empty()) << "the reference run never ended";
  EXPECT_EQ(run.end, ref.end);
}

INSTANTIATE_TEST_SUITE_P(Rates, FrameRate, testing::ValuesIn(kRates),
                         [](const testing::TestParamInfo<Rate>& p) { return p.param.name; });

// The autoplayer plays like a hand at any rate: a level each at rates it once lost at (the sweep
// of every level at every rate is scripts/rates).
struct Played {
  int level;
  Rate rate;
};

class AutoplayRate : public testing::TestWithParam<Played> {};

TEST_P(AutoplayRate, TheAutoplayerWinsTheLevel) {
  const Played p = GetParam();
  const std::string level = std::to_string(p.level);
  const std::string data = scenario::Scratch("autoplay-" + level + "-" + p.rate.name);
  const std::string file = std::string(FUSEWAY_ASSETS_DIR) + "/resources/Levels/Level" +
                           (p.level < 10 ? "0" : "") + level + ".json";
  const scenario::Run r = scenario::Play(
      data, "--level " + file + " --autoplay --levels 1 " + p.rate.args, "", "GameManager.gp");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(r.Logged(" won")) << r.err;
  EXPECT_FALSE(r.Logged(" lost")) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Levels, AutoplayRate,
                         testing::Values(Played{7, kRates[1]}, Played{4, kRates[4]},
                                         Played{4, {"100fps", "--fps 100"}}, Played{6, kRates[5]},
                                         Played{8, kRates[6]}, Played{8, kRates[7]},
                                         Played{12, kRates[8]}),
                         [](const testing::TestParamInfo<Played>& p) {
                           return "Level" + std::to_string(p.param.level) + "_" + p.param.rate.name;
                         });

// Steering like a hand at four frames to a step: the finger goes to where the runner will be once
// it has read the drag it has not read yet, so the runner moves to each aim and stops there. An
// aim that forgot that drag kept pushing between steps, and the runner swung past its aim and
// back, hundreds of times over level 1 (and 16 times at 60 fps).
TEST(AutoplayHand, TheRunnerGoesToEachAimWithoutSwingingPastIt) {
  const std::string data = scenario::Scratch("autoplay-hand");
  const std::string file = std::string(FUSEWAY_ASSETS_DIR) + "/resources/Levels/Level01.json";
  const scenario::Run r = scenario::Play(
      data, "--level " + file + " --autoplay --levels 1 --fps 240", "", "Character.position");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(r.Logged(" won")) << r.err;
  std::vector<double> xs;
  for (const auto& l : r.lines)
    if (l["kind"] == "field" && l["object"] == "Character" && l["value"].is_array())
      xs.push_back(l["value"][0].get<double>());
  // A turn straight back: a move one way right after a move the other way (a stop between two
  // aims is not one).
  int swings = 0;
  for (size_t i = 2; i < xs.size(); ++i)
    if ((xs[i - 1] - xs[i - 2]) * (xs[i] - xs[i - 1]) < 0 && std::fabs(xs[i] - xs[i - 1]) > 1e-4)
      ++swings;
  EXPECT_LE(swings, 2);
}

}  // namespace

}  // namespace fuseway
