// Fuzz target: the input script of a headless run.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/headless.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  (void)fw::ScriptedInput::Parse(std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}
