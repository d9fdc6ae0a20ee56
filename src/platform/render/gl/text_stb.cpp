// Text to pixels with stb_truetype, for the browser build: the page carries its fonts (there is
// no fontconfig, and SDL2_ttf would bring FreeType and HarfBuzz with it). The same two fonts as
// on the desktop, read from FUSEWAY_FONT_DIR: DejaVu Sans (regular and bold) first, WenQuanYi
// Micro Hei for every glyph DejaVu lacks. Sizes follow SDL2_ttf's: the pixel size is the em,
// a line is as tall as the larger font's ascent minus descent, every run sits on one baseline.
// The CJK font is most of the download and only a few labels need it, so the page does not pack
// it: the first label with a glyph DejaVu lacks asks the page to fetch it from beside the page
// (FUSEWAY_FONT_DIR without its leading '/'), goes without those glyphs meanwhile, and is drawn
// again once the file is in (FontArrived).
// stb_truetype's own code is not held to our warning flags.
#define STB_TRUETYPE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wpedantic"
#include <stb/stb_truetype.h>
#pragma GCC diagnostic pop

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>

#include "platform/core/log.h"
#include "platform/core/text.h"
#include "platform/core/utf8.h"
#include "platform/render/gl/text.h"

// Asks the page to fetch `url` into the file `file`, in the background; a failure is a warning.
// (The body is JavaScript, which clang-format would take for C++ and break: `=>` became `= >`.)
// clang-format off
EM_JS(void, FusewayFetchFile, (const char* file, const char* url), {
  const path = UTF8ToString(file), from = UTF8ToString(url);
  fetch(from)
    .then(function(r) {
      if (!r.ok) throw new Error(r.status + ' ' + r.statusText);
      return r.arrayBuffer();
    })
    .then(function(bytes) { FS.writeFile(path, new Uint8Array(bytes)); })
    .catch(function(e) {
      console.warn('text: cannot fetch the font ' + from + ' (' + e.message +
                   '); labels go without the glyphs only it has');
    });
});
// clang-format on

namespace fw::detail {

namespace {

/// A font at one size, as laying out and drawing glyphs need it.
struct Face {
  stbtt_fontinfo info{};
  float scale = 0;
  int ascent = 0, height = 0;  // pixels at the size the font was made for
};

}  // namespace

struct TextRasterizer::Font {
  std::shared_ptr<const std::string> data;  // the file's bytes, one copy for all its sizes
  Face face;
  bool ok = false;
};

namespace {

/// A font file's bytes, or null when the file is missing, unreadable or empty.
std::shared_ptr<const std::string> ReadFont(const std::string& file) {
  Result<std::string> read = ReadRegularFile(file);
  if (!read.ok() || read->empty()) return nullptr;
  return std::make_shared<const std::string>(std::move(read).value());
}

struct Glyph {
  const Face* face;
  int index;
  float x;  // pen position on the line
};
struct Line {
  std::vector<Glyph> glyphs;
  float width = 0;
  int ascent = 0, height = 0;
};

/// Whether a character of the text (line breaks aside) is missing from the font.
bool LacksGlyph(const std::string& utf8, const Face& face) {
  for (size_t i = 0; i < utf8.size();) {
    const uint32_t cp = NextCodePoint(utf8, i);
    if (cp != '\n' && stbtt_FindGlyphIndex(&face.info, static_cast<int>(cp)) == 0) return true;
  }
  return false;
}

/// The text's lines of glyphs, each from the first font that has it (a glyph neither has is
/// skipped, as SDL2_ttf's missing glyph would be), at pen positions kerned within a font.
std::vector<Line> LayOut(const std::string& utf8, const Face* const (&faces)[2]) {
  std::vector<Line> lines(1);
  for (size_t i = 0; i < utf8.size();) {
    const uint32_t cp = NextCodePoint(utf8, i);
    if (cp == '\n') {
      lines.emplace_back();
      continue;
    }
    const Face* face = nullptr;
    int index = 0;
    for (const Face* f : faces) {
      if (!f) continue;
      if ((index = stbtt_FindGlyphIndex(&f->info, static_cast<int>(cp))) != 0) {
        face = f;
        break;
      }
    }
    if (!face) continue;
    Line& line = lines.back();
    if (!line.glyphs.empty() && line.glyphs.back().face == face)
      line.width += static_cast<float>(
                        stbtt_GetGlyphKernAdvance(&face->info, line.glyphs.back().index, index)) *
                    face->scale;
    int advance = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(&face->info, index, &advance, &lsb);
    line.glyphs.push_back({face, index, line.width});
    line.width += static_cast<float>(advance) * face->scale;
  }
  return lines;
}

/// Each line's ascent and height (an empty line is as tall as `first`), and the label's size.
void Measure(std::vector<Line>& lines, const Face& first, int& width, int& height) {
  width = height = 0;
  for (Line& line : lines) {
    for (const Glyph& g : line.glyphs) line.ascent = std::max(line.ascent, g.face->ascent);
    for (const Glyph& g : line.glyphs)
      line.height = std::max(line.height, line.ascent - g.face->ascent + g.face->height);
    if (line.glyphs.empty()) line.height = first.height;
    width = std::max(width, static_cast<int>(std::ceil(line.width)));
    height += line.height;
  }
}

/// The line's glyphs into the label's pixels on `baseline`.
void Draw(const Line& line, int baseline, TextPixels& out) {
  const int width = out.width, height = out.height;
  std::vector<unsigned char> bitmap;
  for (const Glyph& g : line.glyphs) {
    const float pen = std::floor(g.x);
    const float shift = g.x - pen;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBoxSubpixel(&g.face->info, g.index, g.face->scale, g.face->scale, shift, 0,
                                    &x0, &y0, &x1, &y1);
    const int w = x1 - x0, h = y1 - y0;
    if (w <= 0 || h <= 0) continue;
    bitmap.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    stbtt_MakeGlyphBitmapSubpixel(&g.face->info, bitmap.data(), w, h, w, g.face->scale,
                                  g.face->scale, shift, 0, g.index);
    for (int row = 0; row < h; ++row) {
      const int ty = baseline + y0 + row;
      if (ty < 0 || ty >= height) continue;
      for (int col = 0; col < w; ++col) {
        const int tx = static_cast<int>(pen) + x0 + col;
        if (tx < 0 || tx >= width) continue;
        uint8_t* px = out.rgba.data() + (static_cast<size_t>(ty) * width + tx) * 4;
        px[0] = px[1] = px[2] = 255;
        // Neighbouring glyphs may overlap by an overhang: keep the stronger coverage.
        px[3] = std::max(px[3], bitmap[static_cast<size_t>(row) * w + col]);
      }
    }
  }
}

}  // namespace

TextRasterizer::TextRasterizer() {
  const std::string dir = FUSEWAY_FONT_DIR;
  files_[0][0] = dir + "/DejaVuSans.ttf";
  files_[0][1] = dir + "/DejaVuSans-Bold.ttf";
  files_[1][0] = files_[1][1] = dir + "/wqy-microhei.ttc";
  ready_ = ReadFont(files_[0][0]) || ReadFont(files_[1][0]);
  if (!ready_) Log::Error("text: no font in " + dir + "; labels are not drawn");
}

bool TextRasterizer::FontArrived() {
  if (!fallbackAsked_ || fallbackHere_) return false;
  std::error_code ec;
  fallbackHere_ = std::filesystem::is_regular_file(files_[1][0], ec);
  return fallbackHere_;
}

bool TextRasterizer::FallbackHere() {
  if (fallbackHere_) return true;
  std::error_code ec;
  if ((fallbackHere_ = std::filesystem::is_regular_file(files_[1][0], ec))) return true;
  if (fallbackAsked_) return false;
  fallbackAsked_ = true;
  const std::string& file = files_[1][0];
  const std::string url = file.substr(file.find_first_not_of('/'));
  FusewayFetchFile(file.c_str(), url.c_str());
  return false;
}

TextRasterizer::~TextRasterizer() = default;

TextRasterizer::Font* TextRasterizer::FontFor(int role, int pixelSize, bool bold) {
  auto key = std::make_tuple(role, pixelSize, bold);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second.get();
  auto f = std::make_unique<Font>();
  // One copy of each file is enough for every size: share it with a font already open.
  const std::string& file = files_[role][bold ? 1 : 0];
  for (const auto& [k, other] : fonts_) {
    if (other->ok && files_[std::get<0>(k)][std::get<2>(k) ? 1 : 0] == file) {
      f->data = other->data;
      break;
    }
  }
  if (!f->data && !(f->data = ReadFont(file))) Log::Error("text: cannot read the font " + file);
  if (f->data) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(f->data->data());
    const int offset = stbtt_GetFontOffsetForIndex(bytes, 0);
    f->ok = offset >= 0 && stbtt_InitFont(&f->face.info, bytes, offset) != 0;
    if (!f->ok) Log::Error("text: " + file + " is not a font stb_truetype reads");
  }
  if (f->ok) {
    Face& face = f->face;
    face.scale = stbtt_ScaleForMappingEmToPixels(&face.info, static_cast<float>(pixelSize));
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&face.info, &ascent, &descent, &gap);
    face.ascent = static_cast<int>(std::ceil(static_cast<float>(ascent) * face.scale));
    face.height = static_cast<int>(std::ceil(static_cast<float>(ascent - descent) * face.scale));
  }
  Font* raw = f.get();
  fonts_.emplace(key, std::move(f));
  return raw;
}

TextPixels TextRasterizer::Render(const std::string& utf8, int pixelSize, bool bold) {
  TextPixels out;
  if (!ready_ || utf8.empty()) return out;
  pixelSize = std::clamp(pixelSize, 4, 512);
  Font* latin = FontFor(0, pixelSize, bold);
  Font* cjk = nullptr;
  if ((!latin->ok || LacksGlyph(utf8, latin->face)) && FallbackHere())
    cjk = FontFor(1, pixelSize, bold);
  if (!latin->ok && !(cjk && cjk->ok)) return out;
  const Face* const faces[2] = {latin->ok ? &latin->face : nullptr,
                                cjk && cjk->ok ? &cjk->face : nullptr};
  std::vector<Line> lines = LayOut(utf8, faces);
  Measure(lines, *(faces[0] ? faces[0] : faces[1]), out.width, out.height);
  out.rgba.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 4, 0);
  int top = 0;
  for (const Line& line : lines) {
    Draw(line, top + line.ascent, out);
    top += line.height;
  }
  return out;
}

}  // namespace fw::detail
