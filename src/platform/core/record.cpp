// Parsing of record text: the one place a JSON parse error turns into an error value.
#include "platform/core/record.h"

#include "platform/core/text.h"

namespace fw::detail {

Result<Json> ParseRecordText(std::string_view text, std::string_view typeName) {
  return ParseJsonText(text, kRecordJsonDepth).Within("record " + std::string(typeName));
}

}  // namespace fw::detail
