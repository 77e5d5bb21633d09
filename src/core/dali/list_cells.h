#pragma once

#include <vector>

#include "core/dali/dali_checks.h"

namespace qm::dali {

// The errors on cells that the window's editors fill from a list and that its OK does
// not check: a file edited by hand may hold a text there that the compiler cannot
// encode as the window shows it. Added to `problems` for the function rows in use (a
// Function, a non-blank Condition or Channel that names no item of its list) and for
// the ticked rules in use (a non-blank Num Bytes that names no item). A blank cell is left
// to the window's own checks and reads as the compiler's fallback.
void Check_List_Cells(const DaliCells& tables, const UiStrings& strings, ProblemSink& problems);
// The same with the ticked rules read already (Read_Ticked_Rules of tables.rules) and the
// function rows in use counted already (Function_Rule_Count of tables.functions).
void Check_List_Cells(const DaliCells& tables, const std::vector<TickedRule>& ticked, int function_count,
                      const UiStrings& strings, ProblemSink& problems);

}  // namespace qm::dali
