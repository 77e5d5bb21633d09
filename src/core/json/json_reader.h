#pragma once

#include <optional>
#include <string_view>

#include "core/json/dump_tree.h"

namespace qm::json {

// Reads one JSON value (RFC 8259: objects, arrays, strings, numbers, true and false;
// null is refused, as nothing here writes it) with blanks around it and nothing else.
// A "\u00XX" escape gives the byte XX, the way Render_Json writes bytes above 0x7F;
// a higher code point gives its UTF-8 bytes. Nesting deeper than 64 levels, a
// malformed value or trailing text give nothing.
std::optional<DumpNode> Parse_Json(std::string_view text);

}  // namespace qm::json
