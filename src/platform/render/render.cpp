// Materials, the render components and the per-frame collection of what to draw.
//
// Collection culls each renderer by a bounding sphere against the camera's frustum, groups opaque
// items by mesh so a backend can draw each group in one instanced call, and sorts blended items
// back to front. Headless runs (no backend) prepare nothing for a frame nobody sees: the colour
// fields follow their materials every frame only while a trace watches them, and otherwise when
// someone asks (SyncFields, lastFrame); the draw list is made when someone asks for it.
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "platform/render/render.h"

#include "platform/core/headless.h"

namespace fw {

// ---- materials

Material::Material() : Material(Color::white()) {}

Material::Material(Color baseColor) {
  colors_.emplace_back(std::string(kBaseColor), baseColor);
  colors_.emplace_back(std::string(kEmissionColor), Color::black());
}

Color Material::GetColor(std::string_view property) const {
  for (const auto& [n, c] : colors_)
    if (n == property) return c;
  return Color::clear();
}

void Material::SetColor(std::string_view property, Color value) {
  for (auto& [n, c] : colors_)
    if (n == property) {
      c = value;
      return;
    }
  colors_.emplace_back(std::string(property), value);
}

bool Material::HasProperty(std::string_view property) const {
  return std::any_of(colors_.begin(), colors_.end(),
                     [&](const auto& p) { return p.first == property; });
}

namespace {

float MaxScale(const Matrix4x4& m) {
  const auto len = [&](size_t c) {
    return Vector3(m.m[c * 4], m.m[c * 4 + 1], m.m[c * 4 + 2]).magnitude();
  };
  return std::max({len(0), len(1), len(2)});
}

/// The ball around a mesh drawn with `model`; none at zero scale.
std::optional<Ball> BallOf(const Mesh& mesh, const Matrix4x4& model) {
  const float scale = MaxScale(model);
  if (scale <= 0) return std::nullopt;
  const Vector3 localCentre = (mesh.boundsMin() + mesh.boundsMax()) * 0.5f;
  return Ball{model.MultiplyPoint(localCentre),
              (mesh.boundsMax() - mesh.boundsMin()).magnitude() * 0.5f * scale};
}

}  // namespace

// ---- mesh renderer

void MeshRenderer::Reflect(TypeBuilder<MeshRenderer>& t) {
  t.Field("mesh", &MeshRenderer::mesh)
      .Field("color", &MeshRenderer::color)
      .Field("emission", &MeshRenderer::emission)
      .Field("transparent", &MeshRenderer::transparent)
      .Field("unlit", &MeshRenderer::unlit)
      .Field("blobShadow", &MeshRenderer::blobShadow)
      .Field("opacity", &MeshRenderer::opacity);
}

const std::shared_ptr<Material>& MeshRenderer::sharedMaterial() {
  if (!material_) {
    material_ = std::make_shared<Material>(color);
    material_->SetColor(Material::kEmissionColor, emission);
    material_->transparent = transparent;
    material_->unlit = unlit;
    synced_ = {color, emission, transparent, unlit};
  }
  return material_;
}

Material& MeshRenderer::material() {
  if (!ownsMaterial_) {
    material_ = std::make_shared<Material>(*sharedMaterial());
    ownsMaterial_ = true;
  }
  return *material_;
}

void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> m) {
  if (!m) m = std::make_shared<Material>();
  material_ = std::move(m);
  ownsMaterial_ = false;
  color = material_->color();
  emission = material_->GetColor(Material::kEmissionColor);
  transparent = material_->transparent;
  unlit = material_->unlit;
  synced_ = {color, emission, transparent, unlit};
}

void MeshRenderer::SyncFields() {
  Material& shared = *sharedMaterial();
  // A field written since the last sync (by a scene override or game code) wins over the
  // material; otherwise the fields follow the material.
  const Synced now{color, emission, transparent, unlit};
  if (!(now == synced_)) {
    Material& own = material();
    if (!(now.color == synced_.color)) own.SetColor(color);
    if (!(now.emission == synced_.emission)) own.SetColor(Material::kEmissionColor, emission);
    if (now.transparent != synced_.transparent) own.transparent = transparent;
    if (now.unlit != synced_.unlit) own.unlit = unlit;
  }
  const Material& m = ownsMaterial_ ? *material_ : shared;
  color = m.color();
  emission = m.GetColor(Material::kEmissionColor);
  transparent = m.transparent;
  unlit = m.unlit;
  synced_ = {color, emission, transparent, unlit};
}

std::optional<Ball> MeshRenderer::WorldBall() const {
  const auto& m = mesh.mesh;
  if (!m || !m->valid()) return std::nullopt;
  return BallOf(*m, transform().localToWorldMatrix());
}

// ---- camera

Camera* Camera::main(const Engine& engine) {
  // Worked out from the engine's index of active cameras (one or two) at every call: a remembered
  // answer would go stale when a tag is assigned, and tags are plain fields.
  Camera* first = nullptr;
  Camera* tagged = engine.FindObjectOfType<Camera>([&first](Camera& cam) {
    if (!cam.isActiveAndEnabled()) return false;
    if (!first) first = &cam;
    return cam.gameObject().CompareTag("MainCamera");
  });
  return tagged ? tagged : first;
}

float Camera::aspect() const {
  const Screen& s = engine().screen();
  return s.height > 0 ? static_cast<float>(s.width) / static_cast<float>(s.height) : 1.0f;
}

Matrix4x4 Camera::worldToCameraMatrix() const {
  return Matrix4x4::TRS(transform().position(), transform().rotation(), Vector3::one()).inverse();
}

Matrix4x4 Camera::projectionMatrix() const {
  // Left-handed view space (z forward) into GL's clip space, depth -1 at near and 1 at far.
  const float f = 1.0f / std::tan(fieldOfView * Mathf::Deg2Rad * 0.5f);
  const float n = nearClipPlane, fa = farClipPlane;
  Matrix4x4 p;
  std::fill(std::begin(p.m), std::end(p.m), 0.0f);
  p.m[0] = f / aspect();
  p.m[5] = f;
  p.m[10] = (fa + n) / (fa - n);
  p.m[11] = 1.0f;
  p.m[14] = -2.0f * fa * n / (fa - n);
  return p;
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
  const Vector3 v = worldToCameraMatrix().MultiplyPoint(world);
  const float f = 1.0f / std::tan(fieldOfView * Mathf::Deg2Rad * 0.5f);
  const float z = std::fabs(v.z) > 1e-6f ? v.z : 1e-6f;
  return {(v.x * f / aspect() / z + 1.0f) * 0.5f, (v.y * f / z + 1.0f) * 0.5f, v.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
  const Vector3 vp = WorldToViewportPoint(world);
  const Screen& s = engine().screen();
  return {vp.x * static_cast<float>(s.width), vp.y * static_cast<float>(s.height), vp.z};
}

ViewFrustum Camera::frustum() const {
  ViewFrustum fr;
  fr.view = worldToCameraMatrix();
  fr.ty = std::tan(fieldOfView * Mathf::Deg2Rad * 0.5f);
  fr.tx = fr.ty * aspect();
  fr.sx = std::sqrt(1 + fr.tx * fr.tx);
  fr.sy = std::sqrt(1 + fr.ty * fr.ty);
  fr.n = nearClipPlane;
  fr.f = farClipPlane;
  return fr;
}

bool ViewFrustum::Sees(Vector3 centre, float radius) const {
  const Vector3 v = view.MultiplyPoint(centre);
  if (v.z + radius < n || v.z - radius > f) return false;
  if (std::fabs(v.x) > v.z * tx + radius * sx) return false;
  if (std::fabs(v.y) > v.z * ty + radius * sy) return false;
  if (v.magnitude() - radius > fogEnd) return false;
  return true;
}

Vector3 Camera::ViewportToWorldPoint(Vector3 viewport) const {
  const float f = 1.0f / std::tan(fieldOfView * Mathf::Deg2Rad * 0.5f);
  const float z = viewport.z;
  const Vector3 local{(viewport.x * 2 - 1) * z * aspect() / f, (viewport.y * 2 - 1) * z / f, z};
  return transform().position() + transform().rotation() * local;
}

// ---- burst

void Burst::Reflect(TypeBuilder<Burst>& t) {
  t.Field("count", &Burst::count)
      .Field("mesh", &Burst::mesh)
      .Field("color", &Burst::color)
      .Field("endColor", &Burst::endColor)
      .Field("speed", &Burst::speed)
      .Field("speedSpread", &Burst::speedSpread)
      .Field("upward", &Burst::upward)
      .Field("size", &Burst::size)
      .Field("lifetime", &Burst::lifetime)
      .Field("gravity", &Burst::gravity)
      .Field("playOnEnable", &Burst::playOnEnable)
      .Field("repeatEvery", &Burst::repeatEvery)
      .Field("playing", &Burst::playing)
      .Op("Play", &Burst::Play);
}

void Burst::Play() {
  Random& rng = engine().random();
  const Vector3 origin = transform().position();
  // The burst follows its object's world scale: twice the scale flings pieces twice as big twice
  // as far, in the same time.
  const float k = MaxScale(transform().localToWorldMatrix());
  playScale_ = k;
  pieces_.clear();
  pieces_.reserve(static_cast<size_t>(std::max(count, 0)));
  for (int i = 0; i < count; ++i) {
    Vector3 d = rng.onUnitSphere();
    d.y = Mathf::LerpUnclamped(d.y, std::fabs(d.y), upward) + upward * 0.5f;
    const float s = k * speed * (1.0f + speedSpread * rng.Range(-1.0f, 1.0f));
    Piece p;
    p.position = origin;
    p.velocity = d.normalized() * s;
    p.spinAxis = rng.onUnitSphere();
    p.spin = rng.Range(180.0f, 720.0f);
    p.scale = k * rng.Range(0.6f, 1.0f);
    pieces_.push_back(p);
  }
  playing = !pieces_.empty();
  sincePlay_ = 0;
}

void Burst::OnFrame() {
  const float dt = engine().time().deltaTime;
  sincePlay_ += dt;
  if (repeatEvery > 0 && sincePlay_ >= repeatEvery) Play();
  if (pieces_.empty()) return;
  for (Piece& p : pieces_) {
    p.age += dt;
    p.velocity.y -= gravity * playScale_ * dt;
    p.position += p.velocity * dt;
  }
  std::erase_if(pieces_, [&](const Piece& p) { return p.age >= lifetime; });
  playing = !pieces_.empty();
}

Color Burst::ColorAt(float age) const {
  const float t = lifetime > 0 ? Mathf::Clamp01(age / lifetime) : 1.0f;
  // Hold the start colour for the first half, then fade: bits read as solid before they vanish.
  return Color::Lerp(color, endColor, std::max(0.0f, t * 2 - 1));
}

// ---- collection

namespace {

/// Where the frame is seen from: the frustum items are culled by and the way depth is measured.
struct Viewpoint {
  ViewFrustum frustum;
  Vector3 forward = Vector3::forward();
};

void ClearFrame(FrameView& out) {
  out.opaque.clear();
  out.transparent.clear();
  out.seeThrough.clear();
  out.shadows.clear();
  out.lines.clear();
  out.keepAlive.clear();
}

void ReadLook(Engine& engine, FrameView& out) {
  if (auto* settings = engine.FindObjectOfType<RenderSettings>())
    out.look = static_cast<const SceneLook&>(*settings);  // its look, not the component
  else
    out.look = SceneLook{};
  if (auto* light = engine.FindObjectOfType<Light>(); light && light->isActiveAndEnabled()) {
    out.lightDirection = light->transform().forward();
    out.lightColor = light->color * light->intensity;
  } else {
    out.lightDirection = Vector3(0.35f, -1.0f, 0.55f).normalized();
    out.lightColor = Color::white();
  }
}

/// Fills the frame's camera fields; the look must be read first (the fog bounds the frustum).
Viewpoint ReadCamera(const Camera* cam, FrameView& out) {
  out.hasCamera = cam != nullptr;
  Viewpoint at;
  if (!cam) return at;
  ViewFrustum& fr = at.frustum;
  fr = cam->frustum();
  out.view = fr.view;
  out.projection = cam->projectionMatrix();
  out.cameraPosition = cam->transform().position();
  at.forward = cam->transform().forward();
  // Fogged away entirely only where fog and sky meet in one colour.
  if (out.look.fogEnd > out.look.fogStart && out.look.fogColor == out.look.skyHorizon)
    fr.fogEnd = out.look.fogEnd;
  return at;
}

/// The renderer's blob shadow on the shadow plane, when it is close enough above it to cast one.
void AddBlobShadow(const MeshRenderer& r, const Mesh& mesh, Vector3 centre, FrameView& out) {
  const float height = centre.y - out.look.shadowHeight;
  const float fade = Mathf::Clamp01(1.0f - height / 6.0f);
  const Vector3 ext =
      Vector3::Scale(mesh.boundsMax() - mesh.boundsMin(), r.transform().lossyScale());
  if (fade > 0 && height > -0.5f)
    out.shadows.push_back({Vector3(centre.x, out.look.shadowHeight + 0.01f, centre.z),
                           0.6f * std::max(ext.x, ext.z) * (0.8f + 0.2f * fade),
                           out.look.shadowStrength * fade});
}

void CollectRenderers(Engine& engine, const Viewpoint& at, FrameView& out) {
  for (MeshRenderer* r : engine.FindObjectsOfType<MeshRenderer>()) {
    if (!r->isActiveAndEnabled()) continue;
    const auto& mesh = r->mesh.mesh;
    if (!out.hasCamera || !mesh || !mesh->valid()) continue;
    DrawItem item;
    item.model = r->transform().localToWorldMatrix();
    const std::optional<Ball> ball = BallOf(*mesh, item.model);
    if (!ball) continue;  // scaled to nothing: neither the mesh nor its shadow
    const Vector3 centre = ball->centre;
    const float radius = ball->radius;
    if (r->opacity <= 0.0f) continue;  // hidden, shadow and all
    if (r->blobShadow) AddBlobShadow(*r, *mesh, centre, out);
    if (!at.frustum.Sees(centre, radius)) continue;
    const Material& m = *r->sharedMaterial();
    item.mesh = mesh.get();
    item.color = m.color();
    item.emission = m.GetColor(Material::kEmissionColor);
    item.unlit = m.unlit;
    item.depth = Vector3::Dot(centre - out.cameraPosition, at.forward);
    if (item.color.a <= 0.0f && !m.blended()) continue;
    if (r->opacity < 1.0f) {
      item.color.a *= r->opacity;
      out.seeThrough.push_back(item);
    } else {
      (m.blended() ? out.transparent : out.opaque).push_back(item);
    }
    out.keepAlive.push_back(mesh);
  }
}

void CollectBursts(Engine& engine, const Viewpoint& at, FrameView& out) {
  for (Burst* b : engine.FindObjectsOfType<Burst>()) {
    if (!b->isActiveAndEnabled() || !out.hasCamera || !b->mesh.mesh || !b->mesh.mesh->valid())
      continue;
    out.keepAlive.push_back(b->mesh.mesh);
    for (const Burst::Piece& p : b->pieces()) {
      const float life = b->lifetime > 0 ? Mathf::Clamp01(p.age / b->lifetime) : 1.0f;
      const float s = b->size * p.scale * (1.0f - life * life);
      if (s <= 0 || !at.frustum.Sees(p.position, s)) continue;
      DrawItem item;
      item.mesh = b->mesh.mesh.get();
      item.model = Matrix4x4::TRS(p.position, Quaternion::AngleAxis(p.spin * p.age, p.spinAxis),
                                  Vector3::one() * s);
      item.color = b->ColorAt(p.age);
      item.emission = item.color * 0.35f;
      item.emission.a = 1;
      item.depth = Vector3::Dot(p.position - out.cameraPosition, at.forward);
      (item.color.a < 0.999f ? out.transparent : out.opaque).push_back(item);
    }
  }
}

void SortForDrawing(FrameView& out) {
  // Front to back, then each mesh's run where its nearest item falls.
  std::stable_sort(out.opaque.begin(), out.opaque.end(),
                   [](const DrawItem& a, const DrawItem& b) { return a.depth < b.depth; });
  std::unordered_map<const Mesh*, size_t> runOf;
  for (const DrawItem& it : out.opaque) runOf.try_emplace(it.mesh, runOf.size());
  std::stable_sort(out.opaque.begin(), out.opaque.end(), [&](const DrawItem& a, const DrawItem& b) {
    return runOf[a.mesh] < runOf[b.mesh];
  });
  std::stable_sort(out.transparent.begin(), out.transparent.end(),
                   [](const DrawItem& a, const DrawItem& b) { return a.depth > b.depth; });
  // Depth decides which surface shows, so only the runs of one mesh matter.
  std::stable_sort(out.seeThrough.begin(), out.seeThrough.end(),
                   [](const DrawItem& a, const DrawItem& b) { return a.mesh < b.mesh; });
}

}  // namespace

void RenderModule::SyncFields(Engine& engine) {
  for (MeshRenderer* r : engine.FindObjectsOfType<MeshRenderer>())
    if (r->isActiveAndEnabled()) r->SyncFields();
}

void RenderModule::Collect(Engine& engine, FrameView& out) const {
  SyncFields(engine);
  CollectSynced(engine, out);
}

bool RenderModule::FieldsWatched(Engine& engine) {
  const Trace* trace = engine.GetModule<Trace>();
  return trace && trace->WatchesFieldsOf(TypeOf<MeshRenderer>());
}

void RenderModule::CollectSynced(Engine& engine, FrameView& out) const {
  ClearFrame(out);
  ReadLook(engine, out);
  const Viewpoint at = ReadCamera(Camera::main(engine), out);
  CollectRenderers(engine, at, out);
  CollectBursts(engine, at, out);
  SortForDrawing(out);
  if (engine.debugView()) {
    DebugLineList lines(out.lines);
    engine.DrawDebug(lines);
  }
}

void RenderModule::Render(Engine& engine) {
  engine_ = &engine;
  if (!backend_) {
    // Nobody sees this frame: the fields follow their materials only for a trace that reads them.
    if (FieldsWatched(engine)) SyncFields(engine);
    frameStale_ = true;
    return;
  }
  SyncFields(engine);
  CollectSynced(engine, frame_);
  frameStale_ = false;
  backend_->DrawScene(frame_, engine.screen());
}

const FrameView& RenderModule::lastFrame() {
  if (frameStale_ && engine_) {
    Collect(*engine_, frame_);
    frameStale_ = false;
  }
  return frame_;
}

RenderModule& InstallRender(Engine& engine) {
  RegisterRenderComponents(engine.types());
  return static_cast<RenderModule&>(engine.AddModule(std::make_unique<RenderModule>()));
}

void RegisterRenderComponents(TypeRegistry& types) {
  types.Add<MeshRenderer>();
  types.Add<Camera>();
  types.Add<Light>();
  types.Add<RenderSettings>();
  types.Add<Burst>();
}

}  // namespace fw
