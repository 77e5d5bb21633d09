#pragma once

#include "core/dali/dali_checks.h"

namespace qm::dali {

// The gaps, errors that come before every other check: an empty key cell (Function,
// Dev/Sen) in a row that holds other cells (UI texts 3354, 3355) or before rows that
// hold anything (2850, 2851), in the function table and then in the rule table. The
// rows from there on would be neither checked, saved nor compiled.
void Check_Gaps(const DaliCells& tables, const UiStrings& strings, ProblemSink& problems);

// The gap of one table (Functions or Rules), as Check_Gaps gives it.
void Check_Table_Gap(const DaliCells& tables, DaliPage page, const UiStrings& strings, ProblemSink& problems);

// The warnings on the tables taken together, which the window's checks of single
// cells leave out, added to `problems` in this order:
// - on the functions in use: Next Function chains that come back on
//   themselves (once per loop, at its lowest row, naming its rows), function rows that
//   no ticked rule reaches directly or through Next Functions;
// - on the ticked rules in use: a rule with the same Dev/Sen, Type, channel,
//   instance and command as an earlier one, a function whose event the rule's Type
//   cannot send, a Device rule on a channel whose device is not enabled.
void Check_Consistency(const DaliCells& tables, const UiStrings& strings, ProblemSink& problems);
// The same with the ticked rules read already (Read_Ticked_Rules of tables.rules) and the
// function rows in use counted already (`count`, Function_Rule_Count of tables.functions).
void Check_Consistency(const DaliCells& tables, const std::vector<TickedRule>& ticked, int count,
                       const UiStrings& strings, ProblemSink& problems);

}  // namespace qm::dali
