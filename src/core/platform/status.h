#pragma once

#include <string>
#include <utility>

namespace qm {

// Outcome of an operation that can fail; a failure carries the text shown to the user.
class Status {
 public:
  static Status Ok() { return Status(); }
  static Status Failed(std::string message) { return Status(std::move(message)); }

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  const std::string& message() const { return message_; }

 private:
  Status() = default;
  explicit Status(std::string message) : failed_(true), message_(std::move(message)) {}

  bool failed_ = false;
  std::string message_;
};

}  // namespace qm
