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

// The English texts this configurator added past the shared table's Lang_Str_Count
// entries; their translations ship in the language files like every other text.
std::span<const BuiltinText> Added_Builtin_Texts();

}  // namespace qm
