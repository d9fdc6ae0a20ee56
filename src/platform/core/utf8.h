// UTF-8 decoding for whoever walks text by characters: the two text backends (SDL2_ttf on the
// desktop, stb_truetype in the browser), so both read the same code points from the same bytes,
// and the game's own line breaking.
#pragma once

#include <cstdint>
#include <string>

namespace fw {

/// Decodes one UTF-8 code point; bad bytes read as U+FFFD and advance by one.
inline uint32_t NextCodePoint(const std::string& s, size_t& i) {
  const auto b = static_cast<unsigned char>(s[i]);
  int n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
  if (n == 0 || i + static_cast<size_t>(n) > s.size()) {
    ++i;
    return 0xFFFD;
  }
  uint32_t cp = n == 1 ? b : b & (0x7F >> n);
  for (int k = 1; k < n; ++k) {
    const auto c = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
    if ((c >> 6) != 2) {
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (c & 0x3F);
  }
  i += static_cast<size_t>(n);
  return cp;
}

}  // namespace fw
