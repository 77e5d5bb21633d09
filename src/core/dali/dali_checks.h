#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/severity.h"

#include "core/dali/dali_tables.h"
#include "core/i18n/ui_strings.h"

namespace qm::dali {

// The pages of the DALI Access window, in their order.
enum class DaliPage { Devices = 0, Rules = 1, Functions = 2 };

// A problem as a check finds it: of `page` at (row, column), with UI text `text_index`
// whose "%d" are filled with `numbers`, then its "%s" with `texts`, then `tail` added.
struct Finding {
  int text_index;
  DaliPage page;
  int row;
  int column;
  std::initializer_list<long long> numbers;
  Severity severity = Severity::Error;
  std::initializer_list<std::string_view> texts = {};
  std::string_view tail = {};
};

// The message of a finding, added to the end of `out`.
void Append_Message(std::string& out, const UiStrings& strings, const Finding& finding);

// Where the checks put what they find, in the order found: a CheckProblems list, or the
// project check, which places each in its file and keeps the messages together.
class ProblemSink {
 public:
  virtual void Add(const UiStrings& strings, const Finding& finding) = 0;

 protected:
  ProblemSink() = default;
  ProblemSink(const ProblemSink&) = default;
  ProblemSink& operator=(const ProblemSink&) = default;
  ~ProblemSink() = default;
};

// A problem found by a check: the message to show (the UI text filled in), the UI text
// it came from, the cell to focus and how much it weighs.
struct CheckFailure {
  std::string message;
  int text_index;
  DaliPage page;
  int row;
  int column;
  Severity severity = Severity::Error;
};

// The problems as CheckFailures, in the order found.
class CheckProblems : public ProblemSink {
 public:
  using const_iterator = std::vector<CheckFailure>::const_iterator;

  void Add(const UiStrings& strings, const Finding& finding) override;

  const_iterator begin() const { return failures_.begin(); }
  const_iterator end() const { return failures_.end(); }
  std::size_t size() const { return failures_.size(); }
  bool empty() const { return failures_.empty(); }
  const CheckFailure& front() const { return failures_.front(); }
  const CheckFailure& operator[](std::size_t at) const { return failures_[at]; }

 private:
  std::vector<CheckFailure> failures_;
};

// The first error among the problems; nothing when there is none.
std::optional<CheckFailure> First_Error(const CheckProblems& problems);

// The highest position in the converter's internal data array.
inline constexpr int kMaxPosition = 1440;

// N: the function rules in use are rows 1 to N, N + 1 being the first row whose
// Function cell is blank (250 when there is none).
int Function_Rule_Count(const TableCells& functions);

// The function table's checks, every failure of rows 1 to N: first pass, per row, a
// blank Condition, else the Condition an event requires, a Value that is neither
// an event nor a decimal number ("." and "," both taken as the separator, so the
// regional settings do not matter; a value beyond single precision fails like any
// other bad value), and a Brightness that is neither blank nor a whole number from
// 0 to 255 (blanks at its ends aside, as the compiler reads it); second pass, every
// Next Function outside 0 to N.
void Check_Functions(const TableCells& functions, const UiStrings& strings, ProblemSink& problems);

// The cells of a rule that the checks take as codes and numbers, each read once, as
// the compiler reads them.
struct RuleReading {
  std::uint8_t dev_sen = 0;
  std::optional<std::uint8_t> type;  // its position in the Dev/Sen's list; nothing when the list lacks it
  std::optional<std::int64_t> channel, instance, command, time_send, time_out, position;
  bool names_function = false;            // the Function cell is not blank
  std::optional<std::int64_t> function;  // the function rule number it names
};
RuleReading Read_Rule_Cells(const TableCells& rules, int row);

// The ticked rules in use (up to the first blank Dev/Sen cell), in row order.
struct TickedRule {
  int row;
  RuleReading cells;
};
std::vector<TickedRule> Read_Ticked_Rules(const TableCells& rules);

// The rule table's checks, every failure of the ticked rules up to the first blank
// Dev/Sen cell, row by row in the order of the checks; `function_count` is N of the
// function table.
void Check_Rules(const TableCells& rules, int function_count, const UiStrings& strings, ProblemSink& problems);
// The same over the ticked rules read already.
void Check_Ticked_Rules(const std::vector<TickedRule>& ticked, int function_count, const UiStrings& strings,
                        ProblemSink& problems);

// The first error of Check_Functions and of Check_Rules.
std::optional<CheckFailure> Validate_Functions(const TableCells& functions, const UiStrings& strings);
std::optional<CheckFailure> Validate_Rules(const TableCells& rules, int function_count, const UiStrings& strings);

// Rows of the DALI-2 file the tables were read from that the tables have no room
// for: function rows past the table's 250 (the image takes 255) and rules past the
// table's 256 (the image's limit too). Per table, the first row lost and the rows
// the file holds.
struct RowsPastTable {
  DaliPage page;
  int first_lost;
  int held;
};
std::vector<RowsPastTable> Rows_Past_The_Tables(const DaliCells& tables);

// The error of each such table (UI texts 3350 and 3351, naming the first row lost,
// the rows held and the table's rows).
void Check_Capacity(const DaliCells& tables, const UiStrings& strings, ProblemSink& problems);

// Every problem of the two rule tables: the rows the tables cannot take
// (Check_Capacity), the gaps (Check_Gaps), the function table's
// checks, the rule table's, the list cells that hold no item (Check_List_Cells), a
// warning for each cell of the three tables holding a character the project files
// cannot hold (UI text 3373), then the warnings on their consistency (Check_Consistency).
CheckProblems Check_Dali_Tables(const DaliCells& tables, const UiStrings& strings);
// The same into `problems`.
void Check_Dali_Tables(const DaliCells& tables, const UiStrings& strings, ProblemSink& problems);
// The same with the ticked rules read already (Read_Ticked_Rules of tables.rules).
void Check_Dali_Tables(const DaliCells& tables, const std::vector<TickedRule>& ticked, const UiStrings& strings,
                       ProblemSink& problems);

// `Controllo_dati`, the window's OK: the first error of the gaps, the function table's
// checks, the rule table's and the cells holding a character the project files cannot
// hold, which no save can write (UI text 3372; the list cells are left to the project
// check); nothing when there is none.
std::optional<CheckFailure> Controllo_dati(const DaliCells& tables, const UiStrings& strings);

}  // namespace qm::dali
