// The fracture of a glass pane into convex shards.
//
// The pane is a box; its thinnest axis is its thickness. Seeds are drawn uniformly over the face
// from the engine's random numbers (so a seeded run breaks the same way every time), and each
// seed's Voronoi cell is the face rectangle clipped by the half-planes nearer to that seed than to
// each other seed. The cells tile the face exactly, so the shards (each cell extruded through the
// thickness) fill the pane's volume with no gaps and no overlaps. Every shard is convex by
// construction. Its collider is the hull pulled in by Bullet's hull margin, so neighbours start
// just apart instead of pushing each other away; its mesh is the exact cell.
#include <algorithm>
#include <cmath>

#include "platform/fracture/fracture.h"

namespace fw {

namespace {

constexpr float kColliderInset = 0.0075f;  // a little more than the physics world's hull margin

struct Vec2 {
  float u = 0, v = 0;
};

std::vector<Vec2> ClipByBisector(const std::vector<Vec2>& poly, Vec2 own, Vec2 other) {
  // Keep the points x with (x - m) . (other - own) <= 0, m the midpoint.
  const Vec2 n{other.u - own.u, other.v - own.v};
  const Vec2 m{(own.u + other.u) * 0.5f, (own.v + other.v) * 0.5f};
  auto side = [&](Vec2 p) { return (p.u - m.u) * n.u + (p.v - m.v) * n.v; };
  std::vector<Vec2> out;
  for (size_t i = 0; i < poly.size(); ++i) {
    const Vec2 a = poly[i], b = poly[(i + 1) % poly.size()];
    const float sa = side(a), sb = side(b);
    if (sa <= 0) out.push_back(a);
    if ((sa < 0 && sb > 0) || (sa > 0 && sb < 0)) {
      const float t = sa / (sa - sb);
      out.push_back({a.u + (b.u - a.u) * t, a.v + (b.v - a.v) * t});
    }
  }
  return out;
}

// Area and centroid of a simple polygon.
float AreaCentroid(const std::vector<Vec2>& poly, Vec2& centroid) {
  double area = 0, cu = 0, cv = 0;
  for (size_t i = 0; i < poly.size(); ++i) {
    const Vec2 a = poly[i], b = poly[(i + 1) % poly.size()];
    const double cross = static_cast<double>(a.u) * b.v - static_cast<double>(b.u) * a.v;
    area += cross;
    cu += (a.u + b.u) * cross;
    cv += (a.v + b.v) * cross;
  }
  area *= 0.5;
  if (std::fabs(area) < 1e-12) {
    centroid = poly.empty() ? Vec2{} : poly.front();
    return 0;
  }
  centroid = {static_cast<float>(cu / (6 * area)), static_cast<float>(cv / (6 * area))};
  return static_cast<float>(std::fabs(area));
}

}  // namespace

struct GlassFracture::Pane {
  Vector3 dims;    // the box in world units
  Vector3 offset;  // the box's centre from the object's origin, scaled
  int thin = 2, au = 0, av = 1;
  float halfU = 0, halfV = 0, halfT = 0;
  Quaternion rotation;
  Vector3 origin;

  /// A point in the pane's axes: u and v across the face, w through its thickness.
  Vector3 ToPane(float u, float v, float w) const {
    Vector3 p;
    p[au] = u;
    p[av] = v;
    p[thin] = w;
    return p;
  }
};

struct GlassFracture::Cell {
  std::vector<Vec2> poly;
  Vec2 centroid;
  float area;
};

void GlassFracture::Initialize() {
  if (fractured) return;
  fractured = true;
  Pane pane;
  if (!MeasurePane(pane)) return;
  const std::shared_ptr<Material> material = ShardMaterial();
  // The intact pane's colliders would overlap every shard.
  for (Collider* c : gameObject().GetComponents<Collider>()) c->SetEnabled(false);
  const std::vector<Cell> cells = SplitFace(pane, Mathf::Clamp(pieces, 1, 256));
  float totalArea = 0;
  for (const Cell& cell : cells) totalArea += cell.area;

  // A root of its own, so no parent's scale reaches the shards' colliders.
  GameObject& holder = engine().CreateObject(gameObject().name + " Shards");
  holder.layer = gameObject().layer;
  // Built inactive: a collider enabled before its hull is set would build an empty shape.
  holder.SetActive(false);
  shards.clear();
  for (size_t i = 0; i < cells.size(); ++i)
    shards.emplace_back(MakeShard(pane, cells[i], i, totalArea, material, holder));
  holder.SetActive(true);
}

bool GlassFracture::MeasurePane(Pane& pane) const {
  const Transform& t = transform();
  Vector3 boxSize = size, boxCenter;
  if (auto* box = GetComponent<BoxCollider>()) {
    boxSize = box->size;
    boxCenter = box->center;
  }
  const Vector3 scale = t.lossyScale();
  pane.dims = {std::fabs(boxSize.x * scale.x), std::fabs(boxSize.y * scale.y),
               std::fabs(boxSize.z * scale.z)};
  pane.offset = Vector3::Scale(boxCenter, scale);
  const Vector3& dims = pane.dims;
  if (dims.x <= 0 || dims.y <= 0 || dims.z <= 0) {
    Log::Warning("physics: '" + gameObject().path() +
                 "': GlassFracture has an empty pane, nothing to break");
    return false;
  }
  pane.thin = dims.x <= dims.y && dims.x <= dims.z ? 0 : (dims.y <= dims.z ? 1 : 2);
  pane.au = (pane.thin + 1) % 3;
  pane.av = (pane.thin + 2) % 3;
  pane.halfU = dims[pane.au] * 0.5f;
  pane.halfV = dims[pane.av] * 0.5f;
  pane.halfT = dims[pane.thin] * 0.5f;
  pane.rotation = t.rotation();
  pane.origin = t.position();
  return true;
}

std::shared_ptr<Material> GlassFracture::ShardMaterial() const {
  MeshRenderer* look = source.get();
  if (!look) {
    auto all = gameObject().GetComponentsInChildren<MeshRenderer>(true);
    look = all.empty() ? nullptr : all.front();
  }
  if (look) return look->sharedMaterial();
  Log::Warning("physics: '" + gameObject().path() +
               "': GlassFracture finds no MeshRenderer; shards are drawn white");
  return nullptr;
}

std::vector<GlassFracture::Cell> GlassFracture::SplitFace(const Pane& pane, int count) const {
  const float halfU = pane.halfU, halfV = pane.halfV;
  Random& random = engine().random();
  std::vector<Vec2> seeds(static_cast<size_t>(count));
  for (Vec2& s : seeds) {
    s.u = random.Range(-halfU, halfU);
    s.v = random.Range(-halfV, halfV);
  }
  std::vector<Cell> cells;
  for (size_t i = 0; i < seeds.size(); ++i) {
    std::vector<Vec2> poly{{-halfU, -halfV}, {halfU, -halfV}, {halfU, halfV}, {-halfU, halfV}};
    for (size_t j = 0; j < seeds.size() && poly.size() >= 3; ++j) {
      if (j == i) continue;
      // Two seeds drawn at one spot would clip each other away: the later one gives way.
      if (seeds[j].u == seeds[i].u && seeds[j].v == seeds[i].v) {
        if (j < i) poly.clear();
        continue;
      }
      poly = ClipByBisector(poly, seeds[i], seeds[j]);
    }
    if (poly.size() < 3) continue;
    Cell cell{poly, {}, 0};
    cell.area = AreaCentroid(poly, cell.centroid);
    if (cell.area <= 1e-9f) continue;
    cells.push_back(std::move(cell));
  }
  return cells;
}

GameObject& GlassFracture::MakeShard(const Pane& pane, const Cell& cell, size_t index,
                                     float totalArea, const std::shared_ptr<Material>& material,
                                     GameObject& holder) {
  const GameObject& owner = gameObject();
  const float halfT = pane.halfT;
  const size_t k = cell.poly.size();
  // Local geometry around the cell's centroid, in the pane's axes.
  auto mesh = std::make_shared<Mesh>();
  mesh->name = owner.name + " shard " + std::to_string(index + 1);
  std::vector<Vector3> hull;
  for (int side = 0; side < 2; ++side) {
    const float w = side == 0 ? -halfT : halfT;
    const float wIn = side == 0 ? -halfT + kColliderInset : halfT - kColliderInset;
    for (const Vec2& p : cell.poly) {
      const float du = p.u - cell.centroid.u, dv = p.v - cell.centroid.v;
      mesh->vertices.push_back(pane.ToPane(du, dv, w));
      const float len = std::sqrt(du * du + dv * dv);
      const float pull = len > kColliderInset * 2 ? (len - kColliderInset) / len : 0.5f;
      hull.push_back(
          pane.ToPane(du * pull, dv * pull, halfT > kColliderInset * 2 ? wIn : w * 0.5f));
    }
  }
  auto triangle = [&](uint32_t a, uint32_t b, uint32_t c, Vector3 outward) {
    const auto& v = mesh->vertices;
    if (Vector3::Dot(Vector3::Cross(v[b] - v[a], v[c] - v[a]), outward) < 0) std::swap(b, c);
    mesh->triangles.insert(mesh->triangles.end(), {a, b, c});
  };
  const Vector3 front = pane.ToPane(0, 0, -1), back = pane.ToPane(0, 0, 1);
  for (uint32_t j = 1; j + 1 < k; ++j) {
    triangle(0, j, j + 1, front);
    triangle(static_cast<uint32_t>(k), static_cast<uint32_t>(k + j),
             static_cast<uint32_t>(k + j + 1), back);
  }
  for (uint32_t j = 0; j < k; ++j) {
    const uint32_t n = static_cast<uint32_t>((j + 1) % k);
    const Vector3 mid = (mesh->vertices[j] + mesh->vertices[n]) * 0.5f;
    Vector3 outward{mid[0], mid[1], mid[2]};
    outward[pane.thin] = 0;
    triangle(j, n, static_cast<uint32_t>(k + n), outward);
    triangle(j, static_cast<uint32_t>(k + n), static_cast<uint32_t>(k + j), outward);
  }
  mesh->MakeFlatShaded();

  GameObject& shard =
      engine().CreateObject("Shard " + std::to_string(index + 1), &holder.transform());
  shard.layer = owner.layer;
  const Vector3 centre = pane.offset + pane.ToPane(cell.centroid.u, cell.centroid.v, 0);
  shard.transform().SetPositionAndRotation(pane.origin + pane.rotation * centre, pane.rotation);
  auto& renderer = shard.AddComponent<MeshRenderer>();
  renderer.SetMesh(mesh);
  if (material) renderer.SetSharedMaterial(material);
  auto& collider = shard.AddComponent<ConvexCollider>();
  collider.points = std::move(hull);
  auto& body = shard.AddComponent<Rigidbody>();
  body.mass = Mathf::Max(mass, 1e-3f) * (cell.area / totalArea);
  return shard;
}

void InstallFracture(Engine& engine) {
  engine.types().Add<GlassFracture>();
}

}  // namespace fw
