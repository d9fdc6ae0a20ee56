// Success or a message saying what went wrong and where: the engine's error value, and what a call
// with nothing to give back returns (one with a value returns a Result<T>, platform/core/result.h).
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace fw {

class [[nodiscard]] Status {
 public:
  Status() = default;
  static Status Ok() { return {}; }
  static Status Error(std::string message) {
    Status s;
    s.message_ = std::move(message);
    s.failed_ = true;
    return s;
  }
  bool ok() const { return !failed_; }
  const std::string& message() const { return message_; }
  /// The same error with `where` (a file, a record, a step) in front: "where: why". Ok stays Ok.
  Status Within(std::string_view where) && {
    if (failed_) message_.insert(0, std::string(where) + ": ");
    return std::move(*this);
  }

 private:
  std::string message_;
  bool failed_ = false;
};

}  // namespace fw
