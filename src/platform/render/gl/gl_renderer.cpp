#include "platform/render/gl/gl_renderer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

#include "platform/render/gl/text.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_ONLY_PNG
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace fw {

namespace {

// Soft look: wrapped diffuse (no hard terminator), a sky/ground ambient, a faint rim, linear fog.
// In a software rasteriser the pixel stage is the cost, so what varies slowly is done per vertex:
// the diffuse and ambient terms (exact on flat faces, where the normal is one); the rim and the
// fog depend on the view and stay per pixel, from the interpolated way to the camera.
constexpr const char* kLitVs = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aM0;
layout(location = 3) in vec4 aM1;
layout(location = 4) in vec4 aM2;
layout(location = 5) in vec4 aM3;
layout(location = 6) in vec4 aColor;
layout(location = 7) in vec4 aEmission;
layout(location = 8) in vec3 aN0;
layout(location = 9) in vec3 aN1;
layout(location = 10) in vec3 aN2;
uniform mat4 uViewProj;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec3 uCameraPos;
out vec3 vNormal;
out vec3 vToCamera;
out vec4 vColor;
flat out float vRim;  // one value per object: not interpolated
void main() {
  mat4 m = mat4(aM0, aM1, aM2, aM3);
  vec4 w = m * vec4(aPos, 1.0);
  vec3 n = normalize(mat3(aN0, aN1, aN2) * aNormal);
  float wrap = clamp(dot(n, -uLightDir) * 0.6 + 0.4, 0.0, 1.0);
  vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
  vec3 lit = aColor.rgb * (ambient * 0.5 + uLightColor * wrap * wrap * 0.7);
  vColor = vec4(mix(lit, aColor.rgb, aEmission.a) + aEmission.rgb, aColor.a);
  vRim = (1.0 - aEmission.a) * 0.15;
  vNormal = n;
  vToCamera = uCameraPos - w.xyz;
  gl_Position = uViewProj * w;
}
)";

constexpr const char* kLitFs = R"(#version 300 es
precision mediump float;
in vec3 vNormal;
in highp vec3 vToCamera;
in vec4 vColor;
flat in float vRim;
uniform vec3 uFogColor;
uniform vec2 uFog;  // start, 1 / (end - start)
out vec4 outColor;
void main() {
  // The cosine between the normal and the way to the camera with one inverse square root for
  // both lengths; the distance is still wanted for the fog.
  highp float dd = dot(vToCamera, vToCamera);
  highp float d = sqrt(dd);
  float r = 1.0 - clamp(dot(vNormal, vToCamera) * inversesqrt(dot(vNormal, vNormal) * dd), 0.0, 1.0);
  vec3 c = vColor.rgb + r * r * r * vRim;
  float f = clamp((d - uFog.x) * uFog.y, 0.0, 1.0);
  outColor = vec4(mix(c, uFogColor, f), vColor.a);
}
)";

// The sky fills what the scene left empty: drawn after the opaque pass at the far plane, so the
// depth test skips every pixel an object covers. The way through a pixel is linear across the
// screen, so it is made per vertex.
constexpr const char* kSkyVs = R"(#version 300 es
uniform mat4 uInvViewProj;
uniform vec3 uCameraPos;
out vec3 vDir;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vec4 w = uInvViewProj * vec4(p, 1.0, 1.0);
  vDir = w.xyz / w.w - uCameraPos;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

constexpr const char* kSkyFs = R"(#version 300 es
precision mediump float;
in vec3 vDir;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uBelow;
out vec4 outColor;
void main() {
  float y = normalize(vDir).y;
  vec3 c = y >= 0.0 ? mix(uHorizon, uTop, smoothstep(0.0, 0.4, y)) : mix(uHorizon, uBelow, smoothstep(0.0, 0.3, -y));
  outColor = vec4(c, 1.0);
}
)";

// The scene drawn below full scale, stretched over the screen: one triangle covering it, sampled
// with linear filtering (a textured draw: glBlitFramebuffer's scaling takes half again as long
// on a software rasteriser, and is no faster on a phone's GPU).
constexpr const char* kPresentVs = R"(#version 300 es
out vec2 vUv;
void main() {
  vUv = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  gl_Position = vec4(vUv * 2.0 - 1.0, 0.0, 1.0);
}
)";

constexpr const char* kPresentFs = R"(#version 300 es
precision mediump float;
in vec2 vUv;
uniform sampler2D uScene;
out vec4 outColor;
void main() {
  outColor = texture(uScene, vUv);
}
)";

constexpr const char* kShadowVs = R"(#version 300 es
layout(location = 0) in vec4 aBlob;
layout(location = 1) in float aStrength;
uniform mat4 uViewProj;
out vec2 vLocal;
out float vStrength;
void main() {
  vec2 corner = vec2(float((gl_VertexID & 1) * 2 - 1), float((gl_VertexID >> 1) * 2 - 1));
  vLocal = corner;
  vStrength = aStrength;
  gl_Position = uViewProj * vec4(aBlob.xyz + vec3(corner.x, 0.0, corner.y) * aBlob.w, 1.0);
}
)";

constexpr const char* kShadowFs = R"(#version 300 es
precision mediump float;
in vec2 vLocal;
in float vStrength;
out vec4 outColor;
void main() {
  float r = length(vLocal);
  outColor = vec4(0.12, 0.14, 0.25, vStrength * (1.0 - smoothstep(0.25, 1.0, r)));
}
)";

constexpr const char* kLineVs = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProj;
out vec4 vColor;
void main() {
  vColor = aColor;
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

constexpr const char* kLineFs = R"(#version 300 es
precision mediump float;
in vec4 vColor;
out vec4 outColor;
void main() { outColor = vColor; }
)";

constexpr const char* kUiVs = R"(#version 300 es
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

constexpr const char* kUiFs = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 outColor;
void main() { outColor = texture(uTexture, vUv) * vColor; }
)";

Result<GLuint> Compile(GLenum kind, const char* src) {
  GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    glDeleteShader(s);
    return Status::Error(std::string("shader: ") + log);
  }
  return s;
}

Result<GLuint> Link(const char* vs, const char* fs) {
  // Both stages are compiled even when the first fails, so one error names every broken stage.
  Result<GLuint> v = Compile(GL_VERTEX_SHADER, vs), f = Compile(GL_FRAGMENT_SHADER, fs);
  if (!v.ok() || !f.ok()) {
    if (v.ok()) glDeleteShader(*v);
    if (f.ok()) glDeleteShader(*f);
    return Status::Error(v.message() + f.message());
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, *v);
  glAttachShader(p, *f);
  glLinkProgram(p);
  glDeleteShader(*v);
  glDeleteShader(*f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    glDeleteProgram(p);
    return Status::Error(std::string("program: ") + log);
  }
  return p;
}

void SetVec3(GLint at, Vector3 v) {
  glUniform3f(at, v.x, v.y, v.z);
}
void SetRgb(GLint at, Color c) {
  glUniform3f(at, c.r, c.g, c.b);
}
void SetMat(GLint at, const Matrix4x4& m) {
  glUniformMatrix4fv(at, 1, GL_FALSE, m.m);
}

/// A program and its uniforms' locations, looked up once when it is linked.
template <size_t N>
struct Program {
  GLuint id = 0;
  std::array<GLint, N> at{};
  Status Link(const char* vs, const char* fs, const std::array<const char*, N>& names) {
    Result<GLuint> linked = ::fw::Link(vs, fs);
    id = linked.ok() ? *linked : 0;
    for (size_t i = 0; i < N; ++i) at[i] = id ? glGetUniformLocation(id, names[i]) : -1;
    return std::move(linked).status();
  }
};

struct GpuMesh {
  std::weak_ptr<const Mesh> source;
  uint64_t version = 0;
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei indices = 0;
};

constexpr int kInstanceFloats = 36;
constexpr int kInstanceAttributes = 9;

/// The inverse transpose of the model matrix's upper 3 x 3 (normals under uneven scale), made
/// per object on the CPU: in a software renderer the vertex stage is the expensive one.
void NormalMatrix(const Matrix4x4& m, float out[12]) {
  const float a = m.m[0], b = m.m[4], c = m.m[8];
  const float d = m.m[1], e = m.m[5], f = m.m[9];
  const float g = m.m[2], h = m.m[6], i = m.m[10];
  const float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
  const float det = a * A + b * B + c * C;
  const float k = std::fabs(det) > 1e-12f ? 1.0f / det : 0.0f;
  // (M^-1)^T is the cofactor matrix over the determinant; cof[r][c] is element (r, c)'s cofactor.
  const float cof[3][3] = {{A, B, C},
                           {-(b * i - c * h), a * i - c * g, -(a * h - b * g)},
                           {b * f - c * e, -(a * f - c * d), a * e - b * d}};
  for (int col = 0; col < 3; ++col) {
    out[col * 4 + 0] = cof[0][col] * k;
    out[col * 4 + 1] = cof[1][col] * k;
    out[col * 4 + 2] = cof[2][col] * k;
    out[col * 4 + 3] = 0;
  }
}

/// Where an image sits in the canvas atlas: texels [x, x + w) x [y, y + h).
struct AtlasRect {
  int x = 0, y = 0, w = 0, h = 0;
};

GLuint MakeTexture(int w, int h, const void* rgba) {
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return id;
}

/// One texture for the whole canvas: a white patch for plain quads, the sprites and the text
/// labels, packed on shelves, so the canvas draws in one call. Each image gets a one-texel border
/// (its edge repeated for sprites, clear for text) so linear filtering at its edge reads what a
/// texture of its own would. When it is full it starts over: a new generation, and images are
/// placed again as they are drawn. It starts a few shelves tall (a screen's labels fit) and
/// doubles its height each time it starts over, up to square: a full-size texture is 16 MB for the
/// driver to clear before the first frame. Only the height changes, so images land where they
/// would in a full-size atlas, and texture coordinates scale by a power of two, exactly.
class Atlas {
 public:
  static constexpr int kWidth = 2048, kMaxHeight = 2048, kFirstHeight = 512;
  GLuint id = 0;
  int height = kFirstHeight;
  uint32_t generation = 0;
  AtlasRect white;

  void Create() {
    id = MakeTexture(kWidth, height, nullptr);
    Reset();
  }
  /// Starts over, in a taller texture while it can grow.
  void StartOver() {
    if (height < kMaxHeight) {
      height *= 2;
      glBindTexture(GL_TEXTURE_2D, id);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kWidth, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   nullptr);
    }
    Reset();
  }
  bool grown() const { return height >= kMaxHeight; }
  /// Copies w x h RGBA pixels (rows as given) in; false when there is no room left.
  bool Place(int w, int h, const uint8_t* rgba, bool repeatEdges, AtlasRect& out) {
    const int pw = w + 2, ph = h + 2;
    if (pw > kWidth || ph > height) return false;
    if (shelfX_ + pw > kWidth) {
      shelfY_ += shelfH_;
      shelfX_ = shelfH_ = 0;
    }
    if (shelfY_ + ph > height) return false;
    out = {shelfX_ + 1, shelfY_ + 1, w, h};
    bordered_.assign(static_cast<size_t>(pw) * static_cast<size_t>(ph) * 4, 0);
    for (int y = 0; y < ph; ++y) {
      const int sy = std::clamp(y - 1, 0, h - 1);
      for (int x = 0; x < pw; ++x) {
        const int sx = std::clamp(x - 1, 0, w - 1);
        const bool edge = x == 0 || y == 0 || x == pw - 1 || y == ph - 1;
        if (edge && !repeatEdges) continue;
        std::copy_n(
            rgba + (static_cast<size_t>(sy) * static_cast<size_t>(w) + static_cast<size_t>(sx)) * 4,
            4, bordered_.data() + (static_cast<size_t>(y) * pw + x) * 4);
      }
    }
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, shelfX_, shelfY_, pw, ph, GL_RGBA, GL_UNSIGNED_BYTE,
                    bordered_.data());
    shelfX_ += pw;
    shelfH_ = std::max(shelfH_, ph);
    return true;
  }

 private:
  void Reset() {
    ++generation;
    shelfX_ = shelfY_ = shelfH_ = 0;
    const std::vector<uint8_t> px(size_t{2} * 2 * 4, 255);  // 2 x 2 white RGBA
    Place(2, 2, px.data(), true, white);
  }

  int shelfX_ = 0, shelfY_ = 0, shelfH_ = 0;
  std::vector<uint8_t> bordered_;
};

/// An image the canvas draws: decoded pixels kept for placing again after the atlas starts over,
/// and a texture of its own when it is too big for the atlas.
struct CanvasImage {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  AtlasRect rect;
  uint32_t generation = 0;
  GLuint own = 0;
  int64_t lastUsed = 0;
};

enum LitUniform {
  kLitViewProj,
  kLitLightDir,
  kLitLightColor,
  kLitAmbientSky,
  kLitAmbientGround,
  kLitCameraPos,
  kLitFogColor,
  kLitFog
};
enum SkyUniform { kSkyInvViewProj, kSkyCameraPos, kSkyTop, kSkyHorizon, kSkyBelow };
enum UiUniform { kUiScreen, kUiTexture };

/// The frame's meshes by address, which is how a draw item names its mesh.
using MeshesAlive = std::unordered_map<const Mesh*, std::shared_ptr<const Mesh>>;

/// The canvas's quads as triangles, one draw call per run of quads on one texture.
class CanvasBatch {
 public:
  CanvasBatch(std::vector<float>& vertices, int& drawCalls) : v_(vertices), drawCalls_(drawCalls) {
    v_.clear();
  }
  /// Draws what is batched.
  void Flush() {
    if (v_.empty()) return;
    glBindTexture(GL_TEXTURE_2D, texture_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v_.size() * sizeof(float)), v_.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(v_.size() / 8));
    ++drawCalls_;
    v_.clear();
  }
  void Quad(const std::array<Vector2, 4>& c, Vector2 uv0, Vector2 uv1, Color col, GLuint tex) {
    if (tex != texture_) {
      Flush();
      texture_ = tex;
    }
    const Vector2 uv[4] = {{uv0.x, uv0.y}, {uv1.x, uv0.y}, {uv1.x, uv1.y}, {uv0.x, uv1.y}};
    for (int k : {0, 1, 2, 0, 2, 3})
      v_.insert(v_.end(), {c[static_cast<size_t>(k)].x, c[static_cast<size_t>(k)].y, uv[k].x,
                           uv[k].y, col.r, col.g, col.b, col.a});
  }

 private:
  std::vector<float>& v_;
  int& drawCalls_;
  GLuint texture_ = 0;
};

/// Texture coordinates of a placed image: (0, 0) to (1, 1) over it, in its texture.
Vector2 UvIn(const CanvasImage& img, Vector2 uv, const Atlas& atlas) {
  const float sizeX = img.own ? 1.0f : static_cast<float>(Atlas::kWidth);
  const float sizeY = img.own ? 1.0f : static_cast<float>(atlas.height);
  const float w = img.own ? 1.0f : static_cast<float>(img.rect.w);
  const float h = img.own ? 1.0f : static_cast<float>(img.rect.h);
  return Vector2{(static_cast<float>(img.own ? 0 : img.rect.x) + uv.x * w) / sizeX,
                 (static_cast<float>(img.own ? 0 : img.rect.y) + uv.y * h) / sizeY};
}

/// Where a label's pixels go: at their own size, in the item's rect by its alignment, snapped to
/// whole pixels.
std::array<Vector2, 4> TextCorners(const CanvasItem& item, const CanvasImage& text) {
  const Vector2 lo = item.corners[0], hi = item.corners[2];
  const int a = static_cast<int>(item.alignment);
  const float w = static_cast<float>(text.width), h = static_cast<float>(text.height);
  const float x = a % 3 == 0 ? lo.x : a % 3 == 1 ? (lo.x + hi.x - w) * 0.5f : hi.x - w;
  const float y = a / 3 == 0 ? hi.y - h : a / 3 == 1 ? (lo.y + hi.y - h) * 0.5f : lo.y;
  const float x0 = std::round(x), y0 = std::round(y);
  return {Vector2{x0, y0}, Vector2{x0 + w, y0}, Vector2{x0 + w, y0 + h}, Vector2{x0, y0 + h}};
}

}  // namespace

struct GlRenderer::Impl {
  Program<8> lit;
  Program<5> sky;
  Program<1> shadow, line, present;
  Program<2> ui;
  GLuint emptyVao = 0, instanceVbo = 0, shadowVao = 0, shadowVbo = 0, lineVao = 0, lineVbo = 0;
  GLuint uiVao = 0, uiVbo = 0;
  std::unordered_map<const Mesh*, GpuMesh> meshes;
  Atlas atlas;
  std::unordered_map<std::string, CanvasImage> sprites;
  std::unordered_map<std::string, CanvasImage> texts;
  detail::TextRasterizer rasterizer;
  std::vector<float> scratch;
  int64_t frame = 0;
  /// Marks the end of the previous frame's commands. A driver that runs behind (Mesa's software
  /// rasteriser with no vsync) would otherwise queue frame after frame, and memory with them.
  GLsync previousFrame = nullptr;
  /// Below full scale the scene is drawn into this framebuffer, then stretched onto the screen.
  float sceneScale = 1;
  GLuint sceneFbo = 0, sceneColor = 0, sceneDepth = 0;  // colour: a texture, depth: a renderbuffer
  Screen sceneSize{0, 0};
  /// The scaled size the driver could make no framebuffer for: drawn at full scale, not retried.
  Screen noSceneBuffer{0, 0};

  ~Impl() {
    if (previousFrame) glDeleteSync(previousFrame);
    DropSceneBuffer();
    for (auto& [k, m] : meshes) Release(m);
    for (auto* cache : {&sprites, &texts})
      for (auto& [k, t] : *cache)
        if (t.own) glDeleteTextures(1, &t.own);
    if (atlas.id) glDeleteTextures(1, &atlas.id);
    for (GLuint p : {lit.id, sky.id, shadow.id, line.id, ui.id, present.id}) glDeleteProgram(p);
    for (GLuint v : {emptyVao, shadowVao, lineVao, uiVao}) glDeleteVertexArrays(1, &v);
    for (GLuint b : {instanceVbo, shadowVbo, lineVbo, uiVbo}) glDeleteBuffers(1, &b);
  }

  static void Release(GpuMesh& m) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
    m = {};
  }

  GpuMesh& Upload(const std::shared_ptr<const Mesh>& mesh) {
    GpuMesh& g = meshes[mesh.get()];
    if (g.vao && g.version == mesh->version() && !g.source.expired()) return g;
    if (!g.vao) {
      glGenVertexArrays(1, &g.vao);
      glGenBuffers(1, &g.vbo);
      glGenBuffers(1, &g.ibo);
    }
    g.source = mesh;
    g.version = mesh->version();
    std::vector<float> data;
    data.reserve(mesh->vertices.size() * 6);
    for (size_t i = 0; i < mesh->vertices.size(); ++i) {
      const Vector3 p = mesh->vertices[i], n = mesh->normals[i];
      data.insert(data.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
    }
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 24, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<void*>(12));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh->triangles.size() * sizeof(uint32_t)),
                 mesh->triangles.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    for (int a = 0; a < kInstanceAttributes; ++a) {
      glEnableVertexAttribArray(static_cast<GLuint>(2 + a));
      glVertexAttribDivisor(static_cast<GLuint>(2 + a), 1);
    }
    glBindVertexArray(0);
    g.indices = static_cast<GLsizei>(mesh->triangles.size());
    return g;
  }

  /// Hands this frame's scratch floats to `vbo` (bound as the array buffer), replaced each draw.
  void StreamScratch(GLuint vbo) {
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(scratch.size() * sizeof(float)),
                 scratch.data(), GL_STREAM_DRAW);
  }

  /// Draws items (already ordered) in runs of one mesh, one instanced call per run.
  int DrawItems(const std::vector<DrawItem>& items, const MeshesAlive& alive) {
    if (items.empty()) return 0;
    scratch.clear();
    scratch.reserve(items.size() * kInstanceFloats);
    for (const DrawItem& it : items) {
      scratch.insert(scratch.end(), std::begin(it.model.m), std::end(it.model.m));
      scratch.insert(scratch.end(), {it.color.r, it.color.g, it.color.b, it.color.a, it.emission.r,
                                     it.emission.g, it.emission.b, it.unlit ? 1.0f : 0.0f});
      float n[12];
      NormalMatrix(it.model, n);
      scratch.insert(scratch.end(), std::begin(n), std::end(n));
    }
    StreamScratch(instanceVbo);
    int calls = 0;
    for (size_t start = 0; start < items.size();) {
      size_t end = start + 1;
      while (end < items.size() && items[end].mesh == items[start].mesh) ++end;
      auto found = alive.find(items[start].mesh);
      if (found != alive.end()) {
        GpuMesh& g = Upload(found->second);
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        const size_t base = start * kInstanceFloats * sizeof(float);
        for (int a = 0; a < kInstanceAttributes; ++a)
          glVertexAttribPointer(static_cast<GLuint>(2 + a), a < 6 ? 4 : 3, GL_FLOAT, GL_FALSE,
                                kInstanceFloats * sizeof(float),
                                // GL takes a bound buffer's byte offset as a pointer.
                                // NOLINTNEXTLINE(performance-no-int-to-ptr)
                                reinterpret_cast<void*>(base + static_cast<size_t>(a) * 16));
        glDrawElementsInstanced(GL_TRIANGLES, g.indices, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(end - start));
        ++calls;
      }
      start = end;
    }
    glBindVertexArray(0);
    return calls;
  }

  // ---- the steps of a scene frame, in the order DrawScene takes them; each leaves the GL state
  // the next one expects and returns the draw calls it made.

  void WaitForPreviousFrame() {
#ifndef __EMSCRIPTEN__
    // At most one frame in the driver: the one before this, which may still be drawing while this
    // one is built; anything older is waited for here. (WebGL allows no client wait: there the
    // browser presents one frame per animation frame and queues no more.)
    GLsync mark = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    if (previousFrame) {
      glClientWaitSync(previousFrame, GL_SYNC_FLUSH_COMMANDS_BIT, 5'000'000'000ull);
      glDeleteSync(previousFrame);
    }
    previousFrame = mark;
#endif
  }

  void DropSceneBuffer() {
    if (sceneFbo) glDeleteFramebuffers(1, &sceneFbo);
    if (sceneColor) glDeleteTextures(1, &sceneColor);
    if (sceneDepth) glDeleteRenderbuffers(1, &sceneDepth);
    sceneFbo = sceneColor = sceneDepth = 0;
    sceneSize = {0, 0};
  }

  /// Binds where the scene is drawn this frame and says its size: the screen itself at full
  /// scale, else the scene's own framebuffer at the scaled size (made again when that changes).
  Screen BindSceneTarget(const Screen& screen) {
    const auto scaled = [this](int side) {
      return std::max(1, static_cast<int>(std::lround(static_cast<float>(side) * sceneScale)));
    };
    const Screen size{scaled(screen.width), scaled(screen.height)};
    const bool failedBefore =
        size.width == noSceneBuffer.width && size.height == noSceneBuffer.height;
    if (sceneScale >= 1 || failedBefore ||
        (size.width == screen.width && size.height == screen.height)) {
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      return screen;
    }
    if (!sceneFbo || size.width != sceneSize.width || size.height != sceneSize.height) {
      DropSceneBuffer();
      glGenFramebuffers(1, &sceneFbo);
      glGenTextures(1, &sceneColor);
      glGenRenderbuffers(1, &sceneDepth);
      glBindTexture(GL_TEXTURE_2D, sceneColor);
      glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, size.width, size.height);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth);
      glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.width, size.height);
      glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneColor, 0);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth);
      if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        Log::Error("render: no framebuffer for the scene at " + std::to_string(size.width) + "x" +
                   std::to_string(size.height) + "; drawing it at full scale");
        DropSceneBuffer();
        // The frame loop asks for the scale again every frame: the size is not tried again.
        noSceneBuffer = size;
        sceneScale = 1;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return screen;
      }
      sceneSize = size;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
    return size;
  }

  /// The scene drawn at a smaller scale goes onto the screen, filtered, under the canvas.
  int PresentScene(const Screen& drawn, const Screen& screen) const {
    if (drawn.width == screen.width && drawn.height == screen.height) return 0;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, screen.width, screen.height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glUseProgram(present.id);
    glUniform1i(present.at[0], 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, sceneColor);
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    return 1;
  }

  static void Clear(const SceneLook& look, const Screen& screen) {
    glViewport(0, 0, screen.width, screen.height);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(look.skyHorizon.r, look.skyHorizon.g, look.skyHorizon.b, 1);
    glClearDepthf(1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }

  int DrawOpaque(const FrameView& f, const Matrix4x4& vp, const MeshesAlive& alive) {
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    glUseProgram(lit.id);
    SetMat(lit.at[kLitViewProj], vp);
    SetVec3(lit.at[kLitLightDir], f.lightDirection.normalized());
    SetRgb(lit.at[kLitLightColor], f.lightColor);
    SetRgb(lit.at[kLitAmbientSky], f.look.ambientSky);
    SetRgb(lit.at[kLitAmbientGround], f.look.ambientGround);
    SetRgb(lit.at[kLitFogColor], f.look.fogColor);
    glUniform2f(lit.at[kLitFog], f.look.fogStart,
                1.0f / std::max(f.look.fogEnd - f.look.fogStart, 0.001f));
    SetVec3(lit.at[kLitCameraPos], f.cameraPosition);
    return DrawItems(f.opaque, alive);
  }

  /// The sky where no object is: at the far plane, behind everything drawn.
  int DrawSky(const FrameView& f, const Matrix4x4& vp) {
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glUseProgram(sky.id);
    SetMat(sky.at[kSkyInvViewProj], vp.inverse());
    SetVec3(sky.at[kSkyCameraPos], f.cameraPosition);
    SetRgb(sky.at[kSkyTop], f.look.skyTop);
    SetRgb(sky.at[kSkyHorizon], f.look.skyHorizon);
    SetRgb(sky.at[kSkyBelow], f.look.fogColor);
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glEnable(GL_CULL_FACE);
    return 1;
  }

  /// Blob shadows, then the transparent items, blended over what is drawn without writing depth.
  int DrawBlended(const FrameView& f, const Matrix4x4& vp, const MeshesAlive& alive) {
    glEnable(GL_BLEND);
    // Colour blends as usual; alpha keeps the destination's, so the frame stays opaque.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    glDepthMask(GL_FALSE);
    int calls = DrawShadows(f.shadows, vp);
    glUseProgram(lit.id);
    calls += DrawItems(f.transparent, alive);
    glDepthMask(GL_TRUE);
    return calls;
  }

  /// The see-through items as one surface: their depth alone first, then their colour blended
  /// where each is the nearest of them (the depth test passes only there). Last of the scene, so
  /// everything behind them is already drawn; their depth stays written for the lines after.
  int DrawSeeThrough(const FrameView& f, const MeshesAlive& alive) {
    if (f.seeThrough.empty()) return 0;
    glUseProgram(lit.id);
    glDisable(GL_BLEND);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LEQUAL);
    int calls = DrawItems(f.seeThrough, alive);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    glDepthMask(GL_FALSE);
    glDepthFunc(GL_EQUAL);
    calls += DrawItems(f.seeThrough, alive);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    return calls;
  }

  int DrawShadows(const std::vector<BlobShadow>& shadows, const Matrix4x4& vp) {
    if (shadows.empty()) return 0;
    scratch.clear();
    for (const BlobShadow& s : shadows)
      scratch.insert(scratch.end(), {s.centre.x, s.centre.y, s.centre.z, s.radius, s.strength});
    glUseProgram(shadow.id);
    SetMat(shadow.at[0], vp);
    glBindVertexArray(shadowVao);
    StreamScratch(shadowVbo);
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1, -1);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(shadows.size()));
    glDisable(GL_POLYGON_OFFSET_FILL);
    glEnable(GL_CULL_FACE);
    return 1;
  }

  int DrawLines(const std::vector<DebugLine>& lines, const Matrix4x4& vp) {
    if (lines.empty()) return 0;
    scratch.clear();
    for (const DebugLine& l : lines)
      for (Vector3 p : {l.from, l.to})
        scratch.insert(scratch.end(), {p.x, p.y, p.z, l.color.r, l.color.g, l.color.b, l.color.a});
    glDisable(GL_DEPTH_TEST);
    glUseProgram(line.id);
    SetMat(line.at[0], vp);
    glBindVertexArray(lineVao);
    StreamScratch(lineVbo);
    glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(lines.size() * 2));
    return 1;
  }

  void ReleaseDeadMeshes() {
    for (auto it = meshes.begin(); it != meshes.end();) {
      if (it->second.source.expired()) {
        Release(it->second);
        it = meshes.erase(it);
      } else {
        ++it;
      }
    }
  }

  /// The canvas's state: over the whole screen, blended, no depth, the UI program and buffers.
  void BeginCanvas(const Screen& screen) {
    glViewport(0, 0, screen.width, screen.height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    glUseProgram(ui.id);
    glUniform2f(ui.at[kUiScreen], static_cast<float>(screen.width),
                static_cast<float>(screen.height));
    glUniform1i(ui.at[kUiTexture], 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
  }

  /// The sprite's pixels, or nullptr when the file is not a readable PNG (logged once).
  CanvasImage* Sprite(const std::filesystem::path& file) {
    auto [it, fresh] = sprites.try_emplace(file.string());
    if (fresh) {
      int w = 0, h = 0, n = 0;
      stbi_set_flip_vertically_on_load(1);
      unsigned char* px = stbi_load(file.c_str(), &w, &h, &n, 4);
      if (!px) {
        Log::Error("ui: sprite " + file.string() + " is not a readable PNG (" +
                   stbi_failure_reason() + "); drawing its plain colour");
      } else {
        it->second.width = w;
        it->second.height = h;
        it->second.rgba.assign(px, px + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
        stbi_image_free(px);
      }
    }
    return it->second.width > 0 ? &it->second : nullptr;
  }

  /// The label's pixels (white, coverage in alpha), or nullptr when there are none.
  CanvasImage* Text(const CanvasItem& item) {
    const int px = std::max(1, static_cast<int>(std::lround(item.pixelSize)));
    const std::string key = std::to_string(px) + (item.bold ? "b:" : ":") + item.text;
    auto [it, fresh] = texts.try_emplace(key);
    if (fresh) {
      detail::TextPixels t = rasterizer.Render(item.text, px, item.bold);
      if (t.width > 0 && t.height > 0) {
        it->second.width = t.width;
        it->second.height = t.height;
        it->second.rgba = std::move(t.rgba);
      }
    }
    it->second.lastUsed = frame;
    return it->second.width > 0 ? &it->second : nullptr;
  }

  /// Makes sure the image is in the atlas (or in its own texture) and says where. `flush` draws
  /// what is batched before the atlas starts over.
  template <class Flush>
  GLuint Place(CanvasImage& img, bool repeatEdges, Flush&& flush) {
    if (img.own) return img.own;
    if (img.generation == atlas.generation) return atlas.id;
    if (!atlas.Place(img.width, img.height, img.rgba.data(), repeatEdges, img.rect)) {
      flush();
      bool placed = false;
      do {
        atlas.StartOver();
        placed = atlas.Place(img.width, img.height, img.rgba.data(), repeatEdges, img.rect);
      } while (!placed && !atlas.grown());
      if (!placed) {
        img.own = MakeTexture(img.width, img.height, img.rgba.data());
        return img.own;
      }
    }
    img.generation = atlas.generation;
    return atlas.id;
  }

  /// Drops the labels unused for more than `frames` frames (all of them at -1).
  void EvictTexts(int64_t frames) {
    for (auto it = texts.begin(); it != texts.end();) {
      if (frame - it->second.lastUsed > frames) {
        if (it->second.own) glDeleteTextures(1, &it->second.own);
        it = texts.erase(it);
      } else {
        ++it;
      }
    }
  }
};

GlRenderer::GlRenderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
GlRenderer::~GlRenderer() = default;

Result<std::unique_ptr<GlRenderer>> GlRenderer::Create() {
  auto impl = std::make_unique<Impl>();
  // The first program that fails to link stops the set-up: its error is the one reported.
  Status linked = impl->lit.Link(kLitVs, kLitFs,
                                 {"uViewProj", "uLightDir", "uLightColor", "uAmbientSky",
                                  "uAmbientGround", "uCameraPos", "uFogColor", "uFog"});
  if (linked.ok())
    linked = impl->sky.Link(kSkyVs, kSkyFs,
                            {"uInvViewProj", "uCameraPos", "uTop", "uHorizon", "uBelow"});
  if (linked.ok()) linked = impl->shadow.Link(kShadowVs, kShadowFs, {"uViewProj"});
  if (linked.ok()) linked = impl->line.Link(kLineVs, kLineFs, {"uViewProj"});
  if (linked.ok()) linked = impl->ui.Link(kUiVs, kUiFs, {"uScreen", "uTexture"});
  if (linked.ok()) linked = impl->present.Link(kPresentVs, kPresentFs, {"uScene"});
  if (!linked.ok()) return linked;
  glGenVertexArrays(1, &impl->emptyVao);
  glGenBuffers(1, &impl->instanceVbo);

  glGenVertexArrays(1, &impl->shadowVao);
  glGenBuffers(1, &impl->shadowVbo);
  glBindVertexArray(impl->shadowVao);
  glBindBuffer(GL_ARRAY_BUFFER, impl->shadowVbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 20, nullptr);
  glVertexAttribDivisor(0, 1);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 1, GL_FLOAT, GL_FALSE, 20, reinterpret_cast<void*>(16));
  glVertexAttribDivisor(1, 1);

  glGenVertexArrays(1, &impl->lineVao);
  glGenBuffers(1, &impl->lineVbo);
  glBindVertexArray(impl->lineVao);
  glBindBuffer(GL_ARRAY_BUFFER, impl->lineVbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 28, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 28, reinterpret_cast<void*>(12));

  glGenVertexArrays(1, &impl->uiVao);
  glGenBuffers(1, &impl->uiVbo);
  glBindVertexArray(impl->uiVao);
  glBindBuffer(GL_ARRAY_BUFFER, impl->uiVbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 32, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(8));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(16));
  glBindVertexArray(0);

  impl->atlas.Create();
  if (GLenum e = glGetError(); e != GL_NO_ERROR)
    return Status::Error("GL error " + std::to_string(e) + " while setting up");
  return std::unique_ptr<GlRenderer>(new GlRenderer(std::move(impl)));
}

void GlRenderer::DrawScene(const FrameView& f, const Screen& screen) {
  Impl& m = *impl_;
  ++m.frame;
  drawCalls_ = 0;
  m.WaitForPreviousFrame();
  const Screen drawn = m.BindSceneTarget(screen);
  Impl::Clear(f.look, drawn);
  if (!f.hasCamera) {
    drawCalls_ += m.PresentScene(drawn, screen);
    return;
  }

  const Matrix4x4 vp = f.projection * f.view;
  MeshesAlive alive;
  for (const auto& p : f.keepAlive) alive.emplace(p.get(), p);

  drawCalls_ += m.DrawOpaque(f, vp, alive);
  drawCalls_ += m.DrawSky(f, vp);
  drawCalls_ += m.DrawBlended(f, vp, alive);
  drawCalls_ += m.DrawSeeThrough(f, alive);
  drawCalls_ += m.DrawLines(f.lines, vp);
  glBindVertexArray(0);
  drawCalls_ += m.PresentScene(drawn, screen);

  // Meshes that died since the last frame free their buffers.
  if (m.frame % 60 == 0) m.ReleaseDeadMeshes();
}

void GlRenderer::SetSceneScale(float scale) {
  impl_->sceneScale = std::clamp(scale, 0.1f, 1.0f);
}

float GlRenderer::sceneScale() const {
  return impl_->sceneScale;
}

void GlRenderer::PaintCanvas(const std::vector<CanvasItem>& items, const Screen& screen) {
  Impl& m = *impl_;
  // Labels drawn before a font came in may lack its glyphs: all are drawn again.
  if (m.rasterizer.FontArrived()) m.EvictTexts(-1);
  m.BeginCanvas(screen);
  CanvasBatch batch(m.scratch, drawCalls_);
  const auto flush = [&batch] { batch.Flush(); };
  for (const CanvasItem& it : items) {
    if (it.kind == CanvasItem::Kind::Quad) {
      CanvasImage* sprite = it.sprite.empty() ? nullptr : m.Sprite(it.sprite);
      if (!sprite) {
        // The white patch moves when the atlas starts over, so look it up after any placing.
        const Vector2 w{
            (static_cast<float>(m.atlas.white.x) + 1.0f) / Atlas::kWidth,
            (static_cast<float>(m.atlas.white.y) + 1.0f) / static_cast<float>(m.atlas.height)};
        batch.Quad(it.corners, w, w, it.color, m.atlas.id);
        continue;
      }
      const GLuint tex = m.Place(*sprite, true, flush);
      batch.Quad(it.corners, UvIn(*sprite, it.uvMin, m.atlas), UvIn(*sprite, it.uvMax, m.atlas),
                 it.color, tex);
      continue;
    }
    CanvasImage* t = m.Text(it);
    if (!t) continue;
    const GLuint tex = m.Place(*t, false, flush);
    // Text rows run top-down: the top of the quad samples the first row.
    batch.Quad(TextCorners(it, *t), UvIn(*t, {0, 1}, m.atlas), UvIn(*t, {1, 0}, m.atlas), it.color,
               tex);
  }
  batch.Flush();
  glBindVertexArray(0);
  // Labels that change every frame (a counter) would pile up: drop the ones unused for a couple
  // of seconds (their atlas room comes back when the atlas starts over).
  if (m.frame % 60 == 0) m.EvictTexts(120);
}

RgbImage GlRenderer::ReadPixels(const Screen& screen) const {
  RgbImage img;
  img.width = screen.width;
  img.height = screen.height;
  std::vector<uint8_t> rgba(static_cast<size_t>(screen.width) * static_cast<size_t>(screen.height) *
                            4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, screen.width, screen.height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  img.pixels.resize(static_cast<size_t>(screen.width) * static_cast<size_t>(screen.height) * 3);
  for (int y = 0; y < screen.height; ++y) {
    const uint8_t* src = rgba.data() + static_cast<size_t>(screen.height - 1 - y) *
                                           static_cast<size_t>(screen.width) * 4;
    uint8_t* dst =
        img.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(screen.width) * 3;
    for (int x = 0; x < screen.width; ++x) {
      dst[x * 3 + 0] = src[x * 4 + 0];
      dst[x * 3 + 1] = src[x * 4 + 1];
      dst[x * 3 + 2] = src[x * 4 + 2];
    }
  }
  return img;
}

Color RgbImage::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return Color::clear();
  const uint8_t* p =
      pixels.data() +
      (static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width) + static_cast<size_t>(x)) *
          3;
  return Color::FromBytes(p[0], p[1], p[2]);
}

Status RgbImage::WritePng(const std::filesystem::path& file) const {
  if (width <= 0 || height <= 0) return Status::Error("screenshot: nothing to write");
  if (!stbi_write_png(file.c_str(), width, height, 3, pixels.data(), width * 3))
    return Status::Error("screenshot: cannot write " + file.string());
  return Status::Ok();
}

}  // namespace fw
