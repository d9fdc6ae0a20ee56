// JSON records: plain structs read from and written to JSON text through their reflection table.
//
//   struct Progress {
//     FW_RECORD(Progress)
//    public:
//     int level = 1;
//     std::string skin = "Default";
//     static void Reflect(fw::TypeBuilder<Progress>& t) {
//       t.Field("level", &Progress::level).Field("skin", &Progress::skin);
//     }
//   };
//   Progress p;
//   if (fw::Status s = fw::ReadRecord(text, p); !s.ok()) fw::Log::Error(s.message());
//   std::string saved = fw::WriteRecord(p);   // {"level":1,"skin":"Default"}
//
// Rules: reading fills the declared fields that are present and keeps the defaults of the rest;
// unknown members are ignored, so records written by another version of the game still read.
// Malformed text or a member of the wrong kind is an error value naming the record and the field;
// the record is then left exactly as it was. Nothing throws into the caller. Writing is compact
// JSON with members in declaration order.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/reflect.h"
#include "platform/core/result.h"

namespace fw {

namespace detail {
/// Parses `text` as one JSON value; the error names the record type and the byte offset.
Result<Json> ParseRecordText(std::string_view text, std::string_view typeName);
}  // namespace detail

/// Fills `out` from a parsed JSON value, with the same rules as the text form.
template <Record T>
Status ReadRecordJson(const Json& doc, T& out) {
  // Read into a copy so a failure halfway through leaves the caller's record whole.
  T copy = out;
  detail::StandaloneContext ctx("record " + std::string(T::kTypeName));
  try {
    FieldCodec<T>::Read(copy, doc, ctx);
  } catch (const DataError& e) {
    return Status::Error(e.what());
  }
  out = std::move(copy);
  return Status::Ok();
}

/// Fills `out` from JSON text; on error `out` is unchanged and the status says what and where.
template <Record T>
Status ReadRecord(std::string_view text, T& out) {
  const Result<Json> doc = detail::ParseRecordText(text, T::kTypeName);
  if (!doc.ok()) return doc.status();
  return ReadRecordJson(*doc, out);
}

/// The record as a JSON value, members in declaration order.
template <Record T>
Json RecordToJson(const T& value) {
  return FieldCodec<T>::Write(value);
}

/// The record as compact JSON text, members in declaration order.
template <Record T>
std::string WriteRecord(const T& value) {
  return RecordToJson(value).dump();
}

}  // namespace fw
