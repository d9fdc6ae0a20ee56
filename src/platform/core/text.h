// Reading outside data safely: whole regular files, and JSON text with a bound on its nesting.
//
// Everything the game reads from disk or from the player's store passes through these, so no file
// can keep a run waiting (a named pipe, a device) and no text can crash it (a number beyond the
// range of a double, nesting deep enough to exhaust the stack of whatever walks the document).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/core/reflect.h"
#include "platform/core/result.h"

namespace fw {

/// Nesting bounds: data records are flat; scenes nest objects in "children" lists, two JSON
/// levels per object level.
inline constexpr int kRecordJsonDepth = 64;
inline constexpr int kSceneJsonDepth = 1024;

/// The whole of `file`; an error (naming the file) when it is missing, is not a regular file
/// (a folder, a named pipe, a device: never read, so never waited on), or cannot be read.
Result<std::string> ReadRegularFile(const std::filesystem::path& file);

/// Parses `text` as one JSON value, at most `maxDepth` arrays and objects deep. The error says
/// what is wrong and at which byte ("malformed JSON (byte 12): ..."), with no place in front.
Result<Json> ParseJsonText(std::string_view text, int maxDepth);

}  // namespace fw
