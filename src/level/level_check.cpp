/*
 * Checks a level against the rules the run relies on and words each breach as a change the
 * designer can make. ListLevels and CheckLevelText read the scene and level files as JSON, while
 * CheckLevel walks the built object tree with a Checker. The Checker's steps share state: Runner
 * leaves the runner and the steering band, Walls leaves the sorted wall lines, and Bombs and
 * Finish read them, so the order of the calls matters. Sources traces an object back to the file
 * it is written in, and the findings collect as Problem entries of file, object path and change.
 */
#include "level/level_check.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "bombs/bombs_collect_control.h"
#include "bombs/pick_bomb.h"
#include "character/animation_event.h"
#include "character/character_control.h"
#include "data/data_center.h"
#include "data/g.h"
#include "level/break_glass.h"
#include "level/chest_control.h"
#include "level/road_wall.h"
#include "level/road_walls_control.h"
#include "level/target_control.h"
#include "platform/core/text.h"
#include "platform/physics/physics.h"

namespace fuseway::level_check {

namespace {

namespace fs = std::filesystem;
using fw::Json;

// The physics layers the game's rays and pushes rely on.
constexpr int kProbeLayer = 8;    // the runner's look-ahead finds wall lines here
constexpr int kRoadLayer = 9;     // the aiming ray lands on the road and the ground
constexpr int kFinishLayer = 12;  // ... and on the finish's chest and end plane
// Room the run needs: to collect and throw between wall lines, to glide to the centre line before
// the automatic throwing starts, and to keep a picked bomb's burst away from a wall line.
constexpr float kLineSpacing = 15.0f;
constexpr size_t kMinLines = 3;
constexpr float kLastLineToFinish = 10.0f;
constexpr float kGlideLength = 12.0f;
constexpr float kBombClearOfLine = 3.0f;
// Compared with a bomb's plain z, which works because Runner asks for the runner to start at z 0.
constexpr float kBombAfterStart = 2.0f;

// Keeps the read or parse error in the result, so that ListLevels can report it; ReadJson drops
// it.
fw::Result<Json> ReadJsonFile(const fs::path& file) {
  const fw::Result<std::string> text = fw::ReadRegularFile(file);
  if (!text.ok()) return text.status();
  return fw::ParseJsonText(*text, 1024);
}

/// For the names and places the checker reads only to word its messages: a file that cannot be
/// read is told by the scene build, which fails on it with its own words.
Json ReadJson(const fs::path& file) {
  // A failure gives a null value, so callers test is_object() or is_null() before they look
  // inside.
  fw::Result<Json> doc = ReadJsonFile(file);
  return doc.ok() ? std::move(doc).value() : Json();
}

// Template names are relative to resources and carry no extension: "Levels/Level01" becomes
// resources/Levels/Level01.json under the assets folder.
fs::path ResourceFile(const fs::path& assets, const std::string& templatePath) {
  return assets / "resources" / (templatePath + ".json");
}

/// The name an object spec ends up with: its own, or that of the template it instances.
std::string SpecName(const fs::path& assets, const Json& spec, int depth = 0) {
  // The spec's own name wins; without one the search goes on into the template's root object,
  // which may itself be an instance. The depth limit ends a chain of templates that leads back to
  // itself, and the name is then empty.
  if (!spec.is_object()) return "";
  if (auto n = spec.find("name"); n != spec.end() && n->is_string()) return n->get<std::string>();
  auto t = spec.find("template");
  if (t == spec.end() || !t->is_string() || depth > 16) return "";
  const Json doc = ReadJson(ResourceFile(assets, t->get<std::string>()));
  return doc.is_object() && doc.contains("object") ? SpecName(assets, doc["object"], depth + 1)
                                                   : "";
}

/// Where an object of a built level is written down: the level file, or the part file (walls,
/// bombs, finish) its top-level branch is an instance of.
class Sources {
 public:
  // If the level file cannot be read, parts_ and rootName_ stay empty, and Of still answers with
  // the level file's path.
  Sources(const fs::path& assets, const std::string& levelTemplate) : assets_(assets) {
    levelFile_ = ResourceFile(assets, levelTemplate);
    const Json doc = ReadJson(levelFile_);
    if (!doc.is_object() || !doc.contains("object")) return;
    const Json& root = doc["object"];
    rootName_ = SpecName(assets, root);
    for (const auto& child : root.value("children", Json::array())) {
      auto t = child.find("template");
      if (t == child.end() || !t->is_string()) continue;
      const std::string part = t->get<std::string>();
      // Only the level's own parts: a shared template (Models/Runner) is not where a level's
      // designer makes a change.
      if (part.rfind("Levels/", 0) != 0) continue;
      const Json partDoc = ReadJson(ResourceFile(assets, part));
      const std::string inFile = partDoc.is_object() && partDoc.contains("object")
                                     ? SpecName(assets, partDoc["object"])
                                     : "";
      // The key is the name the branch has in the level, and inFile is the name of the root inside
      // the part file. The two differ when the level renames the instance, so both are kept.
      parts_[SpecName(assets, child)] = {ResourceFile(assets, part), inFile};
    }
  }
  const fs::path& levelFile() const { return levelFile_; }

  /// The file and the object path inside it for `g`, a part of the level under `root`.
  std::pair<std::string, std::string> Of(const fw::GameObject& g,
                                         const fw::GameObject& root) const {
    // Collected from the object upwards and stopping short of root, then reversed so that the path
    // reads from the top down.
    std::vector<std::string> names;
    for (const fw::Transform* t = &g.transform(); t && &t->gameObject() != &root; t = t->parent())
      names.push_back(t->gameObject().name);
    std::reverse(names.begin(), names.end());
    if (!names.empty())
      if (auto it = parts_.find(names.front()); it != parts_.end()) {
        // The part file's own root name takes the place of the branch's name. If the level calls a
        // branch "Walls" and the part file calls its root "Level1Walls", then "Walls/Line2" is
        // reported as "Level1Walls/Line2", which is what the designer finds in that file.
        std::string path = it->second.second;
        for (size_t i = 1; i < names.size(); ++i) path += "/" + names[i];
        return {Shown(it->second.first), path};
      }
    // Whatever is in no part file belongs to the level file. For the root itself names is empty,
    // and the path is just the root's name.
    std::string path = rootName_;
    for (const std::string& n : names) path += "/" + n;
    return {Shown(levelFile_), path};
  }

 private:
  fs::path assets_;
  fs::path levelFile_;
  std::string rootName_;
  // Branch name in the level, to the part file and the name of that file's root.
  std::map<std::string, std::pair<fs::path, std::string>> parts_;
};

/// "Level" and a number: a level root's name ("Level12").
bool IsLevelName(std::string_view s) {
  // At least one digit must follow: "Level" alone fails, "Level7" and "Level07" both pass, and
  // "Level7Walls" fails on its letters.
  if (s.size() <= 5 || s.substr(0, 5) != "Level") return false;
  return std::all_of(s.begin() + 5, s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

float Z(const fw::Component* c) {
  return c->transform().position().z;
}

// Rounds to two decimals for the messages only, so 4.39999 reads as 4.4. The checks compare the
// unrounded values.
std::string Num(float v) {
  return fmt::format("{:g}", std::round(v * 100.0f) / 100.0f);
}

// Gathers the findings for one level. It holds root and entry by reference, so both must outlive
// it.
class Checker {
 public:
  Checker(fw::GameObject& root, const LevelEntry& entry, const fs::path& assets)
      : root_(root), entry_(entry), sources_(assets, entry.templatePath) {}

  // Reports a change to one object, under the file and path where Sources finds it written.
  void At(const fw::GameObject& g, std::string change) {
    auto [file, object] = sources_.Of(g, root_);
    problems.push_back({file, object, std::move(change)});
  }
  // For what no single object can be blamed for, such as a missing road; the empty object path
  // makes Problem::Line leave the object out.
  void AtFile(std::string change) {
    problems.push_back({Shown(sources_.levelFile()), "", std::move(change)});
  }

  // Finds the one runner, inactive objects included, and leaves runner_ and band_ for the later
  // steps. With none or several, runner_ stays null and band_ keeps its default, so the walls and
  // the bombs' places are still checked, while the checks that need the runner's own values are
  // left out.
  void Runner() {
    const auto runners = root_.GetComponentsInChildren<CharacterControl>(true);
    if (runners.size() != 1) {
      AtFile(
          fmt::format("has {} runners (objects with CharacterControl): a level has exactly one, "
                      "named and tagged \"Character\"",
                      runners.size()));
      return;
    }
    runner_ = runners[0];
    const CharacterControl& c = *runner_;
    const fw::GameObject& g = c.gameObject();
    if (g.name != "Character")
      At(g, "the runner must be named \"Character\" (the wall lines know it by name)");
    if (g.tag != Tag::Character)
      At(g, "the runner must be tagged \"Character\" (the finish knows it by tag)");
    if (std::abs(Z(&c)) > 0.001f)
      At(g, "the runner starts at z " + Num(Z(&c)) +
                ": put it at z 0, the road and its progress bar are measured from there");
    // Written as a negated comparison so that NaN is reported too. band_ is half the width: 4.4
    // lets x run from -2.2 to 2.2. After a bad value band_ keeps its default, and the later steps
    // still have a usable band.
    if (!(c.maxLimitValue > 0))
      At(g, "CharacterControl.MaxLimitValue (the steering band's width) is " +
                Num(c.maxLimitValue) + ": set it above 0 (4.4 spans the road's four strips)");
    else
      band_ = c.maxLimitValue * 0.5f;
    // Outside the band the steering never brings it back onto the road it is meant to run.
    if (const float x = c.transform().position().x; !(std::abs(x) <= band_ + 1e-4f))
      At(g, fmt::format("the runner starts at x {:g}: put it inside its steering band, x {} .. {}",
                        x, Num(-band_), Num(band_)));
    const auto* body = g.GetComponent<fw::Rigidbody>();
    if (!body || !body->isKinematic)
      At(g, "the runner needs a kinematic Rigidbody (\"isKinematic\": true)");
    // One collider that is no trigger is enough, but it must sit on the runner's own object; those
    // on its children are not looked at.
    bool solid = false;
    for (const fw::Collider* col : g.GetComponents<fw::Collider>()) solid |= !col->isTrigger;
    if (!solid) At(g, "the runner needs a solid collider (a CapsuleCollider that is no trigger)");
    // Each row pairs the field name shown in the message with whether that reference is set. A new
    // reference the runner cannot do without needs a row here.
    const std::pair<const char*, bool> refs[] = {
        {"cameraFollowTarget", bool(c.cameraFollowTarget)},
        {"cameraLookAtTarget", bool(c.cameraLookAtTarget)},
        {"m_animator", bool(c.animator)},
        {"m_tHandBomb", bool(c.handBomb)},
        {"m_animationEvent", bool(c.animationEvent)},
        {"m_tThrowTargetPoint", bool(c.throwTargetPoint)},
        {"m_tShootRay", bool(c.shootRay)},
        {"m_shellPath", bool(c.shellPath)},
        {"m_tPathTarget", bool(c.pathTarget)},
        {"bombsCollectControl", bool(c.bombsCollectControl)},
        {"m_tBombsCollect", bool(c.bombsCollect)},
        {"m_objAddSpeedFx", bool(c.addSpeedFx)},
    };
    for (const auto& [field, set] : refs)
      if (!set)
        At(g, fmt::format("CharacterControl.{} is not set: point it at its object in the level "
                          "(see Levels/Level01.json)",
                          field));
    if (c.addSpeedFx && c.addSpeedFx->activeSelf())
      At(*c.addSpeedFx,
         "the speed effect is shown only in fever mode: make it inactive "
         "(\"active\": false)");
  }

  // Counts the solid colliders tagged Ground on the road layer. Ground on the finish layer is
  // accepted but does not count as road, so a level whose only ground belongs to the finish is
  // still told that it has none.
  void Ground() {
    int roads = 0;
    for (const fw::Collider* col : root_.GetComponentsInChildren<fw::Collider>(true)) {
      const fw::GameObject& g = col->gameObject();
      if (g.tag != Tag::Ground) continue;
      if (g.layer != kRoadLayer && g.layer != kFinishLayer)
        At(g, fmt::format("tagged \"Ground\" on layer {}: put it on layer {} (the aiming ray lands "
                          "only on layers {} and {})",
                          g.layer, kRoadLayer, kRoadLayer, kFinishLayer));
      else if (g.layer == kRoadLayer && !col->isTrigger)
        ++roads;
    }
    if (roads == 0)
      AtFile(
          "has no road: the road and the ground are tagged \"Ground\", on layer 9, with a "
          "BoxCollider that is no trigger");
  }

  void Walls() {
    zones_ = root_.GetComponentsInChildren<RoadWallsControl>(true);
    // The spacing test below compares neighbours, and Finish takes the last element as the
    // furthest line, so both need this order.
    std::sort(zones_.begin(), zones_.end(), [](auto* a, auto* b) { return Z(a) < Z(b); });
    // The runner's start. The first line must therefore stand at z 15 or beyond, and after a line
    // at z 40 the next must stand at 55 or beyond.
    float lastZ = 0;
    for (const RoadWallsControl* zone : zones_) {
      const fw::GameObject& g = zone->gameObject();
      if (g.layer != kProbeLayer)
        At(g, fmt::format("a wall line on layer {}: put it on layer {}, where the runner's "
                          "look-ahead finds it",
                          g.layer, kProbeLayer));
      bool trigger = false;
      for (const fw::Collider* col : g.GetComponents<fw::Collider>()) trigger |= col->isTrigger;
      if (!trigger)
        At(g,
           "a wall line needs a trigger collider across the road (its wall line), as in "
           "Level/WallZone");
      if (Z(zone) < lastZ + kLineSpacing)
        At(g, fmt::format("stands at z {}, {} m after {}: leave at least {} m to collect and "
                          "throw",
                          Num(Z(zone)), Num(Z(zone) - lastZ),
                          lastZ == 0 ? std::string("the start") : "the line before",
                          Num(kLineSpacing)));
      lastZ = Z(zone);
      bool dangling = false;
      for (const auto& wall : zone->roadWalls) dangling |= !wall;
      // The code below dereferences every wall in the list, so a line with a missing one is left
      // after the report. It stays in zones_, which is why StripAt and the search for the cheapest
      // wall test each reference again.
      if (dangling || zone->roadWalls.empty()) {
        At(g, "RoadWallsControl.m_roadWalls is empty or names a missing wall: list its walls");
        continue;
      }
      for (const auto& wall : zone->roadWalls)
        if (!wall->transform().IsChildOf(g.transform()))
          At(wall->gameObject(), "a wall of " + g.name +
                                     " must stand below it (bombs find a wall's line through "
                                     "its parents)");
      // Every x the runner can reach meets exactly one wall: no way past unseen, no strip two
      // walls fight over. The strips' edges cut the band into pieces; each piece that breaks it
      // (and each band edge that does) is reported as one range.
      std::vector<float> cuts{-band_, band_};
      // With a band of -2.2 .. 2.2 and walls 1.2 wide at x -1.8, -0.6, 0.6 and 1.8, the outer
      // edges at -2.4 and 2.4 fall outside and are dropped. The cuts become -2.2, -1.2, 0, 1.2 and
      // 2.2, the inner ones twice because neighbouring walls share them.
      for (const auto& wall : zone->roadWalls) {
        const float x = wall->transform().position().x, half = wall->checkAreaX * 0.5f;
        for (float edge : {x - half, x + half})
          if (edge > -band_ && edge < band_) cuts.push_back(edge);
      }
      std::sort(cuts.begin(), cuts.end());
      // The number of this line's walls whose IsInAreaX accepts x; anything but 1 is reported.
      auto wallsAt = [&](float x) {
        int n = 0;
        for (const auto& wall : zone->roadWalls) n += wall->IsInAreaX(x, 0);
        return n;
      };
      struct Piece {
        float from, to;
        int walls;
      };
      std::vector<Piece> bad;
      // Drops pieces that meet exactly one wall and joins a bad piece to the one before it when
      // they touch and have the same count. Take away the wall at -1.8 from a band of -2.2 .. 2.2:
      // the edge at -2.2 and the piece up to -1.2 both meet none, and one range, -2.2 .. -1.2, is
      // reported.
      auto add = [&](float from, float to, int walls) {
        if (walls == 1) return;
        if (!bad.empty() && bad.back().walls == walls && bad.back().to >= from - 1e-4f)
          bad.back().to = to;
        else
          bad.push_back({from, to, walls});
      };
      // Pieces are sampled at their middles, so the two ends of the band are tested as points of
      // their own. The left end goes first and the right end last, because add only joins a piece
      // to the one just before it.
      add(-band_, -band_, wallsAt(-band_));
      // No wall begins or ends inside a piece, so its middle speaks for the whole of it. Pieces no
      // wider than 1e-4 come from repeated or nearly equal edges and are passed over.
      for (size_t i = 1; i < cuts.size(); ++i)
        if (cuts[i] - cuts[i - 1] > 1e-4f)
          add(cuts[i - 1], cuts[i], wallsAt((cuts[i - 1] + cuts[i]) * 0.5f));
      add(band_, band_, wallsAt(band_));
      for (const Piece& p : bad)
        At(g, p.walls == 0
                  ? fmt::format("x {} .. {} meets no wall: the runner passes there unseen; move a "
                                "wall over it (walls are 1.2 wide, with m_iMaxHealth 0 for an "
                                "open strip)",
                                Num(p.from), Num(p.to))
                  : fmt::format("x {} .. {} meets {} walls: move them apart so every strip has "
                                "one wall",
                                Num(p.from), Num(p.to), p.walls));
    }
    if (zones_.size() < kMinLines)
      AtFile(
          fmt::format("has {} wall line{}: a level has at least {} (Level/WallZone instances in "
                      "its walls file)",
                      zones_.size(), zones_.size() == 1 ? "" : "s", kMinLines));
  }

  // The first wall in the line's list that holds x, or null where there is none. Where walls
  // overlap, the order of the list decides.
  static const RoadWall* StripAt(const RoadWallsControl* zone, float x) {
    for (const auto& wall : zone->roadWalls)
      if (wall && wall->IsInAreaX(x, 0)) return wall.get();
    return nullptr;
  }

  void Bombs() {
    // Inactive bombs are included, here and in the counts below.
    const auto bombs = root_.GetComponentsInChildren<PickBomb>(true);
    if (bombs.empty()) {
      AtFile("has no bombs (Bombs/PickBomb instances in its bombs file)");
      return;
    }
    // Sorted into the order in which the runner meets them; the walk at the end goes through this
    // list once and relies on it.
    std::vector<const PickBomb*> road(bombs.begin(), bombs.end());
    std::sort(road.begin(), road.end(), [](auto* a, auto* b) { return Z(a) < Z(b); });
    for (const PickBomb* b : road) {
      const fw::GameObject& g = b->gameObject();
      const fw::Vector3 p = b->transform().position();
      if (!g.CompareTag(Tag::PickBomb)) At(g, "a bomb must be tagged \"PickBomb\"");
      if (std::abs(p.x) > band_ + 1e-4f)
        At(g, fmt::format("x {} is outside the steering band (-{} .. {}): move it inside", Num(p.x),
                          Num(band_), Num(band_)));
      if (p.z <= kBombAfterStart)
        At(g, fmt::format("z {} is at the runner's start: put it beyond z {}", Num(p.z),
                          Num(kBombAfterStart)));
      // The limit itself is still too close: a line at z 30 rules out bombs from z 27 to 33, both
      // included.
      for (const RoadWallsControl* z : zones_)
        if (std::abs(p.z - Z(z)) <= kBombClearOfLine)
          At(g, fmt::format("z {} is within {} m of the wall line {} (z {}): move it clear",
                            Num(p.z), Num(kBombClearOfLine), z->gameObject().name, Num(Z(z))));
    }
    // What follows needs the runner's checkDistance and feverMaxBombs.
    if (!runner_) return;
    const CharacterControl& runner = *runner_;
    // Within the wall check's reach of a line, the bombs keep to the one strip they lead into:
    // collecting them never means crossing, and throwing at, a wall the runner is not meant to
    // open.
    for (const RoadWallsControl* zone : zones_) {
      // The first bomb in the stretch sets the strip for the others. Null is a valid answer here,
      // meaning that the bomb leads into no wall, so a separate flag marks whether a first bomb
      // has been seen.
      const RoadWall* ledInto = nullptr;
      bool first = true;
      for (const PickBomb* b : road) {
        const float z = Z(b);
        // Keeps the bombs strictly between the start of the check's reach and the line. With
        // checkDistance 10 and a line at z 40, those are the bombs past z 30 and before z 40.
        if (z <= Z(zone) - runner.checkDistance || z >= Z(zone)) continue;
        const RoadWall* strip = StripAt(zone, b->transform().position().x);
        if (first) ledInto = strip;
        first = false;
        if (strip != ledInto)
          At(b->gameObject(),
             fmt::format("within {} m of the wall line {} the bombs lead into {}, this one into "
                         "{}: keep them to one strip there",
                         Num(runner.checkDistance), zone->gameObject().name,
                         ledInto ? ledInto->gameObject().name : "no wall",
                         strip ? strip->gameObject().name : "no wall"));
      }
    }
    // A runner that follows each run of bombs to its end lands in the strip the run leads to; the
    // bombs collected on the way must pay for that strip's boxes. Carrying the fever count makes
    // each blocked line cost one bomb until the carried bombs run out.
    int carried = 0;
    // Starts when the carried count reaches feverMaxBombs and lasts while the count falls again,
    // until it is 0.
    bool fever = false;
    // Carries on from line to line, so each bomb is collected once. When no bomb lies between two
    // lines, x also stays where the last bomb left it.
    size_t next = 0;
    float x = 0;  // the runner starts on the centre line
    for (const RoadWallsControl* zone : zones_) {
      for (; next < road.size() && Z(road[next]) < Z(zone); ++next) {
        ++carried;
        x = road[next]->transform().position().x;
        // Equality is enough, because the count rises by one at a time and cannot step over the
        // limit.
        if (carried == runner.feverMaxBombs) fever = true;
      }
      const RoadWall* strip = StripAt(zone, x);
      const int boxes = strip ? strip->maxHealth : 0;
      // A strip of 6 boxes costs 6 bombs, but min(6, 1) = 1 in fever. An open strip with 0 boxes
      // costs nothing either way.
      const int cost = fever ? std::min(boxes, 1) : boxes;
      // Three bombs carried into a strip of 5 boxes outside fever fall short: the message asks for
      // 2 more, and the count goes on from max(3 - 5, 0) = 0.
      if (carried < cost) {
        // Looks for the line's easiest wall, so the message can show whether another strip would
        // have been affordable. On a tie the first wall in the list is named.
        int cheapest = 1 << 30;
        std::string cheapestName;
        for (const auto& wall : zone->roadWalls)
          if (wall && wall->maxHealth < cheapest) {
            cheapest = wall->maxHealth;
            cheapestName = wall->gameObject().name;
          }
        At(strip ? strip->gameObject() : zone->gameObject(),
           fmt::format("the bombs lead the runner into {} with {} bomb{}{}, but it has {} box{}: "
                       "add {} bomb{} on the way or lower its m_iMaxHealth (the line's cheapest "
                       "strip, {}, has {})",
                       strip ? strip->gameObject().name : "this line", carried,
                       carried == 1 ? "" : "s", fever ? " in fever mode" : "", boxes,
                       boxes == 1 ? "" : "es", cost - carried, cost - carried == 1 ? "" : "s",
                       cheapestName, cheapest));
      }
      // A shortfall is reported once, not again at every line after it.
      carried = std::max(carried - cost, 0);
      // Tested after the line is paid for, so the line that takes the last bomb still has the
      // fever price and the next one costs its full number of boxes, unless enough bombs are
      // picked up in between.
      if (carried == 0) fever = false;
    }
  }

  // Checks the finish's objects one by one, then their order along the road. The second part runs
  // only when the volumes, at least one pane and a single chest have been found.
  void Finish() {
    const auto targets = root_.GetComponentsInChildren<TargetControl>(true);
    if (targets.size() != 1) {
      AtFile(
          fmt::format("has {} finishes (TargetControl): a level has one, an instance of "
                      "Level/Finish",
                      targets.size()));
      return;
    }
    const TargetControl& target = *targets[0];
    const fw::GameObject& t = target.gameObject();
    if (t.tag != Tag::Target) At(t, "the finish must be tagged \"Target\"");
    // A MaxMoveDistance of 0 or less is left out of the comparison, and a difference of up to 0.01
    // passes.
    if (runner_ && runner_->maxMoveDistance > 0 &&
        std::abs(Z(&target) - runner_->maxMoveDistance) > 0.01f)
      At(t, fmt::format("the finish stands at z {} but the road length (Character's "
                        "MaxMoveDistance) is {}: make them equal, the progress bar fills there",
                        Num(Z(&target)), Num(runner_->maxMoveDistance)));
    // zones_ is sorted by z, so back() is the furthest line. With the finish at z 100, that line
    // has to stand before z 90.
    if (!zones_.empty() && Z(zones_.back()) + kLastLineToFinish >= Z(&target))
      At(t, fmt::format("the last wall line ({}, z {}) is less than {} m before the finish: move "
                        "it back",
                        zones_.back()->gameObject().name, Num(Z(zones_.back())),
                        Num(kLastLineToFinish)));
    // The first trigger collider with this tag in the finish, or null. A solid collider with the
    // right tag does not count.
    auto volume = [&](const char* tag) -> const fw::Collider* {
      for (const fw::Collider* c : t.GetComponentsInChildren<fw::Collider>(true))
        if (c->gameObject().tag == tag && c->isTrigger) return c;
      return nullptr;
    };
    const fw::Collider* autoShoot = volume(Tag::AutoShoot);
    const fw::Collider* endCamera = volume(Tag::EndCameraMove);
    const fw::Collider* endShoot = volume(Tag::EndShoot);
    for (auto [c, tag] :
         {std::pair{autoShoot, Tag::AutoShoot}, std::pair{endCamera, Tag::EndCameraMove},
          std::pair{endShoot, Tag::EndShoot}})
      if (!c)
        At(t, fmt::format("the finish has no \"{}\" volume (a trigger collider tagged \"{}\"): "
                          "put one back, as in Level/Finish",
                          tag, tag));
    const auto panes = t.GetComponentsInChildren<BreakGlass>(true);
    const auto chests = t.GetComponentsInChildren<ChestControl>(true);
    if (panes.empty()) At(t, "the finish has no glass panes (Level/GlassPane instances)");
    if (chests.size() != 1)
      At(t, fmt::format("the finish has {} chests: it has exactly one", chests.size()));
    for (const BreakGlass* pane : panes) {
      if (pane->gameObject().tag != Tag::Glass)
        At(pane->gameObject(), "a glass pane must be tagged \"Glass\"");
      if (pane->gameObject().layer != BreakGlass::kShardLayer)
        At(pane->gameObject(), fmt::format("a glass pane on layer {}: put it on layer {}, where "
                                           "its pieces are pushed",
                                           pane->gameObject().layer, BreakGlass::kShardLayer));
    }
    // front(), back() and chests[0] below need filled lists, and the steps need their colliders.
    // What is absent has been reported above.
    if (!autoShoot || !endCamera || !endShoot || panes.empty() || chests.size() != 1) return;
    // Along the road, in the order the run meets them.
    struct Step {
      const fw::GameObject* g;
      const char* what;
      float z;
    };
    std::vector<const BreakGlass*> byZ(panes.begin(), panes.end());
    std::sort(byZ.begin(), byZ.end(), [](auto* a, auto* b) { return Z(a) < Z(b); });
    const Step order[] = {
        {&t, "\"Target\"", Z(&target)},
        {&autoShoot->gameObject(), "\"AutoShoot\"", Z(autoShoot)},
        {&byZ.front()->gameObject(), "the first pane", Z(byZ.front())},
        {&byZ.back()->gameObject(), "the last pane", Z(byZ.back())},
        {&endCamera->gameObject(), "\"EndCameraMove\"", Z(endCamera)},
        {&endShoot->gameObject(), "\"EndShoot\"", Z(endShoot)},
        {&chests[0]->gameObject(), "the chest", Z(chests[0])},
    };
    // Compares each step with the one before and reports the later of the two; equal places pass.
    // With the last pane at z 85 and "EndCameraMove" at z 80, the report falls on "EndCameraMove".
    // A single pane serves as both the first and the last.
    for (size_t i = 1; i < std::size(order); ++i)
      if (order[i].z < order[i - 1].z)
        At(*order[i].g,
           fmt::format("{} (z {}) comes before {} (z {}): the finish runs "
                       "\"Target\", \"AutoShoot\", the panes, \"EndCameraMove\", "
                       "\"EndShoot\", the chest along the road",
                       order[i].what, Num(order[i].z), order[i - 1].what, Num(order[i - 1].z)));
    // Exactly 12 m is enough. An "AutoShoot" that stands before "Target" gives a negative
    // distance, so it is reported here as well as by the order check.
    if (Z(autoShoot) - Z(&target) < kGlideLength)
      At(autoShoot->gameObject(),
         fmt::format("\"AutoShoot\" is {} m after \"Target\": leave at least {} m, the glide to "
                     "the centre line ends before the throwing starts",
                     Num(Z(autoShoot) - Z(&target)), Num(kGlideLength)));
  }

  // Level numbers count from 1, so level n needs at least n entries in the table. An entry with
  // number 0 or less has no place there and is skipped. For level 12 the suggested entry has id
  // 1012 and reward 50 + 120 = 170. Two steps up from resources/Levels/Level12.json is resources,
  // where the message places game_data.json.
  void Table(const GameData& table) {
    if (entry_.number <= 0) return;
    if (entry_.number > static_cast<int>(table.levels.size()))
      problems.push_back(
          {Shown(sources_.levelFile().parent_path().parent_path() / "game_data.json"), "",
           fmt::format("\"levels\" has no entry for level {} ({}): add {{\"id\": {}, "
                       "\"showAd\": 0, \"reward\": {}}} as its entry {}",
                       entry_.number, entry_.name, 1000 + entry_.number, 50 + 10 * entry_.number,
                       entry_.number)});
  }

  std::vector<Problem> problems;

 private:
  fw::GameObject& root_;
  const LevelEntry& entry_;
  Sources sources_;
  // Null unless Runner found exactly one; Bombs and Finish test it before use.
  const CharacterControl* runner_ = nullptr;
  // Half the width the runner can steer across, centred on x 0; Runner replaces the default when
  // it finds a usable width.
  float band_ = 2.2f;
  // The level's wall lines, nearest first, once Walls has run.
  std::vector<RoadWallsControl*> zones_;
};

// Collects string values at any depth, each with the key it stands under; strings in an array take
// the array's key. {"a": ["x", {"b": "y"}]} gives (a, x) and (b, y).
void CollectStrings(const Json& j, const std::string& field,
                    std::vector<std::pair<std::string, std::string>>& out) {
  if (j.is_string()) {
    out.emplace_back(field, j.get<std::string>());
  } else if (j.is_object()) {
    for (const auto& [k, v] : j.items()) CollectStrings(v, k, out);
  } else if (j.is_array()) {
    for (const auto& v : j) CollectStrings(v, field, out);
  }
}

}  // namespace

std::string Problem::Line() const {
  if (object.empty()) return file + ": " + change;
  return file + ": object '" + object + "': " + change;
}

// Paths below the working directory are shown relative to it. A path that would have to climb out
// with ".." is shown as it was given, only tidied.
std::string Shown(const std::filesystem::path& file) {
  std::error_code ec;
  const fs::path rel = fs::relative(file, fs::current_path(ec), ec);
  if (!ec && !rel.empty() && *rel.begin() != "..") return rel.string();
  return file.lexically_normal().string();
}

// Turns the path of a level file into its template name, so resources/Levels/Level03.json gives
// "Levels/Level03". The file must exist and lie under resources, at any depth.
fw::Result<std::string> LevelTemplateOf(const fs::path& assetsDir, const fs::path& file) {
  std::error_code ec;
  // Both paths are made canonical first, so that ".." steps and links do not upset the comparison
  // below.
  const fs::path root = fs::weakly_canonical(assetsDir / "resources", ec);
  const fs::path at = fs::weakly_canonical(fs::absolute(file, ec), ec);
  if (ec || !fs::is_regular_file(at))
    return fw::Status::Error(file.string() + ": no such level file");
  // Compares folder by folder: the file is under the root when the whole root has been matched. A
  // comparison of plain text would also accept a neighbour such as "resources2".
  auto [rootEnd, atIt] = std::mismatch(root.begin(), root.end(), at.begin(), at.end());
  if (rootEnd != root.end() || at.extension() != ".json")
    return fw::Status::Error(file.string() + ": a level file is a .json file under " + Shown(root) +
                             " (its walls, bombs and finish are resources beside it): move it "
                             "to " +
                             Shown(root / "Levels"));
  fs::path rel = fs::relative(at, root, ec);
  // Template names carry no extension, and generic_string gives forward slashes on every platform.
  rel.replace_extension();
  return rel.generic_string();
}

// Reads the scene as text, without building it, and returns the entries that lead to a level
// template, in play order. What is wrong goes into problems, and the rest of the list is still
// worked through. An entry's number is its place in GameScene.levels, counted from 1.
std::vector<LevelEntry> ListLevels(const fs::path& assetsDir, const std::string& scene,
                                   std::vector<Problem>& problems) {
  const fs::path file = assetsDir / "scenes" / (scene + ".json");
  const std::string shown = Shown(file);
  std::vector<LevelEntry> out;
  const fw::Result<Json> read = ReadJsonFile(file);
  if (!read.ok()) {
    problems.push_back({shown, "", read.message()});
    return out;
  }
  const Json& doc = *read;
  if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) {
    problems.push_back({shown, "", "cannot be read as a scene"});
    return out;
  }
  // Entries under each top-level object, by "Root/Name" path, with their template.
  std::map<std::string, std::string> entries;
  std::map<std::string, int> seen;
  std::vector<std::string> listed;
  for (const auto& o : doc["objects"]) {
    const std::string rootName = o.value("name", "");
    for (const auto& child : o.value("children", Json::array())) {
      if (!child.is_object() || !child.contains("template") || !child["template"].is_string())
        continue;
      const std::string path = rootName + "/" + SpecName(assetsDir, child);
      // Testing for exactly 2 reports a repeated name once, however many times it occurs.
      if (++seen[path] == 2)
        problems.push_back({shown, path,
                            "two level entries have this name, so the second never plays: "
                            "give each entry its own name (\"Level\" and its number)"});
      // emplace leaves an existing key alone, so the first entry of a repeated name is the one
      // that counts.
      entries.emplace(path, child["template"].get<std::string>());
    }
    for (const auto& c : o.value("components", Json::array()))
      if (c.is_object() && c.value("type", "") == "GameScene") {
        const Json levels = c.value("levels", Json::array());
        if (levels.empty())
          problems.push_back({shown, rootName,
                              "GameScene.levels lists no level, so nothing is ever played: list "
                              "the level roots in play order, \"Scene/Level1\" first"});
        for (const auto& l : levels) {
          // Kept in its place (empty), so the entries after it keep their level numbers.
          listed.push_back(l.is_string() ? l.get<std::string>() : "");
          if (!l.is_string())
            problems.push_back(
                {shown, rootName,
                 fmt::format("GameScene.levels entry {} is {}, which names no level: give the "
                             "path of a level root (\"Scene/Level{}\")",
                             listed.size(), l.dump(), listed.size())});
        }
      }
  }
  std::set<std::string> templates;
  for (size_t i = 0; i < listed.size(); ++i) {
    LevelEntry e;
    e.number = static_cast<int>(i) + 1;
    const std::string& path = listed[i];
    if (path.empty()) continue;  // said above
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path becomes the
    // name.
    e.name = path.substr(path.rfind('/') + 1);
    auto it = entries.find(path);
    if (it == entries.end()) {
      problems.push_back({shown, "Scene",
                          fmt::format("GameScene.levels entry {} ('{}') is not a level entry of "
                                      "the scene: add {{\"template\": \"Levels/Level{:02}\", "
                                      "\"name\": \"{}\", \"lazy\": true}} under \"Scene\"",
                                      e.number, path, e.number, e.name)});
      continue;
    }
    e.templatePath = it->second;
    // A wrong name is reported, but the entry is still returned, so the level itself is checked
    // too.
    if (e.name != "Level" + std::to_string(e.number))
      problems.push_back({shown, path,
                          fmt::format("level {} is named '{}': name it 'Level{}' (its place in "
                                      "GameScene.levels)",
                                      e.number, e.name, e.number)});
    templates.insert(e.templatePath);
    out.push_back(e);
  }
  // A level file nobody lists is never played.
  std::error_code ec;
  // With the error code passed in, a missing Levels folder gives an empty loop instead of an
  // exception.
  for (const auto& f : fs::directory_iterator(assetsDir / "resources" / "Levels", ec)) {
    // Only names made of "Level" and digits count as levels, so a part file with further letters
    // in its name is not reported as unplayed.
    if (f.path().extension() != ".json" || !IsLevelName(f.path().stem().string())) continue;
    const std::string tpl = "Levels/" + f.path().stem().string();
    if (!templates.contains(tpl))
      problems.push_back({shown, "Scene",
                          fmt::format("{} is not played: add {{\"template\": \"{}\", \"name\": "
                                      "\"Level{}\", \"lazy\": true}} under \"Scene\" and "
                                      "\"Scene/Level{}\" to GameScene.levels",
                                      Shown(f.path()), tpl, listed.size() + 1, listed.size() + 1)});
  }
  return out;
}

// Checks the names inside the level file as text, which needs no built level.
std::vector<Problem> CheckLevelText(const fs::path& assetsDir, const LevelEntry& entry) {
  std::vector<Problem> out;
  const fs::path file = ResourceFile(assetsDir, entry.templatePath);
  const Json doc = ReadJson(file);
  if (!doc.is_object() || !doc.contains("object")) return out;  // the build names what is wrong
  const std::string rootName = SpecName(assetsDir, doc["object"]);
  // Paths inside the file start at its root; a copied level keeps its original's root name in
  // them until each is renamed.
  std::vector<std::pair<std::string, std::string>> strings;
  CollectStrings(doc["object"], "", strings);
  std::map<std::string, std::vector<std::string>> stale;  // old root -> fields
  for (const auto& [field, value] : strings) {
    // In a file whose root is "Level13", the value "Level12/Walls" gives "Level12", which is noted
    // as an old root together with its field. A value without a slash comes back whole, is no
    // shorter than itself and so does not count as a path.
    const std::string first = value.substr(0, value.find('/'));
    if (first.size() < value.size() && IsLevelName(first) && first != rootName)
      stale[first].push_back(field);
  }
  // One problem for each old root, with the fields listed in it, rather than one for each path.
  for (const auto& [old, fields] : stale)
    out.push_back(
        {Shown(file), rootName,
         fmt::format("{} inner path{} still start{} with '{}/' ({}): rename them to "
                     "start with '{}/', the file's root",
                     fields.size(), fields.size() == 1 ? "" : "s", fields.size() == 1 ? "s" : "",
                     old, fmt::join(fields, ", "), rootName)});
  // An entry without a name has nothing to compare the root with.
  if (!entry.name.empty() && rootName != entry.name)
    out.push_back({Shown(file), rootName,
                   fmt::format("the root is named '{}' but the play scene plays it as '{}': "
                               "rename the root to '{}' and every inner path '{}/…' to '{}/…'",
                               rootName, entry.name, entry.name, rootName, entry.name)});
  return out;
}

std::vector<Problem> CheckLevel(fw::Engine& engine, fw::GameObject& root, const LevelEntry& entry,
                                const GameData& table) {
  Checker c(root, entry, engine.assetsDir());
  // Runner comes first because Walls and Bombs measure against band_, and Walls comes before Bombs
  // and Finish because they read zones_. In another order the checks would use the default band or
  // an empty list of lines.
  c.Runner();
  c.Ground();
  c.Walls();
  c.Bombs();
  c.Finish();
  c.Table(table);
  return c.problems;
}

// Returns the reason why a template is no level, or an empty string when there is nothing to say
// against it.
std::string NotALevel(const fs::path& assetsDir, const std::string& templatePath) {
  // A file that cannot be read or parsed is left to the loader, which names what is wrong in it.
  const Json doc = ReadJson(ResourceFile(assetsDir, templatePath));
  // ReadJson answers null when reading or parsing fails.
  if (doc.is_null()) return "";
  if (!doc.is_object() || !doc.contains("object"))
    return "it holds no object (a level file is {\"object\": {\"name\": \"LevelN\", ...}})";
  const std::string name = SpecName(assetsDir, doc["object"]);
  if (!IsLevelName(name))
    return fmt::format(
        "its root object is named '{}', and a level's root is \"Level\" and its "
        "number",
        name);
  return "";
}

}  // namespace fuseway::level_check
