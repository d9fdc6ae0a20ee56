// Reflection tables: each component type (and each plain record) declares its fields and its public
// operations once. One table serves the scene loader (fields set from JSON, references resolved),
// template copies (fields copied, references into the copy remapped), the JSON record reader and
// writer, the trace (fields written as JSON), and scene controls that call operations by name.
//
//   class Mover : public fw::Component {
//     FW_COMPONENT(Mover)
//    public:
//     float speed = 1;
//     fw::Ref<fw::Transform> target;
//     void Go();
//     static void Reflect(fw::TypeBuilder<Mover>& t) {
//       t.Field("speed", &Mover::speed).Field("target", &Mover::target).Op("Go", &Mover::Go);
//     }
//   };
//
// Every field of a component's data model belongs in its table, run-time state included, so that
// a scene can set it and a trace can watch it.
//
// Field values in JSON: numbers, booleans and strings as such; vectors as arrays; Euler angles for
// rotations; colours as [r, g, b(, a)] in 0..1 or "#RRGGBB(AA)"; enumerations by name; references
// as "Path/To/Object" (a component: "Path/To/Object:Type", or just the path when the field's type
// says which component), {"resource": "Items/box"} for a template, or null.
#pragma once

#include <concepts>
#include <functional>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"

namespace fw {

using Json = nlohmann::ordered_json;

template <class T>
class TypeBuilder;

/// Bad data found while reading fields; carries the full "file: object, field: problem" text.
struct DataError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

/// What a field reader needs from whoever reads: a way to fail with the place named, references
/// resolved once every object of the file exists, and templates loaded by path.
class ReadContext {
 public:
  virtual ~ReadContext() = default;
  [[noreturn]] virtual void Fail(std::string_view message) = 0;
  /// Calls `assign` with the object at `path` once the whole file is built; fails when the
  /// path names nothing.
  virtual void ResolveLater(std::string path, std::function<void(GameObject&)> assign) = 0;
  /// The root of the template at a resource path; fails when it cannot be loaded.
  virtual GameObject& LoadTemplate(std::string_view path) = 0;
};

/// Old object -> new object, for references inside a copied tree.
using RemapTable = std::unordered_map<const Object*, Object*>;

struct FieldInfo {
  std::string name;
  std::function<Json(const void* object)> write;
  std::function<void(void* object, const Json& value, ReadContext& ctx)> read;
  std::function<void(const void* from, void* to)> copy;
  std::function<void(void* object, const RemapTable& table)> remap;  // empty: no references
};

struct OperationInfo {
  std::string name;
  bool takesArgument = false;
  /// Calls the operation; `argument` may be null for operations without one.
  std::function<void(void* object, const Json* argument)> call;
};

/// The frame callbacks a component type overrides, so the frame passes leave out the types that
/// would do nothing there.
enum FrameCallback : uint8_t {
  kOnFirstFrame = 1,
  kOnPhysicsStep = 2,
  kOnFrame = 4,
  kOnLateFrame = 8,
  kAllFrameCallbacks = 15,
};

struct TypeInfo {
  std::string name;
  std::function<std::unique_ptr<Component>()> create;  // empty for records and abstract bases
  /// The address the field functions expect, for a component of this type.
  void* (*self)(Component&) = nullptr;
  /// The C++ class the table was made for (components only).
  const std::type_info* cppType = nullptr;
  /// FrameCallback bits; a table made by hand counts as overriding all of them.
  uint8_t frameCallbacks = kAllFrameCallbacks;
  std::vector<FieldInfo> fields;
  std::vector<OperationInfo> operations;

  const FieldInfo* FindField(std::string_view n) const {
    for (const auto& f : fields)
      if (f.name == n) return &f;
    return nullptr;
  }
  const OperationInfo* FindOperation(std::string_view n) const {
    for (const auto& o : operations)
      if (o.name == n) return &o;
    return nullptr;
  }
};

template <class T>
const TypeInfo& TypeOf();

/// Declares a component type's name and reflection table; put it first in the class body.
#define FW_COMPONENT(T)                             \
 public:                                            \
  static constexpr std::string_view kTypeName = #T; \
  const ::fw::TypeInfo& type() const override {     \
    return ::fw::TypeOf<T>();                       \
  }                                                 \
                                                    \
 private:

/// Declares a plain record type (read and written as JSON by its table).
#define FW_RECORD(T)                                \
 public:                                            \
  static constexpr std::string_view kTypeName = #T; \
                                                    \
 private:

/// Names of an enumeration's values, indexed by value: FW_ENUM_NAMES(GamePhase, "Prepare", ...).
template <class E>
struct EnumNames;
#define FW_ENUM_NAMES(E, ...)                                  \
  template <>                                                  \
  struct fw::EnumNames<E> {                                    \
    static constexpr std::string_view names[] = {__VA_ARGS__}; \
  };

/// A call of an operation by name on a component, set in a scene (a button's press, a slider's
/// change). A fixed argument in the data wins over the one the control passes.
// nlohmann::json's move is noexcept; clang-tidy 14 takes its internal checks for a throw.
struct Binding {  // NOLINT(bugprone-exception-escape)
  Ref<Component> target;
  std::string operation;
  Json argument;

  void Call() const { Call(nullptr); }
  void Call(const Json* dynamicArgument) const;
};

/// Calls an operation by name; logs (and does nothing) when the component has no such operation.
bool CallOperation(Component& component, std::string_view operation,
                   const Json* argument = nullptr);

// ---- field codecs ---------------------------------------------------------------------------

template <class T>
concept Record = requires(TypeBuilder<T>& b) {
  T::Reflect(b);
}
&&!std::derived_from<T, Component>;

template <class T>
struct FieldCodec;

template <class F>
concept RemappableField = requires(F& f, const RemapTable& r) {
  FieldCodec<F>::Remap(f, r);
};

namespace detail {
std::string JsonKind(const Json& v);
Json FloatJson(float f);
/// A JSON number as a float; bad data when it lies beyond a float's range (it would be infinite).
float ToFloat(const Json& number, ReadContext& c);
Color ParseHexColor(std::string_view text, bool& ok);
std::string TypeNameOf(const Object& o);
Component* FindComponentByTypeName(GameObject& g, std::string_view type);
std::string ReferencePath(const Object* o);
}  // namespace detail

template <>
struct FieldCodec<bool> {
  static Json Write(bool v) { return v; }
  static void Read(bool& v, const Json& j, ReadContext& c) {
    if (!j.is_boolean()) c.Fail("expected true or false, got " + detail::JsonKind(j));
    v = j.get<bool>();
  }
};

template <class I>
requires(std::is_integral_v<I> && !std::is_same_v<I, bool>) struct FieldCodec<I> {
  static Json Write(I v) { return v; }
  static void Read(I& v, const Json& j, ReadContext& c) {
    if (!j.is_number_integer()) c.Fail("expected a whole number, got " + detail::JsonKind(j));
    // Never wrapped into the field: a number that does not fit it is bad data.
    const bool fits = j.is_number_unsigned() ? std::in_range<I>(j.get<uint64_t>())
                                             : std::in_range<I>(j.get<int64_t>());
    if (!fits)
      c.Fail("the number " + j.dump() + " does not fit (" +
             std::to_string(std::numeric_limits<I>::min()) + " to " +
             std::to_string(std::numeric_limits<I>::max()) + ")");
    v = j.get<I>();
  }
};

template <>
struct FieldCodec<float> {
  static Json Write(float v) { return detail::FloatJson(v); }
  static void Read(float& v, const Json& j, ReadContext& c) {
    if (!j.is_number()) c.Fail("expected a number, got " + detail::JsonKind(j));
    v = detail::ToFloat(j, c);
  }
};

template <>
struct FieldCodec<double> {
  static Json Write(double v) { return v; }
  static void Read(double& v, const Json& j, ReadContext& c) {
    if (!j.is_number()) c.Fail("expected a number, got " + detail::JsonKind(j));
    v = j.get<double>();
  }
};

template <>
struct FieldCodec<std::string> {
  static Json Write(const std::string& v) { return v; }
  static void Read(std::string& v, const Json& j, ReadContext& c) {
    if (!j.is_string()) c.Fail("expected a string, got " + detail::JsonKind(j));
    v = j.get<std::string>();
  }
};

template <>
struct FieldCodec<Json> {
  static Json Write(const Json& v) { return v; }
  static void Read(Json& v, const Json& j, ReadContext&) { v = j; }
};

namespace detail {
inline void ReadFloats(float* out, size_t n, const Json& j, ReadContext& c, const char* what) {
  if (!j.is_array() || j.size() != n)
    c.Fail(std::string("expected ") + what + ", got " + JsonKind(j));
  for (size_t i = 0; i < n; ++i) {
    if (!j[i].is_number())
      c.Fail(std::string("expected ") + what + ", got " + JsonKind(j[i]) + " inside");
    out[i] = ToFloat(j[i], c);
  }
}
}  // namespace detail

template <>
struct FieldCodec<Vector2> {
  static Json Write(Vector2 v) {
    return Json::array({detail::FloatJson(v.x), detail::FloatJson(v.y)});
  }
  static void Read(Vector2& v, const Json& j, ReadContext& c) {
    float f[2];
    detail::ReadFloats(f, 2, j, c, "[x, y]");
    v = {f[0], f[1]};
  }
};

template <>
struct FieldCodec<Vector3> {
  static Json Write(Vector3 v) {
    return Json::array({detail::FloatJson(v.x), detail::FloatJson(v.y), detail::FloatJson(v.z)});
  }
  static void Read(Vector3& v, const Json& j, ReadContext& c) {
    float f[3];
    detail::ReadFloats(f, 3, j, c, "[x, y, z]");
    v = {f[0], f[1], f[2]};
  }
};

template <>
struct FieldCodec<Quaternion> {
  static Json Write(Quaternion q) { return FieldCodec<Vector3>::Write(q.eulerAngles()); }
  static void Read(Quaternion& q, const Json& j, ReadContext& c) {
    Vector3 e;
    FieldCodec<Vector3>::Read(e, j, c);
    q = Quaternion::Euler(e);
  }
};

template <>
struct FieldCodec<Color> {
  static Json Write(Color v) {
    return Json::array({detail::FloatJson(v.r), detail::FloatJson(v.g), detail::FloatJson(v.b),
                        detail::FloatJson(v.a)});
  }
  static void Read(Color& v, const Json& j, ReadContext& c) {
    if (j.is_string()) {
      bool ok = false;
      v = detail::ParseHexColor(j.get<std::string>(), ok);
      if (!ok)
        c.Fail("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got \"" + j.get<std::string>() +
               "\"");
      return;
    }
    if (j.is_array() && j.size() == 3) {
      float f[3];
      detail::ReadFloats(f, 3, j, c, "[r, g, b] or [r, g, b, a]");
      v = {f[0], f[1], f[2], 1.0f};
      return;
    }
    float f[4];
    detail::ReadFloats(f, 4, j, c, "[r, g, b] or [r, g, b, a]");
    v = {f[0], f[1], f[2], f[3]};
  }
};

template <class E>
requires std::is_enum_v<E>
struct FieldCodec<E> {
  static Json Write(E v) {
    const auto i = static_cast<size_t>(v);
    constexpr size_t n = std::size(EnumNames<E>::names);
    return i < n ? Json(std::string(EnumNames<E>::names[i])) : Json(static_cast<int>(v));
  }
  static void Read(E& v, const Json& j, ReadContext& c) {
    if (j.is_string()) {
      const auto s = j.get<std::string>();
      for (size_t i = 0; i < std::size(EnumNames<E>::names); ++i)
        if (EnumNames<E>::names[i] == s) {
          v = static_cast<E>(i);
          return;
        }
    }
    std::string expected;
    for (auto n : EnumNames<E>::names) expected += (expected.empty() ? "" : ", ") + std::string(n);
    c.Fail("expected one of " + expected + ", got " + detail::JsonKind(j));
  }
};

template <class T>
struct FieldCodec<std::vector<T>> {
  static Json Write(const std::vector<T>& v) {
    Json out = Json::array();
    for (const auto& e : v) out.push_back(FieldCodec<T>::Write(e));
    return out;
  }
  static void Read(std::vector<T>& v, const Json& j, ReadContext& c) {
    if (!j.is_array()) c.Fail("expected a list, got " + detail::JsonKind(j));
    v.clear();
    v.resize(j.size());  // sized first: references resolve later into stable elements
    for (size_t i = 0; i < j.size(); ++i) FieldCodec<T>::Read(v[i], j[i], c);
  }
  static void Remap(std::vector<T>& v, const RemapTable& r) requires RemappableField<T> {
    for (auto& e : v) FieldCodec<T>::Remap(e, r);
  }
};

template <class T>
requires std::derived_from<T, Object>
struct FieldCodec<Ref<T>> {
  static Json Write(const Ref<T>& v) {
    const T* o = v.get();
    return o ? Json(detail::ReferencePath(o)) : Json(nullptr);
  }
  static void Read(Ref<T>& v, const Json& j, ReadContext& c) {
    v = nullptr;
    if (j.is_null()) return;
    if (j.is_object() && j.contains("resource") && j["resource"].is_string()) {
      if constexpr (std::is_same_v<T, GameObject>) {
        v = &c.LoadTemplate(j["resource"].get<std::string>());
        return;
      } else {
        c.Fail("a template ({\"resource\": ...}) can only be given to a scene-object reference");
      }
    }
    if (!j.is_string())
      c.Fail("expected a reference (an object path or null), got " + detail::JsonKind(j));
    std::string text = j.get<std::string>();
    std::string path = text, typeName;
    if (auto colon = text.rfind(':'); colon != std::string::npos) {
      path = text.substr(0, colon);
      typeName = text.substr(colon + 1);
    }
    Ref<T>* target = &v;
    // Scene objects and transforms resolve by path alone; only components need the type name
    // and the text for the error.
    if constexpr (std::is_same_v<T, GameObject>) {
      c.ResolveLater(path, [target](GameObject& g) { *target = &g; });
    } else if constexpr (std::is_same_v<T, Transform>) {
      c.ResolveLater(path, [target](GameObject& g) { *target = &g.transform(); });
    } else {
      c.ResolveLater(path, [target, typeName, text, &c](GameObject& g) {
        T* found = typeName.empty()
                       ? g.GetComponent<T>()
                       : dynamic_cast<T*>(detail::FindComponentByTypeName(g, typeName));
        if (!found) c.Fail("'" + text + "' has no component of the referenced type");
        *target = found;
      });
    }
  }
  static void Remap(Ref<T>& v, const RemapTable& r) {
    if (const T* o = v.get()) {
      if (auto it = r.find(o); it != r.end()) v = static_cast<T*>(it->second);
    }
  }
};

template <>
struct FieldCodec<Binding> {
  static Json Write(const Binding& b);
  static void Read(Binding& b, const Json& j, ReadContext& c);
  static void Remap(Binding& b, const RemapTable& r) {
    FieldCodec<Ref<Component>>::Remap(b.target, r);
  }
};

// Defined in the class: clang 14 cannot match out-of-line members of a constrained specialization.
template <Record T>
struct FieldCodec<T> {
  static Json Write(const T& v) {
    Json out = Json::object();
    for (const auto& f : TypeOf<T>().fields) out[f.name] = f.write(&v);
    return out;
  }
  static void Read(T& v, const Json& j, ReadContext& c) {
    if (!j.is_object()) c.Fail("expected an object, got " + detail::JsonKind(j));
    // Missing members keep their defaults; unknown ones are ignored, as records travel between
    // versions of the game.
    for (const auto& f : TypeOf<T>().fields)
      if (auto it = j.find(f.name); it != j.end()) f.read(&v, *it, c);
  }
  static void Remap(T& v, const RemapTable& r) {
    for (const auto& f : TypeOf<T>().fields)
      if (f.remap) f.remap(&v, r);
  }
};

// ---- the table builder ------------------------------------------------------------------------

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  template <class C, class F>
  requires std::is_base_of_v<C, T> TypeBuilder& Field(std::string name, F C::*member) {
    FieldInfo f;
    f.name = std::move(name);
    f.write = [member](const void* o) {
      return FieldCodec<F>::Write(static_cast<const T*>(o)->*member);
    };
    f.read = [member](void* o, const Json& j, ReadContext& c) {
      FieldCodec<F>::Read(static_cast<T*>(o)->*member, j, c);
    };
    f.copy = [member](const void* from, void* to) {
      static_cast<T*>(to)->*member = static_cast<const T*>(from)->*member;
    };
    if constexpr (RemappableField<F>) {
      f.remap = [member](void* o, const RemapTable& r) {
        FieldCodec<F>::Remap(static_cast<T*>(o)->*member, r);
      };
    }
    info_.fields.push_back(std::move(f));
    return *this;
  }

  /// The field declared last must be above zero when data sets it (a length that is divided by).
  TypeBuilder& Positive() {
    FieldInfo& f = info_.fields.back();
    f.read = [read = std::move(f.read)](void* o, const Json& j, ReadContext& c) {
      if (!j.is_number() || !(j.get<double>() > 0))
        c.Fail("expected a number above 0, got " + j.dump());
      read(o, j, c);
    };
    return *this;
  }

  /// The field declared last must lie from `lo` to `hi` when data sets it (a count that is built
  /// or a ratio that is multiplied by); `what` says what the range stands for, for the message.
  TypeBuilder& Within(double lo, double hi, std::string what) {
    FieldInfo& f = info_.fields.back();
    f.read = [read = std::move(f.read), lo, hi, what = std::move(what)](void* o, const Json& j,
                                                                        ReadContext& c) {
      if (j.is_number() && !(j.get<double>() >= lo && j.get<double>() <= hi))
        c.Fail("expected " + what + ", got " + j.dump());
      read(o, j, c);
    };
    return *this;
  }

  template <class C>
  requires std::is_base_of_v<C, T> TypeBuilder& Op(std::string name, void (C::*fn)()) {
    info_.operations.push_back(
        {std::move(name), false, [fn](void* o, const Json*) { (static_cast<T*>(o)->*fn)(); }});
    return *this;
  }

  template <class C, class A>
  requires std::is_base_of_v<C, T> TypeBuilder& Op(std::string name, void (C::*fn)(A)) {
    using Arg = std::remove_cvref_t<A>;
    std::string opName = name;
    info_.operations.push_back({std::move(name), true, [fn, opName](void* o, const Json* j) {
                                  Arg value{};
                                  if (j && !DecodeArgument(value, *j, opName)) return;
                                  (static_cast<T*>(o)->*fn)(value);
                                }});
    return *this;
  }

 private:
  template <class Arg>
  static bool DecodeArgument(Arg& value, const Json& j, const std::string& opName);

  TypeInfo& info_;
};

namespace detail {
/// A ReadContext for values that stand alone (operation arguments, records): references are
/// refused and failures throw DataError with `where` in front.
class StandaloneContext final : public ReadContext {
 public:
  explicit StandaloneContext(std::string where) : where_(std::move(where)) {}
  [[noreturn]] void Fail(std::string_view message) override;
  void ResolveLater(std::string path, std::function<void(GameObject&)>) override;
  GameObject& LoadTemplate(std::string_view path) override;

 private:
  std::string where_;
};
void LogOperationArgumentError(const std::string& op, const std::string& what);
}  // namespace detail

template <class T>
template <class Arg>
bool TypeBuilder<T>::DecodeArgument(Arg& value, const Json& j, const std::string& opName) {
  detail::StandaloneContext ctx("argument of " + opName);
  try {
    FieldCodec<Arg>::Read(value, j, ctx);
    return true;
  } catch (const DataError& e) {
    detail::LogOperationArgumentError(opName, e.what());
    return false;
  }
}

namespace detail {
// `&T::OnFrame` names Component's own member unless T or a base between them overrides it. An
// override this code cannot name (declared private) counts as one.
#define FW_DETAIL_OVERRIDES(T, callback)                                     \
  [] {                                                                       \
    if constexpr (requires { &T::callback; })                                \
      return !std::is_same_v<decltype(&T::callback), void (Component::*)()>; \
    else                                                                     \
      return true;                                                           \
  }()
template <class T>
constexpr uint8_t FrameCallbacksOf() {
  return (FW_DETAIL_OVERRIDES(T, OnFirstFrame) ? kOnFirstFrame : 0) |
         (FW_DETAIL_OVERRIDES(T, OnPhysicsStep) ? kOnPhysicsStep : 0) |
         (FW_DETAIL_OVERRIDES(T, OnFrame) ? kOnFrame : 0) |
         (FW_DETAIL_OVERRIDES(T, OnLateFrame) ? kOnLateFrame : 0);
}
#undef FW_DETAIL_OVERRIDES
}  // namespace detail

template <class T>
const TypeInfo& TypeOf() {
  static const TypeInfo info = [] {
    TypeInfo i;
    i.name = std::string(T::kTypeName);
    if constexpr (std::derived_from<T, Component>) {
      i.cppType = &typeid(T);
      i.frameCallbacks = detail::FrameCallbacksOf<T>();
      i.self = [](Component& c) -> void* { return static_cast<T*>(&c); };
      if constexpr (!std::is_abstract_v<T>) {
        i.create = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
      }
    }
    TypeBuilder<T> b(i);
    T::Reflect(b);
    return i;
  }();
  return info;
}

/// Every component type the scene loader can create, by name.
class TypeRegistry {
 public:
  template <class T>
  void Add() {
    Add(TypeOf<T>());
  }
  void Add(const TypeInfo& type);
  const TypeInfo* Find(std::string_view name) const;

 private:
  std::unordered_map<std::string, const TypeInfo*> types_;
};

}  // namespace fw
