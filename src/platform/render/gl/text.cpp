#include "platform/render/gl/text.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstring>

#include "platform/core/log.h"
#include "platform/core/utf8.h"

namespace fw::detail {

namespace {

std::string FindFont(const char* pattern) {
  std::string file;
  FcPattern* p = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
  if (!p) return file;
  FcConfigSubstitute(nullptr, p, FcMatchPattern);
  FcDefaultSubstitute(p);
  FcResult result;
  if (FcPattern* match = FcFontMatch(nullptr, p, &result)) {
    FcChar8* f = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &f) == FcResultMatch)
      file = reinterpret_cast<const char*>(f);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(p);
  return file;
}

/// A stretch of one line that one font draws: 0 the Latin font, 1 the CJK one.
struct Run {
  int font;
  std::string text;
};
struct Line {
  std::vector<Run> runs;
};

/// The text's lines, each cut into runs by the font that has each glyph: the Latin font first,
/// else the CJK one; a glyph neither has is dropped.
std::vector<Line> SplitIntoRuns(const std::string& utf8, TTF_Font* const (&faces)[2]) {
  std::vector<Line> lines(1);
  for (size_t i = 0; i < utf8.size();) {
    const size_t start = i;
    const uint32_t cp = NextCodePoint(utf8, i);
    if (cp == '\n') {
      lines.emplace_back();
      continue;
    }
    int role = 0;
    if (!faces[0] || !TTF_GlyphIsProvided32(faces[0], cp)) role = faces[1] ? 1 : 0;
    if (!faces[role]) continue;
    auto& runs = lines.back().runs;
    if (runs.empty() || runs.back().font != role) runs.push_back({role, {}});
    runs.back().text.append(utf8, start, i - start);
  }
  return lines;
}

/// A run drawn on its own, and where its top-left goes in the label.
struct Piece {
  SDL_Surface* s;
  int x, y;
};

/// Each run drawn and placed on its line's baseline; `width` and `height` are the label's.
std::vector<Piece> RenderRuns(const std::vector<Line>& lines, TTF_Font* const (&faces)[2],
                              int& width, int& height) {
  std::vector<Piece> pieces;
  width = 0;
  int y = 0;
  for (const Line& line : lines) {
    int ascent = 0, lineHeight = 0;
    for (const Run& r : line.runs) ascent = std::max(ascent, TTF_FontAscent(faces[r.font]));
    for (const Run& r : line.runs)
      lineHeight = std::max(lineHeight,
                            ascent - TTF_FontAscent(faces[r.font]) + TTF_FontHeight(faces[r.font]));
    if (line.runs.empty()) lineHeight = TTF_FontHeight(faces[0] ? faces[0] : faces[1]);
    int x = 0;
    for (const Run& r : line.runs) {
      TTF_Font* f = faces[r.font];
      SDL_Surface* s = TTF_RenderUTF8_Blended(f, r.text.c_str(), SDL_Color{255, 255, 255, 255});
      if (!s) continue;
      SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0);
      SDL_FreeSurface(s);
      if (!rgba) continue;
      pieces.push_back({rgba, x, y + ascent - TTF_FontAscent(f)});
      x += rgba->w;
    }
    width = std::max(width, x);
    y += lineHeight;
  }
  height = y;
  return pieces;
}

/// The pieces' coverage into the label's pixels (sized here); frees the pieces.
void Composite(const std::vector<Piece>& pieces, TextPixels& out) {
  const int width = out.width;
  out.rgba.assign(static_cast<size_t>(width) * static_cast<size_t>(out.height) * 4, 0);
  for (const Piece& p : pieces) {
    for (int row = 0; row < p.s->h; ++row) {
      const int ty = p.y + row;
      if (ty < 0 || ty >= out.height) continue;
      const auto* src =
          static_cast<const uint8_t*>(p.s->pixels) + static_cast<ptrdiff_t>(row) * p.s->pitch;
      uint8_t* dst = out.rgba.data() + (static_cast<size_t>(ty) * width + p.x) * 4;
      const int n = std::min(p.s->w, width - p.x);
      for (int k = 0; k < n; ++k) {
        // Runs never overlap, but keep the stronger coverage if a glyph's overhang meets a
        // neighbour.
        dst[k * 4 + 0] = dst[k * 4 + 1] = dst[k * 4 + 2] = 255;
        dst[k * 4 + 3] = std::max(dst[k * 4 + 3], src[k * 4 + 3]);
      }
    }
    SDL_FreeSurface(p.s);
  }
}

}  // namespace

struct TextRasterizer::Font {
  TTF_Font* font = nullptr;
  ~Font() {
    if (font) TTF_CloseFont(font);
  }
};

TextRasterizer::TextRasterizer() {
  if (TTF_Init() != 0) {
    Log::Error(std::string("text: SDL2_ttf cannot start: ") + TTF_GetError() +
               "; labels are not drawn");
    return;
  }
  // The worker only writes files_ and ready_, which nothing reads before AwaitFiles.
  lookup_ = std::async(std::launch::async, [this]() -> std::string {
    FcInit();
    files_[0][0] = FindFont("DejaVu Sans");
    files_[0][1] = FindFont("DejaVu Sans:bold");
    files_[1][0] = FindFont("WenQuanYi Micro Hei");
    files_[1][1] = files_[1][0];
    ready_ = !files_[0][0].empty() || !files_[1][0].empty();
    if (ready_) return {};
    return "text: fontconfig finds neither DejaVu Sans nor WenQuanYi Micro Hei; labels are not "
           "drawn";
  });
}

TextRasterizer::~TextRasterizer() {
  AwaitFiles();
  fonts_.clear();
  if (TTF_WasInit()) TTF_Quit();
}

void TextRasterizer::AwaitFiles() {
  if (!lookup_.valid()) return;
  if (const std::string error = lookup_.get(); !error.empty()) Log::Error(error);
}

TextRasterizer::Font* TextRasterizer::FontFor(int role, int pixelSize, bool bold) {
  auto key = std::make_tuple(role, pixelSize, bold);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second.get();
  auto f = std::make_unique<Font>();
  const std::string& file = files_[role][bold ? 1 : 0];
  if (!file.empty()) f->font = TTF_OpenFont(file.c_str(), pixelSize);
  if (!f->font && !file.empty()) Log::Error("text: cannot open " + file + ": " + TTF_GetError());
  Font* raw = f.get();
  fonts_.emplace(key, std::move(f));
  return raw;
}

// fontconfig finds every font the machine has before the first label: none comes later.
bool TextRasterizer::FontArrived() {
  return false;
}

TextPixels TextRasterizer::Render(const std::string& utf8, int pixelSize, bool bold) {
  TextPixels out;
  AwaitFiles();
  if (!ready_ || utf8.empty()) return out;
  pixelSize = std::clamp(pixelSize, 4, 512);
  TTF_Font* const faces[2] = {FontFor(0, pixelSize, bold)->font, FontFor(1, pixelSize, bold)->font};
  const std::vector<Line> lines = SplitIntoRuns(utf8, faces);
  const std::vector<Piece> pieces = RenderRuns(lines, faces, out.width, out.height);
  Composite(pieces, out);
  return out;
}

}  // namespace fw::detail
