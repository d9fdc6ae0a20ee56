// Contact events in headless runs: which pairs report, the exact step of each enter and exit, the
// order, silent removal, and no tunnelling of fast small bodies through thin panes.
#include <cmath>
#include <functional>

#include "physics_fixture.h"

namespace fw::test {
namespace {

// Each test composes its scene as JSON text, loads it with Scene, advances the world, and then
// reads ContactJournal, the global list to which ContactLog components append one line per
// callback. The fixture's constructor empties that list, so a test sees only its own events.
// Table-driven tests compare whole lists, so step, receiver, event, partner and order must all
// match, and one extra line fails. The tunnelling tests count enters and exits instead, as the
// crossing step varies with speed and angle. Objects are listed in a deliberate order, because the
// older one is expected to hear first.
std::string V(Vector3 v) {
  return "[" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + "]";
}

// Assembles one object's JSON without escaping anything. `components` holds comma-separated
// component objects without the brackets. `extra` lands directly after the position, so text
// passed there must start with its own comma.
std::string Obj(const std::string& name, Vector3 position, const std::string& components,
                const std::string& extra = "") {
  return R"({"name": ")" + name + R"(", "position": )" + V(position) + extra +
         R"(, "components": [)" + components + "]}";
}

// An object is heard only if it carries this component. Leaving it off one side of a pair halves
// the expected lines, which some scenes below use to keep the list short.
const std::string kLog = R"({"type": "ContactLog"})";
const std::string kKinematic = R"({"type": "Rigidbody", "isKinematic": true})";

// `objects` is the comma-separated content of the scene's object array. `expected` is the entire
// journal after `steps` steps, in firing order, so an empty list normally demands silence.
struct ContactCase {
  const char* name;
  std::string objects;
  int steps;
  std::vector<std::string> expected;
};

// The parameter is an index into ContactCases(), not the case itself.
class Contacts : public PhysicsTest, public ::testing::WithParamInterface<int> {};

std::vector<ContactCase> ContactCases() {
  const std::string zone =
      Obj("Zone", {0, 0, 0}, R"({"type": "BoxCollider", "isTrigger": true}, )" + kLog);
  // Shared by three ways of moving the same box. It starts at z = -3.05 and advances 5 * 0.02 =
  // 0.1 m per step, and two unit boxes overlap while |z| < 1. Step 20 leaves it at -1.05 and step
  // 21 at -0.95, hence the enter; step 40 gives 0.95 and step 41 gives 1.05, hence the exit. The
  // odd 0.05 keeps every position clear of the exact limit, where rounding would decide.
  const std::vector<std::string> through = {
      "21 Zone.TriggerEnter Mover", "21 Mover.TriggerEnter Zone",  //
      "41 Zone.TriggerExit Mover", "41 Mover.TriggerExit Zone"};
  // The box is taken out at step 10 and put back at step 20. No exit appears between the two
  // enters, and the second enter comes in the very step of the return, because StepAction acts
  // before the world advances.
  const std::vector<std::string> inside = {"1 Zone.TriggerEnter Box", "1 Box.TriggerEnter Zone",
                                           "20 Zone.TriggerEnter Box", "20 Box.TriggerEnter Zone"};
  const std::string box =
      Obj("Box", {0, 0, 0}, R"({"type": "BoxCollider"}, )" + kKinematic + ", " + kLog);
  // Adds an object whose StepAction works on "Box" by name. It has no collider of its own, so it
  // cannot add contacts.
  auto control = [](const std::string& fields) {
    return Obj("Control", {0, 0, 0}, R"({"type": "StepAction", "target": "Box", )" + fields + "}");
  };
  // A crate at rest in a zone, soon asleep; `extra` adds objects.
  auto asleepInZone = [&](const std::string& extra) {
    // The ground's top is at y = 0 and the crate's underside starts at 0.5 + 0.25 - 0.5 = 0.25, so
    // it drops a quarter metre and settles. The zone spans y from -1 to 2 and holds it throughout.
    // Only the zone logs, so each event gives one line.
    return Obj("Ground", {0, -0.5f, 0}, R"({"type": "BoxCollider", "size": [10, 1, 10]})") + ", " +
           Obj("Zone", {0, 0.5f, 0},
               R"({"type": "BoxCollider", "size": [3, 3, 3], "isTrigger": true}, )" + kLog) +
           ", " +
           Obj("Body", {0, 0.5f, 0},
               R"({"type": "BoxCollider", "center": [0, 0.25, 0]}, {"type": "Rigidbody"})") +
           extra;
  };
  // Like `control`, but it switches the zone. Disabling at step 1 acts before that step's contacts
  // are found, so the enter otherwise due in step 1 is absent and the first one comes at step 250.
  auto trigger = [](const std::string& fields) {
    return Obj("Switch", {0, 0, 0}, R"({"type": "StepAction", "target": "Zone", )" + fields + "}");
  };
  return {
      {"KinematicBodyThroughStaticTrigger",
       zone + ", " +
           Obj("Mover", {0, 0, -3.05f},
               R"({"type": "BoxCollider"}, )" + kKinematic +
                   R"(, {"type": "Mover", "velocity": [0, 0, 5]}, )" + kLog),
       60, through},
      {"KinematicBodyMovedByMovePosition",
       zone + ", " +
           Obj("Mover", {0, 0, -3.05f},
               R"({"type": "BoxCollider"}, )" + kKinematic +
                   R"(, {"type": "Mover", "velocity": [0, 0, 5], "useBody": true}, )" + kLog),
       60, through},
      {"DynamicBodyThroughTrigger",
       zone + ", " +
           Obj("Mover", {0, 0, -3.05f},
               R"({"type": "BoxCollider"}, {"type": "Rigidbody", "useGravity": false, "velocity": [0, 0, 5]}, )" +
                   kLog),
       60, through},
      {"TriggerOnKinematicBodyAgainstStaticSolid",
       Obj("Pane", {0, 0, 0}, R"({"type": "BoxCollider", "size": [4, 4, 0.1]}, )" + kLog) + ", " +
           Obj("Bomb", {0, 0, -2.6f},
               R"({"type": "SphereCollider", "radius": 0.5, "isTrigger": true}, )" + kKinematic +
                   R"(, {"type": "Mover", "velocity": [0, 0, 5]}, )" + kLog),
       50,
       {"21 Pane.TriggerEnter Bomb", "21 Bomb.TriggerEnter Pane", "32 Pane.TriggerExit Bomb",
        "32 Bomb.TriggerExit Pane"}},
      {"StaticCollidersNeverReport",
       zone + ", " + Obj("Wall", {0, 0, 0}, R"({"type": "BoxCollider"}, )" + kLog) + ", " +
           Obj("Sweeper", {0, 0, -3},
               R"({"type": "BoxCollider", "isTrigger": true}, {"type": "Mover", "velocity": [0, 0, 5]}, )" +
                   kLog),
       60,
       {}},
      {"DynamicBodyOntoStaticSolidEntersOnceWhileResting",
       Obj("Ground", {0, -0.5f, 0}, R"({"type": "BoxCollider", "size": [10, 1, 10]}, )" + kLog) +
           ", " +
           Obj("Ball", {0, 2, 0},
               R"({"type": "SphereCollider", "radius": 0.5}, {"type": "Rigidbody"}, )" + kLog),
       200,
       {}},  // steps filled in by the test from the fall
      // Off its centre, the body's shape is a compound, and Bullet's tests of a compound's
      // children find nothing between two sleeping objects (a trigger never moves by itself).
      {"BodyFallingAsleepInsideTriggerStaysInside",
       asleepInZone(""),
       300,
       {"1 Zone.TriggerEnter Body"}},
      {"TriggerEnabledAroundASleepingBodyEnters",
       asleepInZone(", " + trigger(R"("disableAt": 1, "enableAt": 250)")),
       260,
       {"250 Zone.TriggerEnter Body"}},
      {"ColliderDisabledInsideTriggerLeavesSilentlyAndReEnters",
       zone + ", " + box + ", " + control(R"("disableAt": 10, "enableAt": 20)"), 30, inside},
      {"ObjectDeactivatedInsideTriggerLeavesSilentlyAndReEnters",
       zone + ", " + box + ", " + control(R"("deactivateAt": 10, "activateAt": 20)"), 30, inside},
      {"ObjectDestroyedInsideTriggerLeavesSilently",
       zone + ", " + box + ", " + control(R"("destroyAt": 10)"),
       30,
       {"1 Zone.TriggerEnter Box", "1 Box.TriggerEnter Zone"}},
  };
}

// The step in which a ball dropped from rest first touches: Bullet finds contacts at the start of a
// step (the pose the previous step left), and a contact counts from 5 mm.
int FirstTouchStep(float height, float radius) {
  // Velocity is updated before position, and the order matters for the exact step. After n updates
  // the height is 2 - 0.001962 * n * (n + 1) for a drop from 2 m. With radius 0.5 the gap is about
  // 0.017 m after 27 updates and negative after 28.
  float y = height, v = 0;
  for (int step = 1;; ++step) {
    // The test precedes the update because step 1 sees the starting pose. Touching after 28
    // updates therefore returns 29.
    if (y - radius <= 0.005f) return step;
    v -= 9.81f * 0.02f;
    y += v * 0.02f;
  }
}

TEST_P(Contacts, ReportExactEventsInExactSteps) {
  // Must be a copy: ContactCases() returns a temporary vector, and a reference into it would
  // dangle after this statement.
  const ContactCase c = ContactCases()[static_cast<size_t>(GetParam())];
  SCOPED_TRACE(c.name);
  Scene(c.objects);
  Steps(c.steps);
  std::vector<std::string> expected = c.expected;
  // Tied to the table by name. If the case is renamed only there, its empty list stays in force
  // and the test fails on the ball's landing.
  if (std::string(c.name) == "DynamicBodyOntoStaticSolidEntersOnceWhileResting") {
    const std::string step = std::to_string(FirstTouchStep(2, 0.5f));
    expected = {step + " Ground.CollisionEnter Ball", step + " Ball.CollisionEnter Ground"};
    // The centre rests one radius above the ground. Together with the single pair of enters this
    // shows that 200 steps of resting contact yield neither repeats nor exits.
    EXPECT_NEAR(w.Find("Ball")->transform().position().y, 0.5f, 0.02f)
        << "the ball rests on the ground";
  }
  EXPECT_EQ(ContactJournal(), expected);
  // Only the scenes built by asleepInZone have a "Body". Without this check they could pass with a
  // body that never slept, which is the condition they exist to cover.
  if (w.Find("Body")) {
    EXPECT_TRUE(Get<Rigidbody>("Body").IsSleeping()) << "at rest long enough";
  }
}

INSTANTIATE_TEST_SUITE_P(Table, Contacts,
                         ::testing::Range(0, static_cast<int>(ContactCases().size())),
                         [](const auto& info) {
                           // The names become part of the test names, so they must be unique and
                           // free of spaces and punctuation.
                           return std::string(ContactCases()[info.param].name);
                         });

// The zone has no log, so the two lines are the child's and its body's. The collider's own object
// hears first, then the object holding the Rigidbody, and both name the zone as the partner.
TEST_F(PhysicsTest, TriggerOnAChildReportsToTheBodysObjectToo) {
  Scene(Obj("Zone", {0, 0, 0}, R"({"type": "BoxCollider", "isTrigger": true})") + ", " +
        R"({"name": "Body", "position": [0, 0, 0], "components": [)" + kKinematic + ", " + kLog +
        R"(], "children": [)" +
        Obj("Sensor", {0, 0, 0}, R"({"type": "SphereCollider", "isTrigger": true}, )" + kLog) +
        "]}");
  Steps(2);
  EXPECT_EQ(ContactJournal(),
            (std::vector<std::string>{"1 Sensor.TriggerEnter Zone", "1 Body.TriggerEnter Zone"}));
  EXPECT_EQ(Get<SphereCollider>("Sensor").attachedRigidbody(), &Get<Rigidbody>("Body"));
}

// The right box is shifted by 0.5 in z, so the two halves are not mirror images, yet the body must
// still land level. Each child's collision is heard by the child and again by the body, which thus
// gets two enters from one ground.
TEST_F(PhysicsTest, ChildSolidsMakeOneBodyAndEachReportsItsOwnCollision) {
  // A dumbbell: two boxes below one body, falling flat onto the ground.
  Scene(Obj("Ground", {0, -0.5f, 0}, R"({"type": "BoxCollider", "size": [10, 1, 10]})") + ", " +
        R"({"name": "Body", "position": [0, 2, 0], "components": [{"type": "Rigidbody"}, )" + kLog +
        R"(], "children": [)" + Obj("Left", {-1, 0, 0}, R"({"type": "BoxCollider"}, )" + kLog) +
        ", " +
        Obj("Right", {1, 0, 0}, R"({"type": "BoxCollider", "center": [0, 0, 0.5]}, )" + kLog) +
        "]}");
  Steps(150);
  const Transform& body = w.Find("Body")->transform();
  EXPECT_NEAR(body.position().y, 0.5f, 0.02f) << "rests on its boxes";
  EXPECT_NEAR(Quaternion::Angle(body.rotation(), Quaternion::identity()), 0.0f, 1.0f);
  EXPECT_NEAR(w.Find("Right")->transform().position().x, 1.0f, 0.01f) << "children ride along";
  std::vector<std::string> heard;
  // Drops the leading step number, so "29 Left.CollisionEnter Ground" becomes "Left.CollisionEnter
  // Ground". Here the order and number of events count, not the landing step.
  for (const auto& line : ContactJournal()) heard.push_back(line.substr(line.find(' ') + 1));
  EXPECT_EQ(heard, (std::vector<std::string>{
                       "Left.CollisionEnter Ground", "Body.CollisionEnter Ground",
                       "Right.CollisionEnter Ground", "Body.CollisionEnter Ground"}));
}

// A pair that stands still is not tested again; whatever game code changes between steps (a field
// of either collider, the pose of an ancestor) must still reach the test.
struct ChangeCase {
  // Used as the test name suffix, so it has to be unique within the table.
  const char* name;
  std::function<void(TestWorld&)> change;
  std::vector<std::string> expected;  // in step 6, the step after the change
};

class ChangesBetweenSteps : public PhysicsTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(ChangesBetweenSteps, ReachTheTouchTestOfAPairThatStoodStill) {
  const ChangeCase& c = GetParam();
  // The box overlaps the zone by 0.2 m; the sensor ball sits 4.5 cm off the box's corner, inside
  // its bounds; the kinematic ball overlaps the zone's far corner by 10 cm.
  Scene(R"({"name": "Holder", "components": [], "children": [)" +
        Obj("Zone", {0, 0, 0}, R"({"type": "BoxCollider", "isTrigger": true}, )" + kLog) + "]}, " +
        Obj("Box", {0, 0, 0.8f}, R"({"type": "BoxCollider"}, )" + kKinematic + ", " + kLog) + ", " +
        Obj("Sensor", {0.85f, 0.85f, 0.8f},
            R"({"type": "SphereCollider", "radius": 0.45, "isTrigger": true}, )" + kLog) +
        ", " +
        Obj("Ball", {-0.85f, -0.85f, 0},
            R"({"type": "SphereCollider", "radius": 0.6}, )" + kKinematic + ", " + kLog));
  // Lets the initial overlaps report and the pairs go quiet. Clearing the journal afterwards
  // removes those first enters, so whatever is left was caused by the change.
  Steps(5);
  ContactJournal().clear();
  c.change(w);
  // Runs steps 6 to 8. All expected lines carry step 6, so the two further steps prove that the
  // change is reported once and does not flicker.
  Steps(3);
  EXPECT_EQ(ContactJournal(), c.expected);
}

// The zone is older than the box, the box older than the sensor and the ball: the older hears
// first.
const std::vector<std::string> kZoneLeavesBox = {"6 Zone.TriggerExit Box",
                                                 "6 Box.TriggerExit Zone"};

// A shorthand for the change functions, which receive just the world and cannot reach the
// fixture's Get. It does not check for null, so the object and component must exist in the scene
// above.
template <class T>
T& On(TestWorld& w, const char* name) {
  return *w.Find(name)->GetComponent<T>();
}

INSTANTIATE_TEST_SUITE_P(
    Table, ChangesBetweenSteps,
    ::testing::Values(
        ChangeCase{"ZoneShrunk",
                   [](TestWorld& w) {
                     // The zone now ends at 0.1 m from its centre, while the box begins at z = 0.3
                     // and the ball stays over 1 m from its nearest edge, so both leave.
                     On<BoxCollider>(w, "Zone").size = {0.2f, 0.2f, 0.2f};
                   },
                   {"6 Zone.TriggerExit Box", "6 Box.TriggerExit Zone", "6 Zone.TriggerExit Ball",
                    "6 Ball.TriggerExit Zone"}},
        ChangeCase{"ZoneCentreMoved",
                   [](TestWorld& w) {
                     // Moves only the shape, to z from -2.5 to -1.5; the object's transform is
                     // untouched.
                     On<BoxCollider>(w, "Zone").center = {0, 0, -2};
                   },
                   {"6 Zone.TriggerExit Box", "6 Box.TriggerExit Zone", "6 Zone.TriggerExit Ball",
                    "6 Ball.TriggerExit Zone"}},
        ChangeCase{"ZoneMadeSolid",
                   [](TestWorld& w) { On<BoxCollider>(w, "Zone").isTrigger = false; },
                   {"6 Zone.TriggerExit Box", "6 Box.TriggerExit Zone", "6 Zone.TriggerExit Ball",
                    "6 Ball.TriggerExit Zone"}},
        ChangeCase{"ZoneMovedWithItsParent",
                   [](TestWorld& w) {
                     // The zone's own local pose does not change, so the move must be noticed
                     // through its ancestor.
                     w.Find("Holder")->transform().SetPosition({0, 0, -5});
                   },
                   {"6 Zone.TriggerExit Box", "6 Box.TriggerExit Zone", "6 Zone.TriggerExit Ball",
                    "6 Ball.TriggerExit Zone"}},
        ChangeCase{"ZoneScaledWithItsParent",
                   [](TestWorld& w) {
                     // Gives the same 0.2 m zone as ZoneShrunk, but by an ancestor's scale instead
                     // of the collider's field.
                     w.Find("Holder")->transform().SetLocalScale({0.2f, 0.2f, 0.2f});
                   },
                   {"6 Zone.TriggerExit Box", "6 Box.TriggerExit Zone", "6 Zone.TriggerExit Ball",
                    "6 Ball.TriggerExit Zone"}},
        ChangeCase{"BoxShrunk",
                   [](TestWorld& w) {
                     // The box's near face moves from z = 0.3 to 0.7, beyond the zone's face at
                     // 0.5. Its pairs with the sensor and the ball do not change.
                     On<BoxCollider>(w, "Box").size = {0.2f, 0.2f, 0.2f};
                   },
                   kZoneLeavesBox},
        // Still within the zone's bounds, so only a new test of the rebuilt body sees it go.
        ChangeCase{"BallShrunkOffTheCorner",
                   [](TestWorld& w) { On<SphereCollider>(w, "Ball").radius = 0.45f; },
                   {"6 Zone.TriggerExit Ball", "6 Ball.TriggerExit Zone"}},
        ChangeCase{"SensorGrownOntoTheBox",
                   [](TestWorld& w) { On<SphereCollider>(w, "Sensor").radius = 0.6f; },
                   {"6 Box.TriggerEnter Sensor", "6 Sensor.TriggerEnter Box"}}),
    [](const auto& info) { return std::string(info.param.name); });

/// Disables whatever enters its trigger.
class Picker final : public Component {
  FW_COMPONENT(Picker)
 public:
  static void Reflect(TypeBuilder<Picker>&) {}
  // Runs while the step's events are still being delivered, so the collider goes away in the
  // middle of the dispatch.
  void OnTriggerEnter(Collider& other) override { other.SetEnabled(false); }
};

TEST_F(PhysicsTest, ColliderDisabledByAnEnterCallbackGetsThatEnterButNoLaterOnes) {
  // Two zones overlap the box; the first zone's enter disables the box's collider, as a pickup
  // does.
  w.types().Add<Picker>();
  // Picker stands before the log on A, so the collider is already disabled when A's log and the
  // box are called. Both must still hear the enter that was under way.
  Scene(Obj("A", {0, 0, 0},
            R"({"type": "BoxCollider", "isTrigger": true}, {"type": "Picker"}, )" + kLog) +
        ", " + Obj("B", {0, 0, 0}, R"({"type": "BoxCollider", "isTrigger": true}, )" + kLog) +
        ", " + Obj("Box", {0, 0, 0}, R"({"type": "BoxCollider"}, )" + kKinematic + ", " + kLog));
  // The steps after the first show that no exit follows and that B's enter is not delivered late.
  Steps(5);
  // A's enter reaches both sides; B's enter, later in the step, is dropped with the collider.
  EXPECT_EQ(ContactJournal(),
            (std::vector<std::string>{"1 A.TriggerEnter Box", "1 Box.TriggerEnter A"}));
}

// ---- tunnelling

struct TunnelCase {
  // Speed is in metres per second and degrees are measured from the pane's normal. The phase is
  // extra starting distance in metres, which shifts where the jumps land relative to the pane.
  float speed, degrees, phase;
  bool triggerPane;  // else the moving ball is the trigger and the pane is solid
  bool dynamic;      // the ball flies by its velocity instead of by frame-sized jumps
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TunnelCase. It makes a failure print the values rather than raw bytes.
void PrintTo(const TunnelCase& c, std::ostream* os) {
  *os << c.speed << " m/s at " << c.degrees << " degrees, offset " << c.phase
      << (c.triggerPane ? " into a trigger pane" : " as a trigger into a solid pane")
      << (c.dynamic ? ", dynamic" : "");
}

class Tunnel : public PhysicsTest, public ::testing::WithParamInterface<TunnelCase> {};

TEST_P(Tunnel, FastSmallBallNeverCrossesAThinPaneUnseen) {
  const TunnelCase c = GetParam();
  const float a = c.degrees * Mathf::Deg2Rad;
  // A unit vector in the xz plane: 0 degrees meets the pane head-on, 60 degrees at a slant. The
  // path runs through the origin, the middle of the pane, so the ball cannot pass around its edge.
  const Vector3 dir{std::sin(a), 0, std::cos(a)};
  const Vector3 start = dir * -(10 + c.phase);
  const std::string pane =
      Obj("Pane", {0, 0, 0},
          std::string(R"({"type": "BoxCollider", "size": [40, 40, 0.1], "isTrigger": )") +
              (c.triggerPane ? "true" : "false") + "}, " + kLog);
  const std::string collider =
      std::string(R"({"type": "SphereCollider", "radius": 0.1, "isTrigger": )") +
      (c.triggerPane ? "false" : "true") + "}";
  const std::string motion =
      c.dynamic
          ? R"({"type": "Rigidbody", "useGravity": false, "velocity": )" + V(dir * c.speed) + "}"
          : kKinematic + R"(, {"type": "Mover", "perFrame": true, "velocity": )" +
                V(dir * c.speed) + "}";
  Scene(pane + ", " + Obj("Ball", start, collider + ", " + motion + ", " + kLog));
  // Enough frames for 20 m of travel plus ten spare. At 40 m/s that is 30 + 10 = 40 frames, taking
  // the ball from 10 m before the pane to about 16.7 m past it.
  const int frames = static_cast<int>(std::ceil(20.0f / c.speed * 60.0f)) + 10;
  // Frames of 1/60 s, unlike Steps, so frames and physics steps do not line up one to one.
  w.Run(frames, 60.0);
  // Without this, a ball that stopped short or never moved would be reported as a missed contact.
  ASSERT_GT(Vector3::Dot(w.Find("Ball")->transform().position(), dir), 5.0f)
      << "the ball went past";
  int enters = 0, exits = 0;
  for (const auto& line : ContactJournal()) {
    if (line.find("Ball.TriggerEnter Pane") != std::string::npos) ++enters;
    if (line.find("Ball.TriggerExit Pane") != std::string::npos) ++exits;
  }
  EXPECT_EQ(enters, 1);
  EXPECT_EQ(exits, 1);
  // Two lines from each side. The total also rules out collision events and duplicates on the
  // pane's side, which the counts above do not look at.
  EXPECT_EQ(ContactJournal().size(), 4u);
}

std::vector<TunnelCase> TunnelCases() {
  std::vector<TunnelCase> out;
  // Even the slowest ball can skip the pane. It moves 40 / 60 = 0.667 m per frame, while it
  // touches the pane over only 0.3 m of its path head-on and 0.6 m at 60 degrees.
  for (float speed : {40.0f, 90.0f, 150.0f})
    for (float degrees : {0.0f, 35.0f, 60.0f})
      for (float phase : {0.0f, 0.37f})
        for (int kind = 0; kind < 3; ++kind)
          out.push_back({speed, degrees, phase, kind != 0, kind == 2});
  return out;
}

INSTANTIATE_TEST_SUITE_P(SpeedsAndAngles, Tunnel, ::testing::ValuesIn(TunnelCases()),
                         [](const auto& info) {
                           const TunnelCase& c = info.param;
                           const char* kind = !c.triggerPane
                                                  ? "TriggerBall"
                                                  : (c.dynamic ? "DynamicBall" : "KinematicBall");
                           // Gives names such as "KinematicBall_40ms_35deg_offset". Speed and
                           // angle are cut to whole numbers and every non-zero phase reads
                           // "offset", so new values that differ only in those details would
                           // produce duplicate names.
                           return std::string(kind) + "_" +
                                  std::to_string(static_cast<int>(c.speed)) + "ms_" +
                                  std::to_string(static_cast<int>(c.degrees)) + "deg_" +
                                  (c.phase > 0 ? "offset" : "aligned");
                         });

}  // namespace
}  // namespace fw::test
