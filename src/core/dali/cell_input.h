#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/dali/dali_tables.h"

namespace qm::dali {

// Text from outside the window (a pasted block, an imported CSV file) taken into a
// cell as the column's editor would take it. The window's editors, the block paste
// and the CSV import all come through here, so a column never accepts more from a
// file or the clipboard than from the keyboard.

// A check-box text: "Y"/"N", "1"/"0" or "true"/"false", letter case and the blanks at
// both ends ignored; nothing for any other text.
std::optional<bool> Check_Box_Value(std::string_view text);

// Takes `text` into the cell (`row`, `column`) of `table` in place; false, the cell left
// as it is, when the column cannot take it. Check-box columns take the texts above; a
// list takes one of its items (letter case and the blanks at both ends ignored, stored
// as the item is spelled) or nothing at all; a list that also takes typed text takes any text, an
// item being stored as it is spelled; text columns take any text unchanged. The Type
// list is the one of the row's Dev/Sen cell. The rule table's Function column takes
// one of `function_choices`, or a whole number from 0 to the function table's size
// alone (which becomes that choice) or followed by " - " and a mnemonic (kept as it
// stands, as a rule keeps an old mnemonic). Row-number, read-only columns and
// read-only cells take nothing, and no column takes a text that would leave the cell
// holding a character the project files cannot hold (text::First_Unheld_Character).
bool Take_Cell_Text(Table& table, int row, int column, std::string_view text,
                    std::span<const std::string> function_choices);

// The text of a cell as it goes out (clipboard, CSV): "Y"/"N" for a check box,
// the cell text otherwise.
std::string Cell_Text_Out(const Table& table, int row, int column);

}  // namespace qm::dali
