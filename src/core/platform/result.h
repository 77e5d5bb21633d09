#pragma once

#include <cassert>
#include <optional>
#include <string>
#include <utility>

#include "core/platform/status.h"

namespace qm {

// The value of an operation that can fail, or its failure: the same Status, with the
// text shown to the user. A failed Status converts, so that a failure is passed on as
// it came (`if (!status) return status;`).
template <typename T>
class Result {
 public:
  Result(T value) : value_(std::move(value)), status_(Status::Ok()) {}
  Result(Status failure) : status_(std::move(failure)) { assert(!status_.ok()); }
  static Result Failed(std::string message) { return Result(Status::Failed(std::move(message))); }

  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  const std::string& message() const { return status_.message(); }
  const Status& status() const { return status_; }

  // Only on success.
  const T& value() const& { return *value_; }
  T& value() & { return *value_; }
  T&& value() && { return std::move(*value_); }
  const T& operator*() const& { return *value_; }
  T& operator*() & { return *value_; }
  const T* operator->() const { return &*value_; }
  T* operator->() { return &*value_; }

 private:
  std::optional<T> value_;
  Status status_;
};

}  // namespace qm
