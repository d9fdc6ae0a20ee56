// Text to pixels, for the canvas painter (a helper of the GL backend). The desktop build renders
// with SDL2_ttf (text.cpp, below); the browser build with stb_truetype from fonts the page
// carries (text_stb.cpp), with the same fonts, sizes and fallback; the page fetches its fallback
// font when a label first needs it.
//
// SDL2_ttf has no font fallback, so a line is split into runs by the font that has each glyph
// (TTF_GlyphIsProvided32): the Latin font (DejaVu Sans) first, else the CJK one (WenQuanYi Micro
// Hei), both found through fontconfig, on a worker thread: reading fontconfig's configuration is
// part of a cold start, and nothing needs a font before the first label. Runs are rendered on
// their own and placed on one baseline (each run's top at the line's largest ascent minus its
// own). Lines are split at '\n'.
#pragma once

#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fw::detail {

struct TextPixels {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // white, coverage in alpha; top row first
};

class TextRasterizer {
 public:
  TextRasterizer();
  ~TextRasterizer();
  TextRasterizer(const TextRasterizer&) = delete;
  TextRasterizer& operator=(const TextRasterizer&) = delete;

  /// Nothing (no pixels) when the text library or both fonts are missing; one log line said why.
  TextPixels Render(const std::string& utf8, int pixelSize, bool bold);
  /// True once when a font the labels asked for has come in since (the browser fetches its
  /// fallback on demand): labels drawn before may lack glyphs it has and should be drawn again.
  bool FontArrived();

 private:
  struct Font;
  Font* FontFor(int role, int pixelSize, bool bold);
  /// Whether the fallback font's file is there; the first time it is not, the page is asked to
  /// fetch it (browser).
  bool FallbackHere();
  bool fallbackAsked_ = false, fallbackHere_ = false;
  /// Waits for the font files the constructor went looking for, if it still is.
  void AwaitFiles();
  bool ready_ = false;
  std::future<std::string> lookup_;  // what went wrong, or empty
  std::string files_[2][2];          // [latin, cjk][regular, bold]
  std::map<std::tuple<int, int, bool>, std::unique_ptr<Font>> fonts_;
};

}  // namespace fw::detail
