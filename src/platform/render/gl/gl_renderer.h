// The OpenGL ES 3.0 backend: draws the scene's FrameView and paints the canvas's draw list, and
// reads the finished frame back for screenshots. Needs a current GL context (the window's).
//
// Scene pass: opaque items instanced per run of one mesh (front to back), the sky gradient where
// nothing was drawn, blob shadows, blended items back to front (instanced per run of one mesh),
// debug lines, into a smaller framebuffer stretched onto the screen when the scene's scale is
// below 1 (SetSceneScale). Canvas pass: textured quads in screen pixels from one atlas texture
// holding the sprites and the text labels, which SDL2_ttf rasterises (see text.h for the font
// rules), so a canvas draws in one call. At most one frame waits in the driver (a fence per frame).
// Blending writes colour with the usual alpha blend but keeps the framebuffer's alpha at 1
// (glBlendFuncSeparate), so a read-back frame is opaque.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/render.h"
#include "platform/ui/ui.h"

namespace fw {

/// Pixels of a read-back frame, RGB, top row first.
struct RgbImage {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;
  /// Pixel at (x, y) with y counted from the bottom, as screen positions are.
  Color At(int x, int y) const;
  Status WritePng(const std::filesystem::path& file) const;
};

class GlRenderer final : public RenderBackend, public CanvasPainter {
 public:
  /// Compiles shaders and makes buffers in the current context; an error says which step failed.
  static Result<std::unique_ptr<GlRenderer>> Create();
  ~GlRenderer() override;
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  void DrawScene(const FrameView& frame, const Screen& screen) override;
  void PaintCanvas(const std::vector<CanvasItem>& items, const Screen& screen) override;
  /// The scene's resolution as a share of the screen's along each side (0.1 to 1; 1 at first):
  /// below 1 the scene is drawn smaller and stretched onto the screen, the canvas (the HUD's text
  /// and pictures) still at the screen's own resolution.
  void SetSceneScale(float scale);
  float sceneScale() const;
  /// The current framebuffer.
  RgbImage ReadPixels(const Screen& screen) const;
  /// Draw calls of the last frame (scene and canvas), for the benchmark.
  int drawCalls() const { return drawCalls_; }

 private:
  struct Impl;
  explicit GlRenderer(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
  int drawCalls_ = 0;
};

}  // namespace fw
