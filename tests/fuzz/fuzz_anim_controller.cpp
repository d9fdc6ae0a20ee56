// Fuzz target: an animator controller file (states, transitions, parameters, clips).
#include <cstdint>
#include <string>

#include "platform/anim/detail/controller.h"
#include "platform/core/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const fw::Result<fw::Json> doc = fw::ParseJsonText(text, fw::kRecordJsonDepth);
  if (!doc.ok()) return 0;
  (void)fw::anim::ParseController(*doc, "fuzz.controller");
  return 0;
}
