// The 3D scene as the renderer sees it: meshes, materials, mesh renderers, the camera, the light
// and the look of the sky, and bursts of flung pieces. Nothing here touches GL: the RenderModule
// collects what to draw every frame and hands it to a RenderBackend (the GL one in render/gl/, or
// none in a headless run), so scenes with renderers load, run and trace the same way with or
// without a window.
//
// Materials carry named colour properties ("_BaseColor" with alpha, "_EmissionColor"). A renderer
// draws with its shared material until someone asks for material(): from then on it owns a copy, so
// changing it changes this object only. SetSharedMaterial puts one material on several renderers,
// and a change to it shows on all of them. A template copy shares the template's material until it
// asks for its own. A material is drawn in the alpha-blended pass when its base colour's alpha is
// below 1 or it is marked transparent; that pass is sorted back to front.
//
// In scenes:
//   {"type": "MeshRenderer", "mesh": "Cube", "color": [1, 0.5, 0], "emission": "#000000",
//    "transparent": false, "blobShadow": true, "opacity": 1}
//   {"type": "MeshRenderer", "mesh": {"vertices": [[x,y,z], ...], "triangles": [0, 1, 2, ...]}}
// "color" and "emission" are the renderer's material colours: read from the scene when the material
// is made, and kept equal to the drawn material afterwards, so a trace watching them sees tweens.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core.h"

namespace fw {

// ---- meshes -------------------------------------------------------------------------------------

/// Triangles with per-vertex normals, in the object's local space. Change the arrays, then call
/// MarkChanged (or a Recalculate function) so the renderer uploads the new data.
class Mesh {
 public:
  std::string name;
  std::vector<Vector3> vertices;
  std::vector<Vector3> normals;
  std::vector<uint32_t>
      triangles;  // three vertex indices per triangle, clockwise seen from outside

  /// One of Cube, Sphere, Capsule, Cylinder, Plane, Quad (the shapes and sizes game code expects:
  /// unit cube, sphere of diameter 1, capsule 2 high, cylinder 2 high, plane 10 x 10 facing up,
  /// quad 1 x 1 facing -z); nullptr for any other name. Primitives are shared and must not change.
  static std::shared_ptr<const Mesh> Primitive(std::string_view name);
  static const std::vector<std::string_view>& PrimitiveNames();

  /// Smooth normals: each vertex the normalised sum of its triangles' normals.
  void RecalculateNormals();
  /// Splits shared vertices so every triangle has its own, facing its own way (shards, gems).
  void MakeFlatShaded();
  void RecalculateBounds();
  void MarkChanged() { ++version_; }

  Vector3 boundsMin() const { return boundsMin_; }
  Vector3 boundsMax() const { return boundsMax_; }
  /// Counts every change, so a backend knows when to upload again.
  uint64_t version() const { return version_; }
  /// An empty or malformed mesh (indices out of range, normals missing) is not drawn. Checked
  /// once per version: every frame asks it of every renderer.
  bool valid() const;

 private:
  Vector3 boundsMin_, boundsMax_;
  uint64_t version_ = 1;
  struct ValidCheck {
    uint64_t version = 0;
    size_t vertices = 0, normals = 0, triangles = 0;
    bool valid = false;
  };
  mutable ValidCheck checked_;
};

// ---- materials ----------------------------------------------------------------------------------

class Material {
 public:
  static constexpr std::string_view kBaseColor = "_BaseColor";
  static constexpr std::string_view kEmissionColor = "_EmissionColor";

  Material();
  explicit Material(Color baseColor);

  std::string name;
  /// Drawn in the blended pass even at full alpha (glass that fades in).
  bool transparent = false;
  /// Ignores the light: flat colour, as for glowing bits and the sky-lit celebration.
  bool unlit = false;

  /// The named colour; black with zero alpha when the material has no such property.
  Color GetColor(std::string_view property) const;
  void SetColor(std::string_view property, Color value);
  bool HasProperty(std::string_view property) const;
  Color color() const { return GetColor(kBaseColor); }
  void SetColor(Color c) { SetColor(kBaseColor, c); }
  bool blended() const { return transparent || color().a < 0.999f; }
  const std::vector<std::pair<std::string, Color>>& properties() const { return colors_; }

 private:
  std::vector<std::pair<std::string, Color>> colors_;
};

/// A mesh chosen in data: a primitive by name, or one built from listed vertices and triangles.
struct MeshSlot {
  std::shared_ptr<const Mesh> mesh;
};
template <>
struct FieldCodec<MeshSlot> {
  static Json Write(const MeshSlot& s);
  static void Read(MeshSlot& s, const Json& j, ReadContext& c);
};

/// A ball in world space: how culling sees a drawn thing.
struct Ball {
  Vector3 centre;
  float radius = 0;
};

// ---- components ---------------------------------------------------------------------------------

class MeshRenderer final : public Component {
  FW_COMPONENT(MeshRenderer)
 public:
  MeshSlot mesh{Mesh::Primitive("Cube")};
  Color color = Color::white();
  Color emission = Color::black();
  bool transparent = false;
  bool unlit = false;
  /// A soft dark disc on the ground under the object.
  bool blobShadow = false;
  /// Below 1 the object is drawn see-through, as one surface: only its nearest faces, blended at
  /// this opacity after everything else, so what stands behind it shows and its own inside (and
  /// other see-through objects behind it) does not. Being last, it also covers a blended object
  /// (glass) in front of it. Independent of the material, which may be shared; 0 hides it.
  float opacity = 1;

  static void Reflect(TypeBuilder<MeshRenderer>& t);

  /// This renderer's own material (made on first use from the shared one): change it freely.
  Material& material();
  /// The material drawn; shared with other renderers when it was given with SetSharedMaterial.
  const std::shared_ptr<Material>& sharedMaterial();
  /// Draws with `m`; later changes to `m` show on every renderer that shares it.
  void SetSharedMaterial(std::shared_ptr<Material> m);
  void SetMesh(std::shared_ptr<const Mesh> m) { mesh.mesh = std::move(m); }

  /// Called by the render module: colour fields follow the drawn material.
  void SyncFields();

  /// The ball around the drawn mesh in world space; none without a valid mesh or at zero scale.
  std::optional<Ball> WorldBall() const;

 private:
  struct Synced {
    Color color, emission;
    bool transparent = false, unlit = false;
    bool operator==(const Synced&) const = default;
  };
  std::shared_ptr<Material> material_;
  bool ownsMaterial_ = false;
  Synced synced_;
};

/// A camera's view volume at one moment: what lies between its near and far planes inside its
/// field of view, and (when the fog meets the sky in one colour) no further than the fog's end.
struct ViewFrustum {
  Matrix4x4 view;
  float tx = 1, ty = 1, sx = 1, sy = 1, n = 0.3f, f = 500;
  /// Past this distance from the camera everything is the fog's colour, which is the horizon's.
  float fogEnd = 1e30f;
  /// Whether any part of the ball may be seen (conservative near the corners).
  bool Sees(Vector3 centre, float radius) const;
};

/// A perspective camera. The main camera is the first active one tagged "MainCamera", or else the
/// first active one.
class Camera final : public Component {
  FW_COMPONENT(Camera)
 public:
  /// Vertical field of view in degrees.
  float fieldOfView = 60.0f;
  float nearClipPlane = 0.3f;
  float farClipPlane = 500.0f;

  static void Reflect(TypeBuilder<Camera>& t) {
    t.Field("fieldOfView", &Camera::fieldOfView)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane);
  }

  static Camera* main(const Engine& engine);
  float aspect() const;
  Matrix4x4 worldToCameraMatrix() const;
  Matrix4x4 projectionMatrix() const;
  /// Viewport coordinates (0..1 from the bottom-left) and, in z, the distance in front of the
  /// camera.
  Vector3 WorldToViewportPoint(Vector3 world) const;
  /// Screen pixels (origin bottom-left) and distance in z.
  Vector3 WorldToScreenPoint(Vector3 world) const;
  /// The world point at viewport (x, y) and distance z in front of the camera.
  Vector3 ViewportToWorldPoint(Vector3 viewport) const;
  /// The view volume as the camera stands now, without fog: what a frame draws from it is inside.
  ViewFrustum frustum() const;
};

/// The directional light: it shines along its object's forward axis.
class Light final : public Component {
  FW_COMPONENT(Light)
 public:
  Color color = Color::white();
  float intensity = 1.0f;

  static void Reflect(TypeBuilder<Light>& t) {
    t.Field("color", &Light::color).Field("intensity", &Light::intensity);
  }
};

/// The look around the scene: ambient light, a sky gradient meeting a fog colour at the horizon,
/// and where blob shadows fall.
struct SceneLook {
  Color ambientSky = Color::FromBytes(200, 212, 235);
  Color ambientGround = Color::FromBytes(150, 140, 128);
  Color skyTop = Color::FromBytes(84, 156, 240);
  Color skyHorizon = Color::FromBytes(206, 232, 252);
  Color fogColor = Color::FromBytes(206, 232, 252);
  float fogStart = 40.0f;
  float fogEnd = 160.0f;
  /// Height of the ground that blob shadows fall on.
  float shadowHeight = 0.0f;
  float shadowStrength = 0.35f;
};

/// The scene's SceneLook; one per scene, and without one the defaults hold.
class RenderSettings final : public Component, public SceneLook {
  FW_COMPONENT(RenderSettings)
 public:
  static void Reflect(TypeBuilder<RenderSettings>& t) {
    t.Field("ambientSky", &SceneLook::ambientSky)
        .Field("ambientGround", &SceneLook::ambientGround)
        .Field("skyTop", &SceneLook::skyTop)
        .Field("skyHorizon", &SceneLook::skyHorizon)
        .Field("fogColor", &SceneLook::fogColor)
        .Field("fogStart", &SceneLook::fogStart)
        .Field("fogEnd", &SceneLook::fogEnd)
        .Field("shadowHeight", &SceneLook::shadowHeight)
        .Field("shadowStrength", &SceneLook::shadowStrength);
  }
};

/// Pieces flung out from the object when it becomes active (and on Play): they fly under gravity,
/// spin, shrink and fade, then the burst is over. Seeded from the engine's random numbers, so a
/// headless run repeats exactly.
class Burst final : public Component {
  FW_COMPONENT(Burst)
 public:
  int count = 24;
  MeshSlot mesh{Mesh::Primitive("Cube")};
  Color color = Color::FromBytes(255, 190, 60);
  /// The end colour the pieces fade to (alpha included).
  Color endColor = Color(1, 0.4f, 0.1f, 0);
  float speed = 6.0f;
  float speedSpread = 0.5f;
  /// Flings mostly upward when 1, in every direction when 0.
  float upward = 0.5f;
  float size = 0.25f;
  float lifetime = 1.2f;
  float gravity = 9.81f;
  bool playOnEnable = true;
  /// Plays again this many seconds after each start; 0 plays once.
  float repeatEvery = 0;
  bool playing = false;

  static void Reflect(TypeBuilder<Burst>& t);
  void Play();
  void OnEnable() override {
    if (playOnEnable) Play();
  }
  void OnFrame() override;

  struct Piece {
    Vector3 position, velocity, spinAxis;
    float spin = 0, age = 0, scale = 1;
  };
  const std::vector<Piece>& pieces() const { return pieces_; }
  /// The colour of a piece of that age (fades and shifts towards endColor).
  Color ColorAt(float age) const;

 private:
  std::vector<Piece> pieces_;
  float sincePlay_ = 0;
  float playScale_ = 1;  // the object's world scale at the last Play
};

// ---- what a backend draws -----------------------------------------------------------------------

struct DrawItem {
  const Mesh* mesh = nullptr;
  Matrix4x4 model;
  Color color;
  Color emission;
  bool unlit = false;
  float depth = 0;  // distance along the camera's view, for sorting
};

struct BlobShadow {
  Vector3 centre;
  float radius = 0.5f;
  float strength = 0.35f;
};

/// One frame of the 3D scene, ready to draw.
struct FrameView {
  bool hasCamera = false;
  Matrix4x4 view, projection;
  Vector3 cameraPosition;
  Vector3 lightDirection{0.35f, -1.0f, 0.55f};  // the way the light travels
  Color lightColor = Color::white();
  SceneLook look;
  /// Front to back by runs of one mesh (so each run draws in one call): the run of the nearest
  /// item first, and front to back inside a run, so near objects hide the pixels behind them.
  std::vector<DrawItem> opaque;
  std::vector<DrawItem> transparent;  // back to front
  /// Renderers drawn at an opacity below 1: one surface each pixel, over everything else.
  std::vector<DrawItem> seeThrough;
  std::vector<BlobShadow> shadows;
  std::vector<DebugLine> lines;
  /// The meshes the items point at stay alive until the frame is drawn.
  std::vector<std::shared_ptr<const Mesh>> keepAlive;
};

/// Draws frames; the GL backend is one, tests may add their own.
class RenderBackend {
 public:
  virtual ~RenderBackend() = default;
  virtual void DrawScene(const FrameView& frame, const Screen& screen) = 0;
};

/// Stage 9's scene pass: collects renderers, bursts and shadows through the main camera, and the
/// modules' debug lines while the engine's debug view is on, and hands them to the backend. Without
/// a backend (a headless run) nobody sees the frame and nothing is prepared for it: the colour
/// fields follow their materials every frame only while a trace watches MeshRenderer fields, and
/// the frame is collected when lastFrame() asks for it.
class RenderModule final : public EngineModule {
 public:
  void SetBackend(RenderBackend* backend) { backend_ = backend; }

  void Render(Engine& engine) override;
  /// The frame as drawn last, or, without a backend, as the scene stands now (for tests and
  /// tools).
  const FrameView& lastFrame();

  /// Brings colour fields in line with materials, then collects without drawing.
  void Collect(Engine& engine, FrameView& out) const;
  /// Brings every live renderer's colour fields in line with its material now: headless code that
  /// reads them between drawn frames asks first. A field written since the last sync wins.
  static void SyncFields(Engine& engine);

 private:
  /// Whether a trace reads the renderers' fields, so a headless frame keeps them in line.
  static bool FieldsWatched(Engine& engine);
  void CollectSynced(Engine& engine, FrameView& out) const;

  RenderBackend* backend_ = nullptr;
  Engine* engine_ = nullptr;  // of the last Render, for a collection lastFrame() asks for
  bool frameStale_ = false;
  FrameView frame_;
};

void RegisterRenderComponents(TypeRegistry& types);
/// Registers the render component types and adds the render module (the scene pass).
RenderModule& InstallRender(Engine& engine);

}  // namespace fw
