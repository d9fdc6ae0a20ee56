// Fuzz target: an animator controller file (states, transitions, parameters, clips).
#include <cstdint>
#include <string>

#include "platform/anim/detail/controller.h"
#include "platform/core/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fw::Json doc;
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (!fw::ParseJsonText(text, doc, fw::kRecordJsonDepth).ok()) return 0;
  fw::anim::Controller controller;
  (void)fw::anim::ParseController(doc, "fuzz.controller", controller);
  return 0;
}
