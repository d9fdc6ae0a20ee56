// Reflection helpers shared by every field codec, and the type registry.
#include "platform/core/reflect.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/core/log.h"

namespace fw {

namespace detail {

// Backs the field codecs with shared conversions and error wording, and lets operations and
// component types be found by name. A reader reports bad data through its context's Fail, which
// does not return, so the code after a check can rely on it. A Binding is read in two steps: its
// text is checked at once, its target is filled in when the context resolves the path. Calls then
// go through the component's own type table.
std::string JsonKind(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return "a boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return "a whole number";
    case Json::value_t::number_float:
      return "a number";
    case Json::value_t::string:
      return "a string";
    case Json::value_t::array:
      return "a list";
    case Json::value_t::object:
      return "an object";
    default:
      return "something else";
  }
}

Json FloatJson(float f) {
  // JSON has no infinity or NaN, so both are written as null.
  if (!std::isfinite(f)) return nullptr;
  if (f == 0.0f) f = 0.0f;  // no "-0.0" in traces
  // The shortest decimal that reads back as this float, so traces show 0.1 and not
  // 0.10000000149011612.
  char buf[32];
  // to_chars writes no terminator and strtod needs one. The shortest form of a float is far below
  // 32 characters, so end stays inside the buffer.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f);
  *end = '\0';
  return std::strtod(buf, nullptr);
}

float ToFloat(const Json& number, ReadContext& c) {
  const double d = number.get<double>();
  // Written as a negated <= so that NaN, which fails every comparison, is refused too.
  if (!(std::abs(d) <= static_cast<double>(std::numeric_limits<float>::max())))
    c.Fail("the number " + number.dump() + " is beyond the range of a float");
  return static_cast<float>(d);
}

Color ParseHexColor(std::string_view text, bool& ok) {
  ok = false;
  if (text.size() != 7 && text.size() != 9) return {};
  if (text[0] != '#') return {};
  uint32_t parts[4] = {0, 0, 0, 255};
  // Each step reads two digits after the '#': seven characters give i = 0, 2, 4 and leave alpha at
  // 255, nine add i = 6.
  for (size_t i = 0; i + 1 < text.size(); i += 2) {
    uint32_t v = 0;
    auto [p, ec] = std::from_chars(text.data() + 1 + i, text.data() + 3 + i, v, 16);
    // Both digits must be consumed: "1G" stops after the "1" and is refused.
    if (ec != std::errc() || p != text.data() + 3 + i) return {};
    parts[i / 2] = v;
  }
  ok = true;
  return Color::FromBytes(static_cast<int>(parts[0]), static_cast<int>(parts[1]),
                          static_cast<int>(parts[2]), static_cast<int>(parts[3]));
}

// Matches the exact type name, not base classes; with several of one type, the first in component
// order wins.
Component* FindComponentByTypeName(GameObject& g, std::string_view type) {
  for (const auto& c : g.components())
    if (c->type().name == type) return c.get();
  return nullptr;
}

// Gives the path alone, without a type name; null yields an empty string.
std::string ReferencePath(const Object* o) {
  if (auto* g = dynamic_cast<const GameObject*>(o)) return g->path();
  if (auto* t = dynamic_cast<const Transform*>(o)) return t->gameObject().path();
  if (auto* c = dynamic_cast<const Component*>(o)) return c->gameObject().path();
  return {};
}

void StandaloneContext::Fail(std::string_view message) {
  throw DataError(where_ + ": " + std::string(message));
}

void StandaloneContext::ResolveLater(std::string, std::function<void(GameObject&)>) {
  Fail("references cannot be read here");
}

// Needs no return statement because Fail always throws.
GameObject& StandaloneContext::LoadTemplate(std::string_view) {
  Fail("templates cannot be read here");
}

void LogOperationArgumentError(const std::string& op, const std::string& what) {
  Log::Error("operation " + op + ": " + what);
}

}  // namespace detail

// True means the operation was found; an argument that cannot be decoded is logged further down
// and still gives true.
bool CallOperation(Component& component, std::string_view operation, const Json* argument) {
  const TypeInfo& type = component.type();
  const OperationInfo* op = type.FindOperation(operation);
  if (!op) {
    Log::Error("call: " + type.name + " on '" + component.gameObject().path() +
               "' has no operation '" + std::string(operation) + "'");
    return false;
  }
  // The table's functions cast the void pointer back to the concrete type, so self must supply
  // that address rather than the Component's.
  op->call(type.self(component), argument);
  return true;
}

void Binding::Call(const Json* dynamicArgument) const {
  Component* c = target.get();
  // A binding whose target is null does nothing and logs nothing.
  if (!c) return;
  CallOperation(*c, operation, argument.is_null() ? dynamicArgument : &argument);
}

Json FieldCodec<Binding>::Write(const Binding& b) {
  const Component* c = b.target.get();
  Json out = Json::object();
  out["target"] = c ? Json(c->gameObject().path() + ":" + c->type().name) : Json(nullptr);
  out["op"] = b.operation;
  if (!b.argument.is_null()) out["arg"] = b.argument;
  return out;
}

void FieldCodec<Binding>::Read(Binding& b, const Json& j, ReadContext& c) {
  const char* shape = "expected {\"target\": \"Path:Type\", \"op\": \"Operation\"}";
  if (!j.is_object() || !j.contains("target") || !j.contains("op") || !j["target"].is_string() ||
      !j["op"].is_string())
    c.Fail(shape);
  for (const auto& [key, value] : j.items())
    if (key != "target" && key != "op" && key != "arg")
      c.Fail(std::string(shape) + ", got key '" + key + "'");
  const std::string target = j["target"].get<std::string>();
  // Splits at the last colon, so "UI/Menu:Button" gives the path "UI/Menu" and the type "Button".
  const size_t colon = target.rfind(':');
  if (colon == std::string::npos) c.Fail("a control's target names a component: \"Path:Type\"");
  const std::string path = target.substr(0, colon);
  const std::string typeName = target.substr(colon + 1);
  b.operation = j["op"].get<std::string>();
  // An explicit null counts as absent, which lets the control's own argument through in Call.
  b.argument = j.value("arg", Json());
  b.target = nullptr;
  Binding* bound = &b;
  // The callback keeps pointers to this Binding and to the context, so both must stay in place
  // until references are resolved.
  c.ResolveLater(path, [bound, typeName, target, &c](GameObject& g) {
    Component* comp = detail::FindComponentByTypeName(g, typeName);
    if (!comp) c.Fail("'" + target + "': the object has no " + typeName + " component");
    if (!comp->type().FindOperation(bound->operation))
      c.Fail(typeName + " has no operation '" + bound->operation + "'");
    bound->target = comp;
  });
}

// Stores only the pointer, so the table must outlive the registry, as TypeOf's static ones do.
// Adding the same table again changes nothing.
void TypeRegistry::Add(const TypeInfo& type) {
  auto [it, inserted] = types_.emplace(type.name, &type);
  assert((inserted || it->second == &type) && "two component types share a name");
  (void)it;
  (void)inserted;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
  auto it = types_.find(std::string(name));
  return it == types_.end() ? nullptr : it->second;
}

}  // namespace fw
