// Glass fracture: a pane broken into convex shards that are physics bodies and meshes at once.
// A module of its own, so the physics knows no renderer.
//
// In scenes:
//   {"type": "GlassFracture", "pieces": 20, "mass": 1, "size": [1, 1, 0.1], "source": "Pane/Model"}
#pragma once

#include <memory>
#include <vector>

#include "platform/core.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"

namespace fw {

/// Breaks a pane (the box collider on its object, or `size` when it has none) into convex shards:
/// a Voronoi split of the pane's face, seeded from the engine's random numbers, each cell cut
/// through the pane's thickness. Each shard is an object with a ConvexCollider, a Rigidbody (mass
/// by volume out of `mass`) and a MeshRenderer drawing its hull with the pane's material, on the
/// pane's layer, placed under a new root object "<pane> Shards". The colliders on the pane's object
/// are disabled (they would overlap every shard); hiding the pane's model is the caller's business.
class GlassFracture final : public Component {
  FW_COMPONENT(GlassFracture)
 public:
  int pieces = 20;
  /// Total mass of the shards.
  float mass = 1.0f;
  /// Used when the pane's object has no BoxCollider.
  Vector3 size{1, 1, 0.1f};
  /// The renderer whose material the shards carry; by default the first MeshRenderer on the pane
  /// or below it.
  Ref<MeshRenderer> source;
  bool fractured = false;
  std::vector<Ref<GameObject>> shards;

  static void Reflect(TypeBuilder<GlassFracture>& t) {
    t.Field("pieces", &GlassFracture::pieces)
        .Field("mass", &GlassFracture::mass)
        .Field("size", &GlassFracture::size)
        .Field("source", &GlassFracture::source)
        .Field("fractured", &GlassFracture::fractured)
        .Field("shards", &GlassFracture::shards)
        .Op("Initialize", &GlassFracture::Initialize);
  }
  /// Breaks the pane once; later calls do nothing.
  void Initialize();

 private:
  struct Pane;
  struct Cell;
  /// The pane's box in world units and its axes (thickness the thinnest); false when empty.
  bool MeasurePane(Pane& pane) const;
  /// The material the shards carry: the source renderer's, or none (white).
  std::shared_ptr<Material> ShardMaterial() const;
  /// The Voronoi cells of `count` seeds drawn over the face.
  std::vector<Cell> SplitFace(const Pane& pane, int count) const;
  /// One shard object under `holder`: its mesh, hull collider and share of the mass.
  GameObject& MakeShard(const Pane& pane, const Cell& cell, size_t index, float totalArea,
                        const std::shared_ptr<Material>& material, GameObject& holder);
};

/// Registers the fracture component type. Shards are bodies: the physics module must be there.
void InstallFracture(Engine& engine);

}  // namespace fw
