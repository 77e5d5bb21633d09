#pragma once

#include <span>

namespace qm {

struct BuiltinText {
  int index;
  const char* text;
};

// The built-in English texts written out one by one, in no particular order; every
// index that is neither here nor a device row label holds " ".
std::span<const BuiltinText> Listed_Builtin_Texts();

}  // namespace qm
