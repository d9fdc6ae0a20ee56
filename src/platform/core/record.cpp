// Parsing of record text: the one place a JSON parse error turns into an error value.
#include "platform/core/record.h"

namespace fw::detail {

Status ParseRecordText(std::string_view text, std::string_view typeName, Json& out) {
  try {
    out = Json::parse(text.begin(), text.end());
  } catch (const Json::parse_error& e) {
    // The library's text starts with its exception id ("[json.exception.parse_error.101] "),
    // which tells a reader of the log nothing.
    std::string_view why = e.what();
    if (auto close = why.find("] "); close != std::string_view::npos) why.remove_prefix(close + 2);
    return Status::Error("record " + std::string(typeName) + ": malformed JSON (byte " +
                         std::to_string(e.byte) + "): " + std::string(why));
  }
  return Status::Ok();
}

}  // namespace fw::detail
