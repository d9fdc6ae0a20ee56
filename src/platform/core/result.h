// How an engine call that can fail at run time answers. A call with something to give back
// returns `Result<T>`: the value, or the error `Status` naming where and why it failed. A call with
// nothing to give back returns the `Status` itself (there is no `Result<void>`). Neither throws,
// neither logs on the caller's behalf, and neither can be dropped unread.
//
//   Result<std::string> text = ReadRegularFile(file);
//   if (!text.ok()) return text.status().Within("input script");   // "input script: <why>"
//   Use(*text);
//
// `Result<T&>` lends an object the callee keeps (a loaded template): it holds a reference, never
// a null pointer. Reading the value of a failed result is a programming error (an assertion).
#pragma once

#include <cassert>
#include <concepts>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "platform/core/status.h"

namespace fw {

namespace detail {
/// What a success can be made from: a T, or anything that converts to one, but not an error.
template <class U, class T, class Self>
concept ResultValue =
    std::convertible_to<U&&, T> && !std::same_as<std::remove_cvref_t<U>, Status> &&
    !std::same_as<std::remove_cvref_t<U>, Self>;
}  // namespace detail

template <class T>
class [[nodiscard]] Result {
  static constexpr bool kLends = std::is_lvalue_reference_v<T>;
  using Stored = std::conditional_t<kLends, std::reference_wrapper<std::remove_reference_t<T>>, T>;

 public:
  using Value = std::remove_reference_t<T>;
  /// What a const result gives: a lent object stays as writable as it was lent.
  using ConstValue = std::conditional_t<kLends, Value, const Value>;

  /// A success holding `value` (anything that converts to T); implicit, as are failures, so a
  /// call reads `return value;` and `return Status::Error(...);`.
  // ResultValue leaves a Result itself to the copy and move constructors, which clang-tidy 14
  // does not see in a constraint.
  template <detail::ResultValue<T, Result> U = T>
  // NOLINTNEXTLINE(google-explicit-constructor, bugprone-forwarding-reference-overload)
  Result(U&& value) : state_(std::in_place_index<0>, std::forward<U>(value)) {}
  /// A failure: `error` says where and why, so it cannot be Ok.
  Result(Status error)  // NOLINT(google-explicit-constructor)
      : state_(std::in_place_index<1>, std::move(error)) {
    assert(!Failure().ok() && "a failed Result needs an error Status");
  }

  bool ok() const { return state_.index() == 0; }
  /// Ok, or the error: what a caller that itself returns a Status passes on.
  Status status() const& { return ok() ? Status::Ok() : Failure(); }
  Status status() && { return ok() ? Status::Ok() : std::move(Failure()); }
  /// The error's text ("file: why"); empty on success.
  const std::string& message() const {
    static const std::string kNone;
    return ok() ? kNone : Failure().message();
  }

  Value& value() & { return Checked(); }
  ConstValue& value() const& { return const_cast<Result&>(*this).Checked(); }
  /// Moves a held value out (a lent object stays lent).
  decltype(auto) value() && {
    if constexpr (kLends)
      return Checked();
    else
      return Value(std::move(Checked()));
  }
  Value& operator*() & { return Checked(); }
  ConstValue& operator*() const& { return value(); }
  Value* operator->() { return &Checked(); }
  ConstValue* operator->() const { return &value(); }

  /// The same failure with `where` in front ("where: why"); a success is unchanged.
  Result Within(std::string_view where) && {
    if (!ok()) Failure() = std::move(Failure()).Within(where);
    return std::move(*this);
  }

 private:
  // get_if rather than get: a Result checks its state itself, and never throws.
  Status& Failure() { return *std::get_if<1>(&state_); }
  const Status& Failure() const { return *std::get_if<1>(&state_); }
  Value& Checked() {
    assert(ok() && "reading the value of a failed Result: check ok() first");
    if constexpr (kLends)
      return std::get_if<0>(&state_)->get();
    else
      return *std::get_if<0>(&state_);
  }

  std::variant<Stored, Status> state_;
};

}  // namespace fw
