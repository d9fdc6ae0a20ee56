// Parsing of record text: the one place a JSON parse error turns into an error value.
#include "platform/core/record.h"

#include "platform/core/text.h"

namespace fw::detail {

Status ParseRecordText(std::string_view text, std::string_view typeName, Json& out) {
  if (Status s = ParseJsonText(text, out, kRecordJsonDepth); !s.ok())
    return Status::Error("record " + std::string(typeName) + ": " + s.message());
  return Status::Ok();
}

}  // namespace fw::detail
