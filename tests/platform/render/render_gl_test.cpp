// The demo scene drawn for real (SDL's offscreen driver, Mesa's software renderer), judged by its
// pixels: sky and ground where expected, a lit side brighter than the shaded one, label pixels
// (Latin and CJK) in the title, a half-filled bar, glass that blends, and nothing of what is scaled
// to zero. The frame is also written
// to render_demo.png beside the test for a person to look at.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "platform/audio/audio.h"
#include "platform/demo/demo.h"
#include "platform/render/gl/gl_renderer.h"
#include "platform/ui/ui.h"
#include "platform/window/window.h"
#include "support/offscreen_gl.h"

namespace fw {
namespace {

float Luma(Color c) {
  return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
}

class DemoFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    Result<test::OffscreenGl> gl = test::OpenOffscreenGl({540, 960, "render test", 60.0});
    ASSERT_TRUE(gl.ok()) << gl.message();
    window = std::move(gl->window);
    renderer = std::move(gl->renderer);
    engine = std::make_unique<Engine>(EngineSettings{FUSEWAY_ASSETS_DIR, 1});
    demo::RegisterDemoComponents(engine->types());
    RegisterRenderComponents(engine->types());
    RegisterUiComponents(engine->types());
    RegisterAudioComponents(engine->types());
    render = &static_cast<RenderModule&>(engine->AddModule(std::make_unique<RenderModule>()));
    canvas =
        &static_cast<CanvasModule&>(engine->AddModule(std::make_unique<CanvasModule>(*engine)));
    render->SetBackend(renderer.get());
    canvas->SetPainter(renderer.get());
    engine->screen() = window->drawableSize();
    ASSERT_EQ(engine->screen().width, 540);
    ASSERT_TRUE(engine->LoadSceneNow("RenderDemo").ok());
    for (int i = 0; i < 40; ++i) engine->RunFrame(1.0 / 60);
    image = renderer->ReadPixels(engine->screen());
  }
  void TearDown() override {
    engine.reset();
    renderer.reset();
    window.reset();
  }
  /// Draws the same moment again (no time passes) and reads it back.
  RgbImage Again() {
    engine->RunFrame(0);
    return renderer->ReadPixels(engine->screen());
  }
  Vector2 Screen(Vector3 world) {
    const Vector3 p = Camera::main(*engine)->WorldToScreenPoint(world);
    return {p.x, p.y};
  }
  static Color At(const RgbImage& img, Vector2 p) {
    return img.At(static_cast<int>(p.x), static_cast<int>(p.y));
  }

  std::unique_ptr<Window> window;
  std::unique_ptr<GlRenderer> renderer;
  std::unique_ptr<Engine> engine;
  RenderModule* render = nullptr;
  CanvasModule* canvas = nullptr;
  RgbImage image;
};

TEST_F(DemoFrame, LooksRight) {
  ASSERT_TRUE(image.WritePng("render_demo.png").ok());

  // Sky above the horizon, between the top panel and the bar; grass at the left edge.
  const Color sky = image.At(500, 700);
  EXPECT_GT(sky.b, 0.85f);
  EXPECT_GT(sky.b, sky.r + 0.05f);
  const Color grass = image.At(15, 520);
  EXPECT_GT(grass.g, grass.r);
  EXPECT_GT(grass.g, grass.b + 0.15f);

  // The yellow cylinder: the side facing the light is clearly brighter than the side facing away.
  GameObject* cyl = engine->Find("Shapes/Cylinder");
  ASSERT_TRUE(cyl);
  const Vector3 towardLight = -engine->FindObjectOfType<Light>()->transform().forward();
  const Vector3 c = cyl->transform().position();
  Vector3 a{0.7f, 0, -0.714f}, b{-0.7f, 0, -0.714f};
  if (Vector3::Dot(a, towardLight) < Vector3::Dot(b, towardLight)) std::swap(a, b);
  const Color lit = At(image, Screen(c + a * 0.5f * 0.95f));
  const Color shaded = At(image, Screen(c + b * 0.5f * 0.95f));
  EXPECT_GT(Luma(lit), Luma(shaded) * 1.15f) << "lit " << Luma(lit) << ", shaded " << Luma(shaded);
  EXPECT_GT(lit.r, lit.b + 0.3f) << "still yellow";

  // Title: white label pixels across it, the CJK glyphs included (they come first, on the left).
  const auto panel =
      engine->Find("Canvas/TopPanel")->GetComponent<RectTransform>()->ScreenCorners();
  int white = 0, whiteLeft = 0;
  for (int y = static_cast<int>(panel[0].y); y < static_cast<int>(panel[2].y); ++y)
    for (int x = 0; x < image.width; ++x) {
      const Color p = image.At(x, y);
      if (p.r > 0.9f && p.g > 0.9f && p.b > 0.9f) {
        ++white;
        if (x < image.width * 0.38f) ++whiteLeft;
      }
    }
  EXPECT_GT(white, 800);
  EXPECT_GT(whiteLeft, 150) << "the Chinese part of the title is drawn";

  // The bar is filled to half its width.
  const auto fill = engine->Find("Canvas/Bar/Fill")->GetComponent<RectTransform>()->ScreenCorners();
  const int row = static_cast<int>((fill[0].y + fill[2].y) * 0.5f);
  int green = 0, span = 0;
  for (int x = static_cast<int>(fill[0].x) + 1; x < static_cast<int>(fill[1].x) - 1; ++x, ++span) {
    const Color p = image.At(x, row);
    if (p.g > 0.8f && p.r < 0.5f) ++green;
  }
  EXPECT_NEAR(static_cast<float>(green) / static_cast<float>(span), 0.5f, 0.02f);
}

TEST_F(DemoFrame, GlassBlendsWithWhatIsBehindIt) {
  const Vector2 p = Screen({0, 0.3f, 0.3f});
  const Color blended = At(image, p);
  auto* glass = engine->Find("Glass")->GetComponent<MeshRenderer>();
  const float alpha = glass->color.a;
  glass->color.a = 1;  // the same glass, opaque
  const Color opaque = At(Again(), p);
  glass->gameObject().SetActive(false);
  const Color behind = At(Again(), p);
  const Color expected = opaque * alpha + behind * (1 - alpha);
  EXPECT_NEAR(blended.r, expected.r, 0.03f);
  EXPECT_NEAR(blended.g, expected.g, 0.03f);
  EXPECT_NEAR(blended.b, expected.b, 0.03f);
  EXPECT_GT(std::abs(opaque.r - behind.r) + std::abs(opaque.b - behind.b), 0.1f)
      << "the test can tell them apart";
}

// A renderer below full opacity is drawn as one see-through surface: the pixel is its opaque
// colour blended over what is behind both it and a second see-through copy standing just behind
// it (which a plain blend would show through it).
TEST_F(DemoFrame, SeeThroughObjectsBlendAsOneSurfaceOverWhatIsBehindThem) {
  GameObject* sphere = engine->Find("Shapes/Sphere");
  ASSERT_TRUE(sphere);
  // Without its shadow on the ground behind it, which would change what it is seen over.
  sphere->GetComponent<MeshRenderer>()->blobShadow = false;
  // A point of its upper left, clear of the glass in front of its lower half.
  const Vector3 centre = sphere->transform().position();
  const Vector2 p = Screen(centre + Vector3(-0.25f, 0.3f, 0));
  const Color opaque = At(Again(), p);
  GameObject& copy = engine->Instantiate(*sphere);
  copy.transform().SetPosition(centre + Camera::main(*engine)->transform().forward() * 0.3f);
  copy.transform().SetLocalScale(sphere->transform().localScale() * 1.2f);
  copy.GetComponent<MeshRenderer>()->color = Color(1, 0, 1, 1);
  sphere->SetActive(false);
  const Color copyAlone = At(Again(), p);
  copy.SetActive(false);
  const Color behind = At(Again(), p);
  EXPECT_GT(std::abs(copyAlone.g - behind.g) + std::abs(copyAlone.r - behind.r), 0.2f)
      << "the copy would show if it were blended in";
  sphere->SetActive(true);
  copy.SetActive(true);
  constexpr float kOpacity = 0.4f;
  for (auto* r : {sphere->GetComponent<MeshRenderer>(), copy.GetComponent<MeshRenderer>()})
    r->opacity = kOpacity;
  const Color seen = At(Again(), p);
  const Color expected = opaque * kOpacity + behind * (1 - kOpacity);
  EXPECT_NEAR(seen.r, expected.r, 0.03f);
  EXPECT_NEAR(seen.g, expected.g, 0.03f);
  EXPECT_NEAR(seen.b, expected.b, 0.03f);
  EXPECT_EQ(render->lastFrame().seeThrough.size(), 2u);
  // At opacity 0 neither is drawn.
  for (auto* r : {sphere->GetComponent<MeshRenderer>(), copy.GetComponent<MeshRenderer>()})
    r->opacity = 0;
  const RgbImage hidden = Again();
  sphere->SetActive(false);
  copy.SetActive(false);
  EXPECT_EQ(hidden.pixels, Again().pixels);
}

TEST_F(DemoFrame, WhatIsScaledToZeroDrawsNothing) {
  // A label, a sprite and a lit mesh with its shadow: at zero scale each frame is the frame
  // without them.
  for (const char* path : {"Canvas/TopPanel/Title", "Canvas/Coin", "Shapes/Sphere"}) {
    SCOPED_TRACE(path);
    GameObject* g = engine->Find(path);
    ASSERT_TRUE(g);
    g->SetActive(false);
    const RgbImage without = Again();
    g->SetActive(true);
    EXPECT_NE(Again().pixels, without.pixels) << "the test can tell them apart";
    g->transform().SetLocalScale(Vector3::zero());
    EXPECT_EQ(Again().pixels, without.pixels);
  }
}

TEST_F(DemoFrame, LabelsThatOutgrowTheCanvasAtlasAreDrawnAndLeaveTheNextFrameAsItWas) {
  // Forty tall labels, all different, are more than the atlas holds at its largest: it grows, then
  // starts over. Each is drawn (the last one on top), and the next frame places the demo's own
  // images again: the same picture, give or take a level where one lands elsewhere in the atlas.
  std::vector<CanvasItem> labels(40);
  for (size_t i = 0; i < labels.size(); ++i) {
    labels[i].kind = CanvasItem::Kind::Text;
    labels[i].text = "label " + std::to_string(i) + " WWWWWW";
    labels[i].pixelSize = 110;
    labels[i].color = Color(1, 0, 0, 1);
    labels[i].corners = {Vector2{0, 300}, Vector2{540, 300}, Vector2{540, 600}, Vector2{0, 600}};
  }
  renderer->PaintCanvas(labels, engine->screen());
  const RgbImage painted = renderer->ReadPixels(engine->screen());
  int red = 0;
  for (int y = 300; y < 600; ++y)
    for (int x = 0; x < painted.width; ++x) {
      const Color p = painted.At(x, y);
      if (p.r > 0.9f && p.g < 0.1f && p.b < 0.1f) ++red;
    }
  EXPECT_GT(red, 2000);

  const RgbImage after = Again();
  ASSERT_EQ(after.pixels.size(), image.pixels.size());
  int off = 0;
  for (size_t i = 0; i < after.pixels.size(); ++i)
    if (std::abs(after.pixels[i] - image.pixels[i]) > 1) ++off;
  EXPECT_EQ(off, 0);
}

TEST_F(DemoFrame, TheFrameIsOpaqueAndTheSameOnEveryRun) {
  // Read-back RGB of the same moment twice: nothing in the pipeline depends on leftovers.
  const RgbImage again = Again();
  EXPECT_EQ(again.pixels, image.pixels);
}

TEST_F(DemoFrame, BelowFullScaleTheSceneIsStretchedAndTheCanvasStaysAtFullResolution) {
  renderer->SetSceneScale(0.5f);
  const RgbImage half = Again();
  ASSERT_EQ(half.width, image.width);
  EXPECT_NE(half.pixels, image.pixels) << "the scene is drawn at half the pixels";
  // The scene is where it was, a little softer: the sky, and the picture as a whole.
  const Color sky = half.At(500, 700);
  EXPECT_GT(sky.b, 0.85f);
  EXPECT_GT(sky.b, sky.r + 0.05f);
  double diff = 0;
  for (size_t i = 0; i < half.pixels.size(); ++i)
    diff += std::abs(static_cast<int>(half.pixels[i]) - static_cast<int>(image.pixels[i]));
  EXPECT_LT(diff / static_cast<double>(half.pixels.size()), 6.0) << "mean difference per channel";
  // The canvas is drawn over it at the screen's resolution: the bar's filled row, pixel for pixel.
  const auto fill = engine->Find("Canvas/Bar/Fill")->GetComponent<RectTransform>()->ScreenCorners();
  const int row = static_cast<int>((fill[0].y + fill[2].y) * 0.5f);
  for (int x = static_cast<int>(fill[0].x) + 1; x < static_cast<int>(fill[1].x) - 1; ++x)
    ASSERT_EQ(half.At(x, row), image.At(x, row)) << "at x " << x;

  renderer->SetSceneScale(1);
  EXPECT_EQ(Again().pixels, image.pixels) << "back at full scale, the frame is as it was";
}

// A scaled scene needs a framebuffer of its own; where the driver cannot make one (here: wider
// than any texture it makes) the scene is drawn at full scale, and the log says so once, not at
// every frame the loop asks for that scale again.
TEST_F(DemoFrame, AScaleWithNoFramebufferIsToldOnceAndDrawnAtFullScale) {
  int told = 0;
  const int sink = Log::AddSink([&told](LogLevel, std::string_view line) {
    told += line.find("no framebuffer for the scene") != std::string_view::npos;
  });
  Log::SetQuiet(true);
  engine->screen() = {40000, 64};
  for (int i = 0; i < 5; ++i) {
    renderer->SetSceneScale(0.6f);  // as the frame loop does before every frame
    engine->RunFrame(1.0 / 60);
    EXPECT_GT(renderer->drawCalls(), 0) << "frame " << i << " drew nothing";
  }
  EXPECT_EQ(told, 1);
  // Another size is tried afresh, and drawn scaled.
  engine->screen() = window->drawableSize();
  renderer->SetSceneScale(0.5f);
  EXPECT_NE(Again().pixels, image.pixels);
  EXPECT_EQ(told, 1);
  Log::SetQuiet(false);
  Log::RemoveSink(sink);
}

}  // namespace
}  // namespace fw
