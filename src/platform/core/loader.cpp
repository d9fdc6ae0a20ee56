// Scenes and templates from JSON, and resources by path.
//
// A file is built in full, as objects outside the scene, before anything in the running scene
// changes: bad data refuses the load and leaves the current scene as it was. References are
// collected while fields are read and resolved once every object of the file exists, so a field
// may point at an object that comes later in the file.
//
//   scene:     {"objects": [object, ...]}
//   template:  {"object": object}
//   object:    {"name": "Wall", "tag": "Untagged", "layer": 0, "active": true,
//               "position": [x, y, z], "rotation": [x, y, z], "scale": [x, y, z],
//               "components": [{"type": "BoxWall", "enabled": true, "<field>": value, ...}],
//               "children": [object, ...]}
//   instance:  {"template": "Items/box", "name": ..., "position": ..., (any object key)
//               "fields": {"Type.field": value, "Child/Path:Type.field": value}}
//   lazy:      {"template": "Levels/Level01", "lazy": true, "name": "Level1", "active": false,
//               "tag", "layer", "position", "rotation", "scale"}: an object that stands for the
//               template's root; the template is read and copied into it the first time it is
//               active in the hierarchy. It starts inactive unless it says "active": true.
// Keys starting with "//" are comments. Positions, rotations (Euler degrees) and scales are local.
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/text.h"

namespace fw {

namespace {
// Declared ahead because SceneBuilder names files in its errors, while the definition sits with
// the other helpers below it.
std::string DisplayPath(const std::filesystem::path& p);
}  // namespace

// Builds the objects of one file. The caller runs BuildScene or BuildTemplate, then ResolveAll,
// and calls Discard if either throws DataError. Each file gets its own builder, since the roots,
// pending references and error position all belong to that file.
class SceneBuilder final : public ReadContext {
 public:
  SceneBuilder(Engine& engine, std::string file) : engine_(engine), file_(std::move(file)) {}

  // Returns the top-level objects in file order, still detached. References between them are not
  // set until ResolveAll has run.
  std::vector<GameObject*> BuildScene(const Json& doc) {
    if (!doc.is_object()) Fail("a scene is a JSON object with an \"objects\" list");
    for (const auto& [key, value] : doc.items())
      if (key != "objects" && !IsComment(key))
        Fail("unknown key '" + key + "' (a scene has \"objects\")");
    auto it = doc.find("objects");
    if (it == doc.end() || !it->is_array()) Fail("a scene needs an \"objects\" list");
    for (const Json& spec : *it) Build(spec, nullptr);
    return roots_;
  }

  // The template's root is built without a parent, so it lands in roots_ like a scene's top-level
  // object and Discard can reach it.
  GameObject& BuildTemplate(const Json& doc) {
    if (!doc.is_object()) Fail("a template is a JSON object with one \"object\"");
    for (const auto& [key, value] : doc.items())
      if (key != "object" && !IsComment(key))
        Fail("unknown key '" + key + "' (a template has \"object\")");
    auto it = doc.find("object");
    if (it == doc.end() || !it->is_object()) Fail("a template needs an \"object\"");
    return Build(*it, nullptr);
  }

  // Runs the assignments that ResolveLater put aside. A path is looked up among this file's roots
  // only, and the first one that cannot be satisfied throws, leaving the rest unassigned; the
  // caller then discards the whole build.
  void ResolveAll() {
    for (auto& p : pending_) {
      // Puts back the position where the reference was read, so that Fail names the object holding
      // the reference and not the last object built.
      objectPath_ = p.objectPath;
      field_ = p.field;
      GameObject* g = FindPath(p.path);
      if (!g) {
        if (const GameObject* lazy = LazyOnTheWay(p.path))
          Fail("reference '" + p.path + "' points inside '" + lazy->path() +
               "', a lazy instance whose contents are built only when it is first activated; refer "
               "to the instance itself, or make it an ordinary instance");
        Fail("reference '" + p.path + "' names no object in this file");
      }
      if (!g->awaitingContents()) {
        p.assign(*g);
        continue;
      }
      try {
        p.assign(*g);
      } catch (const DataError&) {
        Fail("reference '" + p.path + "' asks for a component of '" + g->path() +
             "', a lazy instance that has none until it is first activated; refer to the object "
             "itself, or make it an ordinary instance");
      }
    }
    pending_.clear();
  }

  /// Deletes everything built so far (after a failure).
  void Discard() {
    // Starting from the roots is enough: a child is linked to its parent as it is made, so
    // DeleteTree finds half-built trees too.
    for (GameObject* r : roots_) DeleteTree(*r);
    roots_.clear();
  }

  [[noreturn]] void Fail(std::string_view message) override {
    std::string where = file_;
    if (!objectPath_.empty()) where += ": object '" + objectPath_ + "'";
    if (!field_.empty()) where += ", field '" + field_ + "'";
    throw DataError(where + ": " + std::string(message));
  }

  // Copies objectPath_ and field_ along with the path, because both will have moved on by the time
  // the reference is resolved.
  void ResolveLater(std::string path, std::function<void(GameObject&)> assign) override {
    pending_.push_back({std::move(path), objectPath_, field_, std::move(assign)});
  }

  // Turns a failed load into this builder's DataError. With nested templates the message therefore
  // gains one position per file, outermost first.
  GameObject& LoadTemplate(std::string_view path) override {
    Result<GameObject&> root = engine_.resources_.LoadTemplateChecked(path);
    if (!root.ok()) Fail(root.message());
    return *root;
  }

 private:
  static bool IsComment(const std::string& key) { return key.rfind("//", 0) == 0; }

  // Children go first, and their list is copied so that the walk does not depend on a list that
  // changes while objects are erased.
  void DeleteTree(GameObject& g) {
    const std::vector<Transform*> children = g.transform().children();
    for (Transform* c : children) DeleteTree(c->gameObject());
    engine_.objects_.erase(&g);
  }

  GameObject& Build(const Json& spec, Transform* parent) {
    if (!spec.is_object()) Fail("an object is a JSON object, got " + detail::JsonKind(spec));
    // Building recurses per level of children: a bound keeps any file from exhausting the stack.
    if (++depth_ > kMaxObjectDepth)
      Fail("objects nested deeper than " + std::to_string(kMaxObjectDepth) + " levels");
    // A top-level object counts as depth 1, so 256 levels are accepted and the 257th is refused. A
    // throw leaves depth_ raised, which does no harm because a builder is not used again after a
    // failure.
    auto name = spec.find("name");
    const bool instance = spec.contains("template");
    const bool lazy = instance && IsLazy(spec);
    if ((!instance || lazy) && (name == spec.end() || !name->is_string()))
      Fail(lazy ? "a lazy instance needs a \"name\" string: its template is read only when built"
                : "every object needs a \"name\" string");
    GameObject& g = lazy       ? Placeholder(spec, name->get<std::string>(), parent)
                    : instance ? Instantiate(spec, parent)
                               : engine_.NewDetached(name->get<std::string>(), parent);
    if (!parent) roots_.push_back(&g);  // listed at once, so a failure below still discards it
    // For an ordinary instance the name is optional: without one the copy keeps the name it got
    // from the template.
    if (name != spec.end()) {
      if (!name->is_string()) Fail("\"name\" must be a string");
      g.name = name->get<std::string>();
    }
    // Saved and put back because Build runs again for each child; without this, an error in a
    // later key of the parent would name the last child.
    const std::string outerPath = objectPath_;
    objectPath_ = g.path();
    ReadObjectKeys(g, spec, instance, lazy);
    objectPath_ = outerPath;
    --depth_;
    // Records which keys were written. The values alone cannot tell this: a position written as
    // [0, 0, 0] looks the same as one that was left out.
    if (lazy) {
      detail::LazyContents& l = *g.lazy_;
      l.hasTag = spec.contains("tag");
      l.hasLayer = spec.contains("layer");
      l.hasPosition = spec.contains("position");
      l.hasRotation = spec.contains("rotation");
      l.hasScale = spec.contains("scale");
    }
    return g;
  }

  // Called before the object exists, so field_ is set by hand to let the error name the key. A
  // missing key means an ordinary instance.
  bool IsLazy(const Json& spec) {
    auto it = spec.find("lazy");
    if (it == spec.end()) return false;
    if (!it->is_boolean()) {
      field_ = "lazy";
      Fail("expected true or false, got " + detail::JsonKind(*it));
    }
    return it->get<bool>();
  }

  // The stand-in for a lazy instance. Its template file is looked for now, so a missing or
  // misplaced one refuses the scene; what is in it is read when the instance is built.
  GameObject& Placeholder(const Json& spec, const std::string& name, Transform* parent) {
    // No object exists yet to ask for its path, so the path is put together from the parent and
    // the name: "Level1" under "World" gives "World/Level1".
    const std::string outerPath = objectPath_;
    objectPath_ = parent ? parent->gameObject().path() + "/" + name : name;
    field_ = "template";
    const Json& t = spec["template"];
    if (!t.is_string()) Fail("\"template\" must be a resource path string");
    const std::string path = t.get<std::string>();
    const Result<std::filesystem::path> located = engine_.resources_.Locate(path, ".json");
    if (!located.ok()) Fail(located.message());
    const std::filesystem::path& file = *located;
    if (!std::filesystem::is_regular_file(file))
      Fail("template '" + path + "': no file " + DisplayPath(file));
    const auto& loading = engine_.resources_.loading_;
    if (std::find(loading.begin(), loading.end(), path) != loading.end())
      Fail("template '" + path + "' contains itself");
    field_.clear();
    objectPath_ = outerPath;
    GameObject& g = engine_.NewDetached(name, parent);
    // Set before ReadObjectKeys runs, so an "active" key in the file still has the last word.
    g.activeSelf_ = false;
    g.lazy_ = std::make_unique<detail::LazyContents>();
    g.lazy_->templatePath = path;
    g.lazy_->file = file_;
    return g;
  }

  // The loaded original stays untouched in the template cache; each instance is a separate copy
  // that the keys and overrides can change.
  GameObject& Instantiate(const Json& spec, Transform* parent) {
    const Json& t = spec["template"];
    if (!t.is_string()) Fail("\"template\" must be a resource path string");
    GameObject& original = LoadTemplate(t.get<std::string>());
    GameObject& copy = engine_.CopyDetached(original, nullptr);
    // The copy is made without a parent and then linked in both directions. Path building needs
    // parent_, while Find and DeleteTree need children_. Without a parent, Build lists the copy in
    // roots_ instead.
    if (parent) {
      copy.transform_.parent_ = parent;
      parent->children_.push_back(&copy.transform_);
    }
    return copy;
  }

  // Applies every key but the comments and those Build has already handled. An unknown key is an
  // error, so a misspelt one refuses the file instead of being ignored. field_ is set for each key
  // and cleared after it, to keep error positions exact.
  void ReadObjectKeys(GameObject& g, const Json& spec, bool instance, bool lazy) {
    for (const auto& [key, value] : spec.items()) {
      if (IsComment(key) || key == "name" || key == "template" || (instance && key == "lazy"))
        continue;
      field_ = key;
      if (lazy && (key == "components" || key == "children" || key == "fields"))
        Fail(
            "a lazy instance is built from its template alone: put components, children and "
            "overrides in the template");
      if (key == "tag") {
        if (!value.is_string()) Fail("expected a string, got " + detail::JsonKind(value));
        g.tag = value.get<std::string>();
      } else if (key == "layer") {
        // Compared whole: 4294967299 read into an int first would wrap to layer 3.
        const bool inRange = value.is_number_unsigned()
                                 ? value.get<uint64_t>() <= 31
                                 : value.is_number_integer() && value.get<int64_t>() >= 0 &&
                                       value.get<int64_t>() <= 31;
        // Refuses -1 and 32, and also 3.0, which JSON reads as a floating-point number and not as
        // an integer. After this check the narrowing to int cannot lose anything.
        if (!inRange) Fail("expected a layer number 0-31, got " + value.dump());
        g.layer = static_cast<int>(value.get<int64_t>());
      } else if (key == "active") {
        if (!value.is_boolean()) Fail("expected true or false, got " + detail::JsonKind(value));
        g.activeSelf_ = value.get<bool>();
      } else if (key == "position") {
        // Writes the local value directly, here and for rotation and scale; the codec reports a
        // malformed value through this builder's Fail.
        FieldCodec<Vector3>::Read(g.transform_.localPosition_, value, *this);
      } else if (key == "rotation") {
        FieldCodec<Quaternion>::Read(g.transform_.localRotation_, value, *this);
      } else if (key == "scale") {
        FieldCodec<Vector3>::Read(g.transform_.localScale_, value, *this);
      } else if (key == "survivesLoads") {
        if (!value.is_boolean()) Fail("expected true or false, got " + detail::JsonKind(value));
        // Works for instances too, since the parent has been linked by the time keys are read.
        if (g.transform_.parent()) Fail("only a top-level object can survive scene loads");
        g.survivesLoads_ = value.get<bool>();
      } else if (key == "components") {
        if (!value.is_array()) Fail("expected a list of components");
        // Cleared because components and children set positions of their own; otherwise an error
        // in a child would also claim the field "children".
        field_.clear();
        for (const Json& c : value) ReadComponent(g, c);
      } else if (key == "children") {
        if (!value.is_array()) Fail("expected a list of objects");
        field_.clear();
        for (const Json& c : value) Build(c, &g.transform_);
      } else if (key == "fields" && instance) {
        // The overrides apply to the copy that Instantiate made. Ordinary objects have no such
        // key, as their components are written out in full.
        if (!value.is_object()) Fail("expected {\"Type.field\": value, ...}");
        for (const auto& [k, v] : value.items()) Override(g, k, v);
      } else {
        Fail(
            "unknown key (an object has name, tag, layer, active, position, rotation, scale, "
            "components, children" +
            std::string(instance ? ", fields, lazy" : "") + ")");
      }
      field_.clear();
    }
  }

  // Creates the component, attaches it, then reads its fields. Being attached first, it belongs to
  // the object even when a field fails, and goes away with it on Discard.
  void ReadComponent(GameObject& g, const Json& spec) {
    if (!spec.is_object()) Fail("a component is a JSON object with a \"type\"");
    auto t = spec.find("type");
    if (t == spec.end() || !t->is_string()) Fail("every component needs a \"type\" string");
    const std::string typeName = t->get<std::string>();
    const TypeInfo* type = engine_.types_.Find(typeName);
    if (!type)
      Fail("unknown component type '" + typeName +
           "' (a type is known once registered at start-up: an engine module's by its "
           "InstallX(engine), any other with TypeRegistry::Add<T>())");
    // A registered type without a create function can be looked up by name but not built from a
    // file.
    if (!type->create) Fail("component type '" + typeName + "' is abstract");
    auto component = type->create();
    Component& c = g.Attach(std::move(component));
    for (const auto& [key, value] : spec.items()) {
      if (key == "type" || IsComment(key)) continue;
      // Gives errors the form "BoxWall.enabled", which tells apart equal field names on several
      // components of one object.
      field_ = typeName + "." + key;
      if (key == "enabled") {
        if (!value.is_boolean()) Fail("expected true or false, got " + detail::JsonKind(value));
        c.enabled_ = value.get<bool>();
        continue;
      }
      const FieldInfo* f = type->FindField(key);
      if (!f) Fail(typeName + " has no field '" + key + "'");
      // The field reader works on the concrete object that self gets from the Component reference.
      // A reference field may call ResolveLater here instead of being set at once.
      f->read(type->self(c), value, *this);
    }
    field_.clear();
  }

  // Splits the key at its last dot, then at the last colon before it, so child names may contain
  // both. "Arm/Hand.L:Spin.speed" gives the field "speed", the child path "Arm/Hand.L" and the
  // type "Spin". Without a colon the component is sought on the instance's root.
  void Override(GameObject& root, const std::string& key, const Json& value) {
    field_ = key;
    const size_t dot = key.rfind('.');
    if (dot == std::string::npos)
      Fail("an override key is \"Type.field\" or \"Child/Path:Type.field\"");
    std::string target = key.substr(0, dot);
    const std::string fieldName = key.substr(dot + 1);
    GameObject* g = &root;
    if (const size_t colon = target.rfind(':'); colon != std::string::npos) {
      Transform* t = root.transform_.Find(target.substr(0, colon));
      if (!t) Fail("the template has no child '" + target.substr(0, colon) + "'");
      g = &t->gameObject();
      target = target.substr(colon + 1);
    }
    Component* c = detail::FindComponentByTypeName(*g, target);
    if (!c) Fail("'" + g->name + "' has no " + target + " component");
    if (fieldName == "enabled") {
      if (!value.is_boolean()) Fail("expected true or false, got " + detail::JsonKind(value));
      c->enabled_ = value.get<bool>();
      return;
    }
    // Asks the component found for its type, so the field table and the self conversion match the
    // actual object.
    const FieldInfo* f = c->type().FindField(fieldName);
    if (!f) Fail(target + " has no field '" + fieldName + "'");
    f->read(c->type().self(*c), value, *this);
  }

  // The unbuilt lazy instance a path runs into, if it does.
  const GameObject* LazyOnTheWay(std::string_view path) const {
    // Explains a failed lookup. For "World/Level1/Door" it tests World, then Level1, and returns
    // the first that still awaits its contents. The last segment is not tested: had it existed,
    // FindPath would have found it. A path without a slash has nothing on the way.
    const size_t slash = path.find('/');
    if (slash == std::string_view::npos) return nullptr;
    for (const GameObject* r : roots_) {
      if (r->name != path.substr(0, slash)) continue;
      const Transform* t = &r->transform_;
      std::string_view rest = path.substr(slash + 1);
      while (t) {
        if (t->gameObject().awaitingContents()) return &t->gameObject();
        const size_t next = rest.find('/');
        t = t->Find(rest.substr(0, next));
        if (next == std::string_view::npos) break;
        rest = rest.substr(next + 1);
      }
    }
    return nullptr;
  }

  // Names need not be unique. With two roots called "Room", "Room/Door" goes to the first that has
  // a Door, while plain "Room" is simply the first in file order.
  GameObject* FindPath(std::string_view path) {
    const size_t slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    for (GameObject* r : roots_) {
      if (r->name != first) continue;
      if (slash == std::string_view::npos) return r;
      if (Transform* t = r->transform_.Find(path.substr(slash + 1))) return &t->gameObject();
    }
    return nullptr;
  }

  // One reference waiting for ResolveAll: the path it names, the place it was read from, and the
  // step that stores the target.
  struct Pending {
    std::string path, objectPath, field;
    std::function<void(GameObject&)> assign;
  };

  Engine& engine_;
  std::string file_;
  // Pointers only: the objects themselves are held by the engine, and DeleteTree removes them
  // there.
  std::vector<GameObject*> roots_;  // the file's top-level objects
  std::vector<Pending> pending_;
  // Path of the object being read, empty while the file's outer level is checked.
  std::string objectPath_;
  std::string field_;
  // Counts the Build calls now open, one per level of nesting.
  int depth_ = 0;
  static constexpr int kMaxObjectDepth = 256;
};

namespace {

// Shows the path relative to the working directory, or as given if that cannot be worked out. For
// messages only; files are opened by the original path.
std::string DisplayPath(const std::filesystem::path& p) {
  std::error_code ec;
  auto rel = std::filesystem::proximate(p, ec);
  return ec ? p.string() : rel.string();
}

// Both kinds of failure, unreadable and malformed, come back with the file's name in front. The
// depth limit is passed to the parser because nesting is a matter for it before Build ever counts
// levels.
Result<Json> ParseJson(const std::filesystem::path& file) {
  const Result<std::string> text = ReadRegularFile(file);
  if (!text.ok())
    return Status::Error(DisplayPath(file) + ": cannot be read (" + text.message() + ")");
  return ParseJsonText(*text, kSceneJsonDepth).Within(DisplayPath(file));
}

// The name becomes part of a file path, so dots and slashes are refused and "../x" cannot leave
// the scenes folder. The cast matters: isalnum is undefined for negative char values.
bool ValidSceneName(std::string_view name) {
  if (name.empty() || name.size() > 128) return false;
  for (char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return false;
  return true;
}

}  // namespace

// ---- resources

Result<std::filesystem::path> Resources::Locate(std::string_view path,
                                                std::string_view extension) const {
  // Checks the text of the path first, then where it really leads. A returned path need not exist,
  // so callers test for a regular file themselves.
  const std::string shown(path);
  auto refuse = [&] {
    return Status::Error("resource '" + shown + "': the path leaves assets/resources/");
  };
  if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos ||
      path.find('\0') != std::string_view::npos)
    return refuse();
  // The bound is inclusive so that a trailing slash is caught: for "a/" the second round starts at
  // 2, the end, and finds an empty segment. "a//b" fails the same way.
  for (size_t start = 0; start <= path.size();) {
    const size_t slash = std::min(path.find('/', start), path.size());
    const std::string_view segment = path.substr(start, slash - start);
    if (segment.empty() || segment == "." || segment == "..") return refuse();
    start = slash + 1;
  }
  std::error_code ec;
  // The weak form accepts a missing tail, so an absent file gets the caller's "no file" message
  // and not a refusal.
  const auto root = std::filesystem::weakly_canonical(engine_.assetsDir() / "resources", ec);
  if (ec) return Status::Error("resources: assets/resources/ cannot be found");
  const auto file =
      std::filesystem::weakly_canonical(root / (std::string(path) + std::string(extension)), ec);
  if (ec) return refuse();
  // Symbolic links may point outside even when the text does not: compare the real paths.
  auto [rootEnd, fileIt] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
  // The file is inside only if every component of the root was matched. Comparing components, not
  // characters, keeps a neighbour such as "resources2" out.
  if (rootEnd != root.end()) return refuse();
  return file;
}

// Returns the cached root if there is one. Only complete templates are cached, so a failed load is
// tried again from disk on the next call.
Result<GameObject&> Resources::LoadTemplateChecked(std::string_view path) {
  const std::string key(path);
  if (auto it = templates_.find(key); it != templates_.end()) return *it->second;
  if (std::find(loading_.begin(), loading_.end(), key) != loading_.end())
    return Status::Error("template '" + key + "' contains itself");
  const Result<std::filesystem::path> located = Locate(path, ".json");
  if (!located.ok()) return located.status();
  const std::filesystem::path& file = *located;
  if (!std::filesystem::is_regular_file(file))
    return Status::Error("template '" + key + "': no file " + DisplayPath(file));
  const Result<Json> doc = ParseJson(file);
  if (!doc.ok()) return doc.status();
  // Marks the template as being built, since building it may load others. If A holds B and B holds
  // A, the list is A, B when A is asked for again, and that request is refused. The mark comes off
  // on success and on failure alike.
  loading_.push_back(key);
  SceneBuilder builder(engine_, DisplayPath(file));
  GameObject* root = nullptr;
  try {
    root = &builder.BuildTemplate(*doc);
    builder.ResolveAll();
  } catch (const DataError& e) {
    loading_.pop_back();
    builder.Discard();
    return Status::Error(e.what());
  }
  loading_.pop_back();
  // Flags the root and all its descendants as template objects, with a list in place of recursion.
  std::vector<GameObject*> stack{root};
  while (!stack.empty()) {
    GameObject* g = stack.back();
    stack.pop_back();
    g->isTemplate_ = true;
    for (Transform* c : g->transform().children()) stack.push_back(&c->gameObject());
  }
  templates_[key] = root;
  return *root;
}

// The same load for callers outside a file being built: a failure is reported to the engine here
// as well as returned.
Result<GameObject&> Resources::LoadTemplate(std::string_view path) {
  Result<GameObject&> root = LoadTemplateChecked(path);
  if (!root.ok()) engine_.ReportDataError(root.message());
  return root;
}

// Tries ".json" before ".txt", so the first wins when both exist. A file that is there but cannot
// be read is passed over like a missing one; a refused path ends the search at once.
Result<std::string> Resources::LoadText(std::string_view path) {
  for (const char* ext : {".json", ".txt"}) {
    const Result<std::filesystem::path> file = Locate(path, ext);
    if (!file.ok()) return file.status();
    if (!std::filesystem::is_regular_file(*file)) continue;
    if (Result<std::string> text = ReadRegularFile(*file); text.ok()) return text;
  }
  return Status::Error("resource '" + std::string(path) + "': no such text in assets/resources/");
}

// ---- scenes

Status Engine::LoadSceneNow(std::string_view name) {
  // Everything that can refuse the load comes first: the name, the file, the parse and the build.
  // Each returns an error with the running scene unchanged.
  if (!ValidSceneName(name))
    return Status::Error("scene '" + std::string(name) +
                         "': a scene name is letters, digits, '_' and '-'");
  const auto file = settings_.assetsDir / "scenes" / (std::string(name) + ".json");
  if (!std::filesystem::is_regular_file(file))
    return Status::Error("scene '" + std::string(name) + "': no file " + DisplayPath(file));
  const Result<Json> doc = ParseJson(file);
  if (!doc.ok()) return doc.status();
  SceneBuilder builder(*this, DisplayPath(file));
  std::vector<GameObject*> built;
  try {
    built = builder.BuildScene(*doc);
    builder.ResolveAll();
  } catch (const DataError& e) {
    builder.Discard();
    return Status::Error(e.what());
  }

  // The new objects are complete, so the old scene can go. Modules hear of it first, while its
  // objects still exist.
  for (auto& m : modules_) m->SceneUnloading(*this);
  // A copy, because destroying a root may change roots_ during the loop.
  const std::vector<GameObject*> old = roots_;
  for (GameObject* r : old)
    if (!r->survivesLoads_) DestroyNow(*r);
  // Clears destructions that were still waiting before the scene's name changes and the new
  // objects go in.
  DestroyPending();
  activeScene_ = std::string(name);
  // Listeners run with activeScene_ already set but before PlaceInScene, so the new objects are
  // not in the scene yet when they are called.
  for (auto& f : sceneLoaded_) f(activeScene_);
  PlaceInScene(built);
  return Status::Ok();
}

}  // namespace fw
