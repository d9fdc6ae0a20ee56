// Meshes: the primitive shapes, normals and bounds, and meshes read from scene data.
//
// Primitives are built as triangle lists with outward normals and then wound by one rule, so no
// shape has to get its winding right by hand: a triangle's front is the side from which its corners
// run clockwise, which in our left-handed world is the side cross(b - a, c - a) points to.
#include <algorithm>
#include <cmath>
#include <map>

#include "platform/render/render.h"

namespace fw {

namespace {

// Gathers one mesh. Vertex() hands out the indices that the face methods take, so corners must be
// added before the faces that join them. Done() returns the mesh itself, not a copy, so adding to
// the builder afterwards would change what the caller holds.
class Builder {
 public:
  explicit Builder(std::string name) { mesh_->name = std::move(name); }

  uint32_t Vertex(Vector3 p, Vector3 n) {
    mesh_->vertices.push_back(p);
    mesh_->normals.push_back(n.normalized());
    return static_cast<uint32_t>(mesh_->vertices.size() - 1);
  }
  void Triangle(uint32_t a, uint32_t b, uint32_t c) {
    const auto& v = mesh_->vertices;
    const auto& n = mesh_->normals;
    const Vector3 face = Vector3::Cross(v[b] - v[a], v[c] - v[a]);
    // The summed corner normals stand for "outward"; when the cross product points against them,
    // swapping two corners reverses it. Callers may therefore pass corners in either turning
    // order, but their normals must already be right.
    if (Vector3::Dot(face, n[a] + n[b] + n[c]) < 0) std::swap(b, c);
    mesh_->triangles.insert(mesh_->triangles.end(), {a, b, c});
  }
  // The corners must go round the edge in order, since both triangles share the diagonal a-c.
  void QuadFace(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    Triangle(a, b, c);
    Triangle(a, c, d);
  }
  /// A grid of vertices over (u, v) in [0,1]^2 joined into quads.
  template <class F>
  void Grid(int nu, int nv, F&& at) {
    // Indices are relative to the vertices already present, so a grid can follow other parts in
    // the same mesh.
    const uint32_t first = static_cast<uint32_t>(mesh_->vertices.size());
    for (int j = 0; j <= nv; ++j)
      for (int i = 0; i <= nu; ++i) {
        auto [p, n] = at(static_cast<float>(i) / nu, static_cast<float>(j) / nv);
        Vertex(p, n);
      }
    // A row holds nu + 1 vertices: with nu = 24, idx(0, 1) is first + 25. On a round shape the
    // last column lies on the first, yet keeps its own vertices.
    const auto idx = [&](int i, int j) { return first + static_cast<uint32_t>(j * (nu + 1) + i); };
    for (int j = 0; j < nv; ++j)
      for (int i = 0; i < nu; ++i) {
        const uint32_t a = idx(i, j), b = idx(i + 1, j), c = idx(i + 1, j + 1), d = idx(i, j + 1);
        // Skip triangles that collapse at a pole.
        const auto& v = mesh_->vertices;
        // At the bottom pole a and b coincide, at the top one c and d do, so one triangle of the
        // quad survives. The test is a tolerance because sin of a float pi is not exactly zero.
        if ((v[a] - v[b]).sqrMagnitude() > 1e-12f) Triangle(a, b, c);
        if ((v[c] - v[d]).sqrMagnitude() > 1e-12f) Triangle(a, c, d);
      }
  }
  // The rim gets vertices of its own even where a wall already has some there, because the normals
  // differ and sharing them would round off the edge.
  void Disc(float y, float radius, Vector3 normal, int segments) {
    const uint32_t centre = Vertex({0, y, 0}, normal);
    const uint32_t first = static_cast<uint32_t>(mesh_->vertices.size());
    for (int i = 0; i < segments; ++i) {
      const float a = 2 * Mathf::PI * static_cast<float>(i) / segments;
      Vertex({radius * std::cos(a), y, radius * std::sin(a)}, normal);
    }
    // The modulo closes the fan: with 24 segments, the last triangle joins rim vertices 23 and 0.
    for (int i = 0; i < segments; ++i)
      Triangle(centre, first + static_cast<uint32_t>(i),
               first + static_cast<uint32_t>((i + 1) % segments));
  }
  std::shared_ptr<Mesh> Done() {
    mesh_->RecalculateBounds();
    return mesh_;
  }

 private:
  std::shared_ptr<Mesh> mesh_ = std::make_shared<Mesh>();
};

// Four vertices per face, 24 in all, so that each face keeps its flat normal. For axis 0 and side
// 1, the centre is (0.5, 0, 0), and u and v step half a unit along y and z.
std::shared_ptr<Mesh> MakeCube() {
  Builder b("Cube");
  for (int axis = 0; axis < 3; ++axis)
    for (float side : {-1.0f, 1.0f}) {
      Vector3 n;
      n[axis] = side;
      Vector3 u, v;
      u[(axis + 1) % 3] = 0.5f;
      v[(axis + 2) % 3] = 0.5f;
      const Vector3 c = n * 0.5f;
      // C++ leaves the order of these Vertex() calls open, so vertex numbering may vary, but each
      // index still reaches its own corner.
      b.QuadFace(b.Vertex(c - u - v, n), b.Vertex(c + u - v, n), b.Vertex(c + u + v, n),
                 b.Vertex(c - u + v, n));
    }
  return b.Done();
}

// A point on the unit sphere, which is also its normal there: v runs from the bottom pole (0)
// through the equator (0.5) to the top (1), u once round the y axis.
Vector3 SpherePoint(float u, float v) {
  const float theta = u * 2 * Mathf::PI, phi = v * Mathf::PI;
  return {std::sin(phi) * std::cos(theta), -std::cos(phi), std::sin(phi) * std::sin(theta)};
}

std::shared_ptr<Mesh> MakeSphere() {
  Builder b("Sphere");
  b.Grid(24, 12, [](float u, float v) {
    const Vector3 n = SpherePoint(u, v);
    return std::pair{n * 0.5f, n};
  });
  return b.Done();
}

std::shared_ptr<Mesh> MakeCapsule() {
  // Two half spheres of radius 0.5 joined by a cylinder: 2 units tall in all.
  Builder b("Capsule");
  // Rows 0-6 are the lower half sphere up to its equator, rows 7-13 the upper one from its equator:
  // the band between rows 6 and 7 is the straight wall.
  b.Grid(24, 13, [](float u, float v) {
    // Rounded, not truncated, because v * 13 may land just under a whole number.
    const int row = static_cast<int>(std::lround(v * 13));
    const bool upper = row > 6;
    // Rows 6 and 7 both give 6/12, the equator, but are shifted to y = -0.5 and 0.5. Row 13 gives
    // 12/12, the top pole at y = 1.
    const Vector3 n = SpherePoint(u, static_cast<float>(upper ? row - 1 : row) / 12.0f);
    return std::pair{n * 0.5f + Vector3(0, upper ? 0.5f : -0.5f, 0), n};
  });
  return b.Done();
}

std::shared_ptr<Mesh> MakeCylinder() {
  Builder b("Cylinder");
  // v = 0.5 keeps SpherePoint() on the equator, so the wall's normals are horizontal; height comes
  // only from the offset, -1 to 1.
  b.Grid(24, 1, [](float u, float v) {
    const Vector3 n = SpherePoint(u, 0.5f);
    return std::pair{n * 0.5f + Vector3(0, v * 2 - 1, 0), n};
  });
  b.Disc(1, 0.5f, Vector3::up(), 24);
  b.Disc(-1, 0.5f, Vector3::down(), 24);
  return b.Done();
}

std::shared_ptr<Mesh> MakePlane() {
  Builder b("Plane");
  b.Grid(10, 10, [](float u, float v) {
    return std::pair{Vector3(u * 10 - 5, 0, v * 10 - 5), Vector3::up()};
  });
  return b.Done();
}

std::shared_ptr<Mesh> MakeQuad() {
  Builder b("Quad");
  const Vector3 n = Vector3::back();
  b.QuadFace(b.Vertex({-0.5f, -0.5f, 0}, n), b.Vertex({0.5f, -0.5f, 0}, n),
             b.Vertex({0.5f, 0.5f, 0}, n), b.Vertex({-0.5f, 0.5f, 0}, n));
  return b.Done();
}

}  // namespace

// These names must match the keys in Primitive(): Read() lists them when it meets an unknown mesh
// name.
const std::vector<std::string_view>& Mesh::PrimitiveNames() {
  static const std::vector<std::string_view> names = {"Cube",     "Sphere", "Capsule",
                                                      "Cylinder", "Plane",  "Quad"};
  return names;
}

// Returns the same pointer for a name at every call, which Write() relies on to recognise a
// primitive. An unknown name gives null.
std::shared_ptr<const Mesh> Mesh::Primitive(std::string_view name) {
  // Built once and never changed: immutable shared data, not mutable global state.
  static const std::map<std::string_view, std::shared_ptr<const Mesh>> all = {
      {"Cube", MakeCube()},         {"Sphere", MakeSphere()}, {"Capsule", MakeCapsule()},
      {"Cylinder", MakeCylinder()}, {"Plane", MakePlane()},   {"Quad", MakeQuad()}};
  auto it = all.find(name);
  return it == all.end() ? nullptr : it->second;
}

void Mesh::RecalculateNormals() {
  normals.assign(vertices.size(), Vector3::zero());
  for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
    const uint32_t a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
    if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) continue;
    // Left unnormalized on purpose: its length is twice the triangle's area, so larger triangles
    // weigh more in a shared vertex's normal. Its direction follows the winding, so reversed
    // corners turn the normal round.
    const Vector3 n = Vector3::Cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
    normals[a] += n;
    normals[b] += n;
    normals[c] += n;
  }
  for (Vector3& n : normals) n = n.normalized();
  RecalculateBounds();
}

// Gives every triangle corner its own vertex, so RecalculateNormals() has no neighbours to
// average: 8 shared vertices with 36 indices become 36 vertices.
void Mesh::MakeFlatShaded() {
  std::vector<Vector3> v;
  std::vector<uint32_t> t;
  v.reserve(triangles.size());
  t.reserve(triangles.size());
  for (uint32_t index : triangles) {
    if (index >= vertices.size()) continue;
    t.push_back(static_cast<uint32_t>(v.size()));
    v.push_back(vertices[index]);
  }
  // Integer division drops an incomplete last triangle: 7 indices become 6.
  t.resize(t.size() / 3 * 3);
  vertices = std::move(v);
  triangles = std::move(t);
  RecalculateNormals();
}

void Mesh::RecalculateBounds() {
  // Starts from a real vertex, not zero, so a mesh away from the origin does not get a box
  // stretched to it. An empty mesh gets a zero box.
  boundsMin_ = boundsMax_ = vertices.empty() ? Vector3::zero() : vertices.front();
  for (const Vector3& p : vertices) {
    boundsMin_ = Vector3::Min(boundsMin_, p);
    boundsMax_ = Vector3::Max(boundsMax_, p);
  }
  MarkChanged();
}

// The answer is cached against version_ and the three array sizes. Changing an index in place
// alters no size, so the check runs again only if version_ has moved.
bool Mesh::valid() const {
  if (checked_.version == version_ && checked_.vertices == vertices.size() &&
      checked_.normals == normals.size() && checked_.triangles == triangles.size())
    return checked_.valid;
  // Stored as false first, so the early returns below cache their failure too.
  checked_ = {version_, vertices.size(), normals.size(), triangles.size(), false};
  if (vertices.empty() || triangles.empty() || triangles.size() % 3 != 0) return false;
  if (normals.size() != vertices.size()) return false;
  checked_.valid = std::all_of(triangles.begin(), triangles.end(),
                               [&](uint32_t i) { return i < vertices.size(); });
  return checked_.valid;
}

// ---- data

Json FieldCodec<MeshSlot>::Write(const MeshSlot& s) {
  if (!s.mesh) return nullptr;
  // The pointer must match as well as the name: a custom mesh called "Cube" is written out in
  // full. Normals are not written, since Read() derives them; a flat mesh stays flat because its
  // corners are already separate.
  if (auto p = Mesh::Primitive(s.mesh->name); p == s.mesh) return s.mesh->name;
  Json out = Json::object();
  out["name"] = s.mesh->name;
  Json v = Json::array();
  for (const Vector3& p : s.mesh->vertices) v.push_back(FieldCodec<Vector3>::Write(p));
  out["vertices"] = std::move(v);
  out["triangles"] = s.mesh->triangles;
  return out;
}

void FieldCodec<MeshSlot>::Read(MeshSlot& s, const Json& j, ReadContext& c) {
  if (j.is_null()) {
    s.mesh = nullptr;
    return;
  }
  if (j.is_string()) {
    s.mesh = Mesh::Primitive(j.get<std::string>());
    if (!s.mesh) {
      std::string names;
      for (auto n : Mesh::PrimitiveNames()) names += (names.empty() ? "" : ", ") + std::string(n);
      c.Fail("unknown mesh '" + j.get<std::string>() + "' (" + names +
             ", or {\"vertices\", \"triangles\"})");
    }
    return;
  }
  if (!j.is_object() || !j.contains("vertices") || !j.contains("triangles"))
    c.Fail(
        "expected a primitive name or {\"vertices\": [[x, y, z], ...], \"triangles\": [i, ...]}");
  auto mesh = std::make_shared<Mesh>();
  mesh->name = j.value("name", std::string("Mesh"));
  const Json& v = j["vertices"];
  const Json& t = j["triangles"];
  if (!v.is_array() || !t.is_array()) c.Fail("\"vertices\" and \"triangles\" must be lists");
  // Sized up front: the vertices are read in place, and the index check below compares against
  // this count.
  mesh->vertices.resize(v.size());
  for (size_t i = 0; i < v.size(); ++i) FieldCodec<Vector3>::Read(mesh->vertices[i], v[i], c);
  if (t.size() % 3 != 0) c.Fail("\"triangles\" must hold three indices per triangle");
  for (const Json& index : t) {
    // Compared at 64 bits before narrowing, or 4294967296 would wrap to 0 and pass. Negative and
    // fractional numbers fail the type test.
    if (!index.is_number_unsigned() || index.get<uint64_t>() >= mesh->vertices.size())
      c.Fail("triangle index " + index.dump() + " is not a vertex of this mesh");
    mesh->triangles.push_back(index.get<uint32_t>());
  }
  // Either branch also computes the bounds. Without "flat", triangles that share a vertex are
  // shaded smoothly across it.
  if (j.value("flat", false))
    mesh->MakeFlatShaded();
  else
    mesh->RecalculateNormals();
  s.mesh = std::move(mesh);
}

}  // namespace fw
