#pragma once

namespace qm {

// Every project file ends with a top-level comment of this text followed by the
// version of the program that wrote it; nobody reads it back.
inline constexpr const char* kVersionCommentPrefix = "SW_VERSION = ";

}  // namespace qm
