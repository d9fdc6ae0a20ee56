#include "platform/render/gl/gl_renderer.h"

#include <GLES3/gl3.h>

#include <algorithm>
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
out vec3 vNormal;
out vec3 vWorld;
out vec4 vColor;
out vec4 vEmission;
void main() {
  mat4 m = mat4(aM0, aM1, aM2, aM3);
  vec4 w = m * vec4(aPos, 1.0);
  vWorld = w.xyz;
  vNormal = mat3(aN0, aN1, aN2) * aNormal;
  vColor = aColor;
  vEmission = aEmission;
  gl_Position = uViewProj * w;
}
)";

// Soft look: wrapped diffuse (no hard terminator), a sky/ground ambient, a faint rim, linear fog.
constexpr const char* kLitFs = R"(#version 300 es
precision mediump float;
in vec3 vNormal;
in vec3 vWorld;
in vec4 vColor;
in vec4 vEmission;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec3 uFogColor;
uniform vec2 uFog;
uniform vec3 uCameraPos;
out vec4 outColor;
void main() {
  vec3 n = normalize(vNormal);
  float wrap = clamp(dot(n, -uLightDir) * 0.6 + 0.4, 0.0, 1.0);
  vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
  vec3 v = normalize(uCameraPos - vWorld);
  float rim = pow(1.0 - clamp(dot(n, v), 0.0, 1.0), 3.0) * 0.15;
  vec3 lit = vColor.rgb * (ambient * 0.5 + uLightColor * wrap * wrap * 0.7) + rim;
  vec3 c = mix(lit, vColor.rgb, vEmission.a) + vEmission.rgb;
  float f = clamp((distance(vWorld, uCameraPos) - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
  outColor = vec4(mix(c, uFogColor, f), vColor.a);
}
)";

constexpr const char* kSkyVs = R"(#version 300 es
out vec2 vNdc;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vNdc = p;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

constexpr const char* kSkyFs = R"(#version 300 es
precision mediump float;
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uCameraPos;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uBelow;
out vec4 outColor;
void main() {
  vec4 p = uInvViewProj * vec4(vNdc, 1.0, 1.0);
  vec3 d = normalize(p.xyz / p.w - uCameraPos);
  vec3 c = d.y >= 0.0 ? mix(uHorizon, uTop, smoothstep(0.0, 0.4, d.y)) : mix(uHorizon, uBelow, smoothstep(0.0, 0.3, -d.y));
  outColor = vec4(c, 1.0);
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

GLuint Compile(GLenum kind, const char* src, std::string& error) {
  GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    error += std::string("shader: ") + log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

GLuint Link(const char* vs, const char* fs, std::string& error) {
  GLuint v = Compile(GL_VERTEX_SHADER, vs, error), f = Compile(GL_FRAGMENT_SHADER, fs, error);
  if (!v || !f) return 0;
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    error += std::string("program: ") + log;
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

void SetVec3(GLuint p, const char* name, Vector3 v) {
  glUniform3f(glGetUniformLocation(p, name), v.x, v.y, v.z);
}
void SetRgb(GLuint p, const char* name, Color c) {
  glUniform3f(glGetUniformLocation(p, name), c.r, c.g, c.b);
}
void SetMat(GLuint p, const char* name, const Matrix4x4& m) {
  glUniformMatrix4fv(glGetUniformLocation(p, name), 1, GL_FALSE, m.m);
}

struct GpuMesh {
  std::weak_ptr<const Mesh> source;
  uint64_t version = 0;
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei indices = 0;
};

struct Texture {
  GLuint id = 0;
  int width = 0, height = 0;
  int64_t lastUsed = 0;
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

}  // namespace

struct GlRenderer::Impl {
  GLuint lit = 0, sky = 0, shadow = 0, line = 0, ui = 0;
  GLuint emptyVao = 0, instanceVbo = 0, shadowVao = 0, shadowVbo = 0, lineVao = 0, lineVbo = 0;
  GLuint uiVao = 0, uiVbo = 0, white = 0;
  std::unordered_map<const Mesh*, GpuMesh> meshes;
  std::unordered_map<std::string, Texture> sprites;
  std::unordered_map<std::string, Texture> texts;
  detail::TextRasterizer rasterizer;
  std::vector<float> scratch;
  int64_t frame = 0;
  /// Marks the end of the previous frame's commands. A driver that runs behind (Mesa's software
  /// rasteriser with no vsync) would otherwise queue frame after frame, and memory with them.
  GLsync previousFrame = nullptr;

  ~Impl() {
    if (previousFrame) glDeleteSync(previousFrame);
    for (auto& [k, m] : meshes) Release(m);
    for (auto* cache : {&sprites, &texts})
      for (auto& [k, t] : *cache) glDeleteTextures(1, &t.id);
    glDeleteTextures(1, &white);
    for (GLuint p : {lit, sky, shadow, line, ui}) glDeleteProgram(p);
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

  /// Draws items (already ordered) in runs of one mesh, one instanced call per run.
  int DrawItems(const std::vector<DrawItem>& items,
                const std::unordered_map<const Mesh*, std::shared_ptr<const Mesh>>& alive) {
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
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(scratch.size() * sizeof(float)),
                 scratch.data(), GL_STREAM_DRAW);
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

  Texture* Sprite(const std::filesystem::path& file) {
    auto [it, fresh] = sprites.try_emplace(file.string());
    if (fresh) {
      int w = 0, h = 0, n = 0;
      stbi_set_flip_vertically_on_load(1);
      unsigned char* px = stbi_load(file.c_str(), &w, &h, &n, 4);
      if (!px) {
        Log::Error("ui: sprite " + file.string() + " is not a readable PNG (" +
                   stbi_failure_reason() + "); drawing its plain colour");
      } else {
        glGenTextures(1, &it->second.id);
        glBindTexture(GL_TEXTURE_2D, it->second.id);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        it->second.width = w;
        it->second.height = h;
        stbi_image_free(px);
      }
    }
    return it->second.id ? &it->second : nullptr;
  }

  Texture* TextTexture(const CanvasItem& item) {
    const int px = std::max(1, static_cast<int>(std::lround(item.pixelSize)));
    const std::string key = std::to_string(px) + (item.bold ? "b:" : ":") + item.text;
    auto [it, fresh] = texts.try_emplace(key);
    if (fresh) {
      const detail::TextPixels t = rasterizer.Render(item.text, px, item.bold);
      if (t.width > 0 && t.height > 0) {
        glGenTextures(1, &it->second.id);
        glBindTexture(GL_TEXTURE_2D, it->second.id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, t.width, t.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     t.rgba.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        it->second.width = t.width;
        it->second.height = t.height;
      }
    }
    it->second.lastUsed = frame;
    return it->second.id ? &it->second : nullptr;
  }

  void EvictTexts() {
    // Labels that change every frame (a counter) would pile up textures: drop the ones unused for
    // a couple of seconds.
    for (auto it = texts.begin(); it != texts.end();) {
      if (frame - it->second.lastUsed > 120) {
        glDeleteTextures(1, &it->second.id);
        it = texts.erase(it);
      } else {
        ++it;
      }
    }
  }
};

GlRenderer::GlRenderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
GlRenderer::~GlRenderer() = default;

std::unique_ptr<GlRenderer> GlRenderer::Create(std::string& error) {
  auto impl = std::make_unique<Impl>();
  impl->lit = Link(kLitVs, kLitFs, error);
  impl->sky = Link(kSkyVs, kSkyFs, error);
  impl->shadow = Link(kShadowVs, kShadowFs, error);
  impl->line = Link(kLineVs, kLineFs, error);
  impl->ui = Link(kUiVs, kUiFs, error);
  if (!impl->lit || !impl->sky || !impl->shadow || !impl->line || !impl->ui) return nullptr;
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

  const uint32_t white = 0xFFFFFFFFu;
  glGenTextures(1, &impl->white);
  glBindTexture(GL_TEXTURE_2D, impl->white);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  if (GLenum e = glGetError(); e != GL_NO_ERROR) {
    error = "GL error " + std::to_string(e) + " while setting up";
    return nullptr;
  }
  return std::unique_ptr<GlRenderer>(new GlRenderer(std::move(impl)));
}

void GlRenderer::DrawScene(const FrameView& f, const Screen& screen) {
  Impl& m = *impl_;
  ++m.frame;
  drawCalls_ = 0;
  // At most one frame in the driver: the one before this, which may still be drawing while this
  // one is built; anything older is waited for here.
  GLsync mark = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  if (m.previousFrame) {
    glClientWaitSync(m.previousFrame, GL_SYNC_FLUSH_COMMANDS_BIT, 5'000'000'000ull);
    glDeleteSync(m.previousFrame);
  }
  m.previousFrame = mark;
  glViewport(0, 0, screen.width, screen.height);
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClearColor(f.look.skyHorizon.r, f.look.skyHorizon.g, f.look.skyHorizon.b, 1);
  glClearDepthf(1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (!f.hasCamera) return;

  const Matrix4x4 vp = f.projection * f.view;
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glUseProgram(m.sky);
  SetMat(m.sky, "uInvViewProj", vp.inverse());
  SetVec3(m.sky, "uCameraPos", f.cameraPosition);
  SetRgb(m.sky, "uTop", f.look.skyTop);
  SetRgb(m.sky, "uHorizon", f.look.skyHorizon);
  SetRgb(m.sky, "uBelow", f.look.fogColor);
  glBindVertexArray(m.emptyVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++drawCalls_;

  std::unordered_map<const Mesh*, std::shared_ptr<const Mesh>> alive;
  for (const auto& p : f.keepAlive) alive.emplace(p.get(), p);

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);
  glUseProgram(m.lit);
  SetMat(m.lit, "uViewProj", vp);
  SetVec3(m.lit, "uLightDir", f.lightDirection.normalized());
  SetRgb(m.lit, "uLightColor", f.lightColor);
  SetRgb(m.lit, "uAmbientSky", f.look.ambientSky);
  SetRgb(m.lit, "uAmbientGround", f.look.ambientGround);
  SetRgb(m.lit, "uFogColor", f.look.fogColor);
  glUniform2f(glGetUniformLocation(m.lit, "uFog"), f.look.fogStart, f.look.fogEnd);
  SetVec3(m.lit, "uCameraPos", f.cameraPosition);
  drawCalls_ += m.DrawItems(f.opaque, alive);

  glEnable(GL_BLEND);
  // Colour blends as usual; alpha keeps the destination's, so the frame stays opaque.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
  glDepthMask(GL_FALSE);
  if (!f.shadows.empty()) {
    m.scratch.clear();
    for (const BlobShadow& s : f.shadows)
      m.scratch.insert(m.scratch.end(), {s.centre.x, s.centre.y, s.centre.z, s.radius, s.strength});
    glUseProgram(m.shadow);
    SetMat(m.shadow, "uViewProj", vp);
    glBindVertexArray(m.shadowVao);
    glBindBuffer(GL_ARRAY_BUFFER, m.shadowVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.scratch.size() * sizeof(float)),
                 m.scratch.data(), GL_STREAM_DRAW);
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1, -1);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(f.shadows.size()));
    glDisable(GL_POLYGON_OFFSET_FILL);
    glEnable(GL_CULL_FACE);
    ++drawCalls_;
  }
  glUseProgram(m.lit);
  drawCalls_ += m.DrawItems(f.transparent, alive);
  glDepthMask(GL_TRUE);

  if (!f.lines.empty()) {
    m.scratch.clear();
    for (const DebugLine& l : f.lines)
      for (Vector3 p : {l.from, l.to})
        m.scratch.insert(m.scratch.end(),
                         {p.x, p.y, p.z, l.color.r, l.color.g, l.color.b, l.color.a});
    glDisable(GL_DEPTH_TEST);
    glUseProgram(m.line);
    SetMat(m.line, "uViewProj", vp);
    glBindVertexArray(m.lineVao);
    glBindBuffer(GL_ARRAY_BUFFER, m.lineVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.scratch.size() * sizeof(float)),
                 m.scratch.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(f.lines.size() * 2));
    ++drawCalls_;
  }
  glBindVertexArray(0);

  // Meshes that died since the last frame free their buffers.
  if (m.frame % 60 == 0)
    for (auto it = m.meshes.begin(); it != m.meshes.end();) {
      if (it->second.source.expired()) {
        Impl::Release(it->second);
        it = m.meshes.erase(it);
      } else {
        ++it;
      }
    }
}

void GlRenderer::PaintCanvas(const std::vector<CanvasItem>& items, const Screen& screen) {
  Impl& m = *impl_;
  glViewport(0, 0, screen.width, screen.height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
  glUseProgram(m.ui);
  glUniform2f(glGetUniformLocation(m.ui, "uScreen"), static_cast<float>(screen.width),
              static_cast<float>(screen.height));
  glUniform1i(glGetUniformLocation(m.ui, "uTexture"), 0);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(m.uiVao);
  glBindBuffer(GL_ARRAY_BUFFER, m.uiVbo);

  std::vector<float>& v = m.scratch;
  v.clear();
  GLuint batchTexture = 0;
  auto flush = [&] {
    if (v.empty()) return;
    glBindTexture(GL_TEXTURE_2D, batchTexture);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(v.size() / 8));
    ++drawCalls_;
    v.clear();
  };
  auto quad = [&](const std::array<Vector2, 4>& c, Vector2 uv0, Vector2 uv1, Color col,
                  GLuint tex) {
    if (tex != batchTexture) {
      flush();
      batchTexture = tex;
    }
    const Vector2 uv[4] = {{uv0.x, uv0.y}, {uv1.x, uv0.y}, {uv1.x, uv1.y}, {uv0.x, uv1.y}};
    for (int k : {0, 1, 2, 0, 2, 3})
      v.insert(v.end(), {c[static_cast<size_t>(k)].x, c[static_cast<size_t>(k)].y, uv[k].x, uv[k].y,
                         col.r, col.g, col.b, col.a});
  };

  for (const CanvasItem& it : items) {
    if (it.kind == CanvasItem::Kind::Quad) {
      Texture* t = it.sprite.empty() ? nullptr : m.Sprite(it.sprite);
      quad(it.corners, it.uvMin, it.uvMax, it.color, t ? t->id : m.white);
      continue;
    }
    Texture* t = m.TextTexture(it);
    if (!t) continue;
    // Text keeps its pixel size and sits in the rect by its alignment, snapped to whole pixels.
    const Vector2 lo = it.corners[0], hi = it.corners[2];
    const int a = static_cast<int>(it.alignment);
    const float w = static_cast<float>(t->width), h = static_cast<float>(t->height);
    const float x = a % 3 == 0 ? lo.x : a % 3 == 1 ? (lo.x + hi.x - w) * 0.5f : hi.x - w;
    const float y = a / 3 == 0 ? hi.y - h : a / 3 == 1 ? (lo.y + hi.y - h) * 0.5f : lo.y;
    const float x0 = std::round(x), y0 = std::round(y);
    // Texture rows run top-down: the top of the quad samples v = 0.
    quad({Vector2{x0, y0}, Vector2{x0 + w, y0}, Vector2{x0 + w, y0 + h}, Vector2{x0, y0 + h}},
         {0, 1}, {1, 0}, it.color, t->id);
  }
  flush();
  glBindVertexArray(0);
  if (m.frame % 60 == 0) m.EvictTexts();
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
