/*
 * Builds the handover report of a project as a ReportDocument of sections made of tables, lists,
 * paragraphs and graphs. Report_Of_Project gathers the input, namely the project, its check, the
 * handover fields and the last recorded update, and Build_Report passes it to a Builder that lives
 * for one call. The Builder first works out what several sections share, that is the function rows
 * in use, the function each one leads to and the summaries of the banks, then makes the sections
 * in reading order and paginates the whole. Wording comes from the UI strings by number, so the
 * code holds places and order rather than sentences.
 */
#include "core/report/report_document.h"

#include <bitset>
#include <optional>
#include <vector>

#include "core/base/build_identity.h"
#include "core/base/number_text.h"
#include "core/base/text.h"
#include "core/dali/function_rules.h"
#include "core/i18n/ui_strings.h"
#include "core/report/report_layout.h"
#include "core/vocabulary/par_gen_schema.h"

namespace qm::report {
namespace {

using text::Trim;
using text::Whole_Number;

// UI texts of the report.
enum Text : int {
  // The numbers are indexes into the UI strings and must match the text table; changing one shows
  // a different text and gives no error here.
  kTitle = 3153,
  kProject = 3158,
  kDate = 3160,
  kCheck = 3161,
  kNoProblems = 3162,
  kProblemsFound = 3163,
  kCommunication = 3164,
  kSerialLine = 3165,
  kBaudRate = 3166,
  kParity = 3167,
  kBoardId = 3168,
  kConsolePort = 3169,
  kDaliScan = 3170,
  kDali2 = 3171,
  kIpAddress = 3172,
  kSubnetMask = 3173,
  kGateway = 3174,
  kEnabled = 3175,
  kDisabled = 3176,
  kNotUsed = 3177,
  kDevices = 3178,
  kDevice = 3179,
  kMinMaxValue = 3180,
  kRecallLevel = 3181,
  kNoDevice = 3182,
  kRules = 3183,
  kRow = 3185,
  kChannelN = 3186,
  kInstanceN = 3187,
  kFunctionN = 3188,
  kNoFunction = 3189,
  kFunctions = 3190,
  kChain = 3191,
  kBackToFunction = 3192,
  kPicture = 3193,
  kInputs = 3194,
  kFunctionsColumn = 3195,
  kTargets = 3196,
  kBankFiles = 3197,
  kFile = 3198,
  kSize = 3199,
  kCrc32 = 3200,
  kBlockChecksum = 3201,
  kLastUpdate = 3202,
  kAddress = 3204,
  kOption = 3205,
  kReadBack = 3206,
  kMnemonic = 3207,
  kRuleInWords = 3208,
  kNoRules = 3211,
  kNoFunctions = 3212,
  kYesText = 3213,
  kNoText = 3214,
  kEnabledColumn = 3215,
  kSoftwareCodeText = 3216,
  kVersion = 3217,
  kNoUpdateRecorded = 3152,
  kReportPageText = 3203,
  kChangedSinceUpdate = 3219,
  kPartOf = 3700,
  kChannelShort = 3701,
  kInstanceShort = 3702,
  kOff = 3703,
  kLegendInputs = 3704,
  kLegendFunctions = 3705,
  kLegendTargets = 3706,
  kLegendLines = 3707,
  kRowWord = 3708,
  kErrorWord = 3709,
  kWarningWord = 3710,
  kSiteLabel = 3711,
  kSiteAddressLabel = 3712,
  kCustomerLabel = 3713,
  kInstallerLabel = 3714,
  kCompanyLabel = 3715,
  kCommissioningDateLabel = 3716,
  kNotesLabel = 3717,
  kSignatures = 3718,
  kName = 3719,
  kSignature = 3720,
  kAboutReport = 3721,
  kEmptyMeaning = 3722,
  kCrcMeaning = 3723,
  kBlockChecksumMeaning = 3724,
  kEmptyChannelMeaning = 3725,
  kTimeMeaning = 3726,
  kEmptyChannelCell = 3727,
  kFileWord = 3728,
  kAbbreviationsMeaning = 3733,
};

// Texts of the Set Communication window and the function table reused as they are.
constexpr int kFirstUpdateOptionText = 815;  // the update dialog's three options
constexpr int kConditionHeader = 2541;
constexpr int kValueHeader = 2542;
constexpr int kChannelHeader = 2560;
constexpr int kBrightnessHeader = 2561;
constexpr int kNextFunctionHeader = 2543;
constexpr int kFunctionHeader = 2540;
constexpr int kSetCommunicationPage = 400;
constexpr int kDevicePage = 2555;
constexpr int kRulePage = 2556;
constexpr int kFunctionPage = 2557;

// What an empty cell shows; the report explains it once.
constexpr const char* kEmptyMark = "\u2014";

// The Set Communication label of each element of ParGen.xml, in file order.
constexpr std::array<int, kParGenFieldCount> kParGenLabels{
    kIpAddress,  kIpAddress, kIpAddress,  kIpAddress,    kSubnetMask, kSubnetMask, kSubnetMask,
    kSubnetMask, kGateway,   kGateway,    kGateway,      kGateway,    kGateway,    kSerialLine,
    kBaudRate,   kParity,    kBoardId,    kConsolePort,  kDaliScan,   kDali2};

// The trimmed text only decides whether there is anything to show; a text that is not blank is
// returned with its own spaces.
std::string Or_Empty_Mark(std::string_view text) {
  const std::string_view trimmed = Trim(text);
  return trimmed.empty() ? kEmptyMark : std::string(text);
}

// A window's message without the place it starts with ("Set Access - Error Row 4!! "):
// the report says the place in words before it.
std::string_view Without_Place(std::string_view message) {
  // "Set Access - Error Row 4!! No channel" gives "No channel"; a message without the mark is
  // returned whole. The result is a view into the message, which must outlive it.
  const std::size_t mark = message.find("!!");
  if (mark == std::string_view::npos) return message;
  return Trim(message.substr(mark + 2));
}

// A table row of `cells`, each moved in (a braced list would copy every one).
template <typename... Cells>
std::vector<std::string> Row(Cells&&... cells) {
  std::vector<std::string> row;
  row.reserve(sizeof...(cells));
  (row.emplace_back(std::forward<Cells>(cells)), ...);
  return row;
}

// `text` with each of `pieces` added, in one string.
std::string Joined(std::initializer_list<std::string_view> pieces) {
  // Adds up the lengths first, so that the string is allocated once. The pieces are views and need
  // to last only for this call.
  std::size_t size = 0;
  for (const std::string_view piece : pieces) size += piece.size();
  std::string text;
  text.reserve(size);
  for (const std::string_view piece : pieces) text += piece;
  return text;
}

// A section of one block, moved in (a braced list would copy it).
ReportSection Section_Of(std::string heading, ReportBlock block) {
  ReportSection section{std::move(heading), {}};
  section.blocks.push_back(std::move(block));
  return section;
}

// Makes the sections from one ReportInput. It keeps references to the input, the strings and the
// tables, so all of them must outlive it. The section methods are const and do not depend on each
// other, so their order can be changed in Build alone. Function rows count from 1 throughout, and
// index 0 of next_ stays empty.
class Builder {
 public:
  explicit Builder(const ReportInput& input)
      : input_(input),
        strings_(input.strings),
        tables_(input.project.tables),
        functions_in_use_(dali::Rows_In_Use(tables_.functions, dali::kFunFunction)),
        next_(Next_Functions(tables_.functions, functions_in_use_)),
        banks_(image::Summarise_Banks(input.project.images)) {}

  ReportDocument Build() {
    ReportDocument document;
    document.title = T(kTitle);
    document.project_name = input_.project.name;
    document.date = input_.date;
    const std::string& site = Field(kSite);
    // The dash and the site are added only when the site is more than blanks, so an unnamed site
    // leaves the project name alone in the header.
    document.page_header = input_.project.name + (Trim(site).empty() ? "" : " \u2014 " + site);
    document.page_footer = T(kReportPageText);
    document.sections.reserve(11);
    // The order of this list is the order of the report. A section added here should also be
    // counted in the reserve above, which holds the eleven listed now.
    for (ReportSection (Builder::*section)() const :
         {&Builder::Identity, &Builder::Check, &Builder::Communication, &Builder::Devices, &Builder::Rules,
          &Builder::Functions, &Builder::Picture, &Builder::Bank_Files, &Builder::Last_Update, &Builder::About_Report,
          &Builder::Signatures}) {
      document.sections.push_back((this->*section)());
    }
    // Comes last, because it needs every section in its place.
    Paginate(document);
    return document;
  }

 private:
  const std::string& T(int index) const { return strings_[index]; }
  // For texts with a place for a number, which the form above would leave unfilled.
  std::string T(int index, long long number) const { return Fill_Numbers(strings_[index], {number}); }
  const std::string& Yes_No(bool yes) const { return T(yes ? kYesText : kNoText); }

  // By function row (index 0 unused): the function its Next Function cell names.
  static std::vector<std::optional<int>> Next_Functions(const dali::Table& functions, int functions_in_use) {
    // One place more than there are rows, so that a row number is the index without taking 1 away.
    // A row whose cell names no function stays empty and ends its chain.
    std::vector<std::optional<int>> next(static_cast<std::size_t>(functions_in_use) + 1);
    for (int row = 1; row <= functions_in_use; ++row) {
      next[static_cast<std::size_t>(row)] = Function_Row_Named(functions.Text(row, dali::kFunNextFunction), functions_in_use);
    }
    return next;
  }
  const std::string& Field(HandoverField field) const { return input_.fields.values[field]; }

  ReportSection Identity() const {
    ReportTable table;
    table.rows = {{T(kProject), input_.project.name},
                  {T(kSoftwareCodeText), std::string(kSoftwareCode) + " - " + kSoftwareDescription},
                  {T(kVersion), kSoftwareVersion},
                  {T(kDate), input_.date}};
    // Must stand in the order of HandoverField and have one label for each, since the loop below
    // uses the field's number as the index.
    const int labels[] = {kSiteLabel,  kSiteAddressLabel,       kCustomerLabel, kInstallerLabel,
                          kCompanyLabel, kCommissioningDateLabel, kNotesLabel};
    for (std::size_t field = 0; field < kHandoverFieldCount; ++field) {
      // A field left blank still gets its row, with the empty mark, so that the reader sees it was
      // not filled in.
      table.rows.push_back({T(labels[field]), Or_Empty_Mark(Field(static_cast<HandoverField>(field)))});
    }
    return Section_Of(T(kProject), std::move(table));
  }

  // "Set Access, row 4, Ch. Number", the place as the windows name it.
  std::string Place_Of(const check::Problem& problem) const {
    // A problem without a table concerns a file as a whole, so the file's name is all there is to
    // say.
    if (problem.table.empty()) return Fill_Text(kFileWord, problem.file);
    std::string place;
    // Stays null with a count of 0 for devices and communication, so the loop over columns does
    // nothing for them.
    const dali::ColumnDef* columns = nullptr;
    std::size_t column_count = 0;
    if (problem.table == dali::kRuleSection) {
      place = T(kRulePage);
      columns = dali::kRuleColumns.data();
      column_count = dali::kRuleColumns.size();
    } else if (problem.table == dali::kFunctionSection) {
      place = T(kFunctionPage);
      columns = dali::kFunctionColumns.data();
      column_count = dali::kFunctionColumns.size();
    } else if (problem.table == dali::kDeviceRoot) {
      place = T(kDevicePage);
    } else {
      place = T(kSetCommunicationPage);
    }
    const auto add = [&place](std::string_view part) { place.append(", ").append(part); };
    if (problem.row > 0) {
      // A device goes by its own name text, found by adding the row to the first index; rows of
      // other tables are given by number. Row 0 means no row and adds nothing.
      add(problem.table == dali::kDeviceRoot ? T(dali::kDeviceNameText + problem.row) : T(kRowWord, problem.row));
    }
    for (std::size_t c = 0; c < column_count; ++c) {
      // The problem carries the attribute name from the file and the reader is given the column's
      // heading. Columns that are not saved have no attribute and are passed over, which also
      // keeps the comparison off a null pointer.
      if (columns[c].attribute != nullptr && problem.column == columns[c].attribute) add(T(columns[c].header));
    }
    // The table test stands in the loop condition, so for other tables the loop ends before its
    // first round. The labels are read by the element's index, so both arrays must keep the same
    // order.
    for (std::size_t field = 0; field < kParGenFieldCount && problem.table == kParGenRoot; ++field) {
      if (problem.column == kParGenElements[field].name) add(T(kParGenLabels[field]));
    }
    return place;
  }

  std::string Fill_Text(int index, std::string_view value) const {
    std::string text = strings_[index];
    // Fills the first "%s" only; a text without one comes back unchanged and the value is not
    // shown.
    const std::size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, value);
    return text;
  }

  ReportSection Check() const {
    const std::vector<check::Problem>& problems = input_.check.problems;
    ReportSection section{T(kCheck), {}};
    section.blocks.push_back(ReportParagraph{problems.empty() ? T(kNoProblems)
                                                              : T(kProblemsFound, static_cast<long long>(problems.size()))});
    if (!problems.empty()) {
      ReportList list;
      list.items.reserve(problems.size());
      for (const check::Problem& problem : problems) {
        // Each line reads place, message and severity, as in "Set Access, row 4: No channel
        // (error)". The message loses its own place first, or the place would be said twice.
        list.items.push_back(Joined({Place_Of(problem), ": ", Without_Place(problem.text), " (",
                                     T(problem.severity == Severity::Error ? kErrorWord : kWarningWord), ")"}));
      }
      section.blocks.emplace_back(std::move(list));
    }
    return section;
  }

  static std::string Octets(const std::array<std::string, 4>& octets) {
    return octets[0] + "." + octets[1] + "." + octets[2] + "." + octets[3];
  }

  ReportSection Communication() const {
    const ParGenValues& values = input_.project.communication;
    // Kept in a variable because the row below respells two of the items with a hyphen and passes
    // every other text, "none" included, as it is.
    const std::string serial_line = List_Item_Text(kSerialLineItems, values.serial_line);
    ReportTable table;
    // The stored flag for the DALI scan says disabled, so its two words stand the other way round
    // from those of DALI 2. The gateway's address is shown only while the gateway is enabled, even
    // if the file still holds one.
    table.rows = {
        {T(kSerialLine), serial_line == "RS232" ? "RS-232" : serial_line == "RS485" ? "RS-485" : serial_line},
        {T(kBaudRate), List_Item_Text(kBaudRateItems, values.baud_rate)},
        {T(kParity), List_Item_Text(kParityItems, values.parity)},
        {T(kBoardId), values.id_board},
        {T(kConsolePort), values.console_port},
        {T(kDaliScan), T(values.disable_scan ? kDisabled : kEnabled)},
        {T(kDali2), T(values.enable_dali2 ? kEnabled : kDisabled)},
        {T(kIpAddress), Octets(values.ip)},
        {T(kSubnetMask), Octets(values.subnet)},
        {T(kGateway), values.gateway_enabled ? Octets(values.gateway) : T(kNotUsed)},
    };
    return Section_Of(T(kCommunication), std::move(table));
  }

  ReportSection Devices() const {
    const dali::Table& devices = tables_.devices;
    ReportTable table{{T(kDevice), T(kMinMaxValue), T(kRecallLevel)}, {}, {}, 0};
    for (int row = 1; row <= devices.Row_Count(); ++row) {
      // Devices that are not enabled are left out, so the table can end up empty; the section then
      // says so in a sentence instead of showing bare headings.
      if (devices.Text(row, dali::kDevEnable) != dali::kYes) continue;
      table.rows.push_back(Row(T(dali::kDeviceNameText + row), Yes_No(devices.Text(row, dali::kDevMinMax) == dali::kYes),
                               devices.Text(row, dali::kDevRecall)));
    }
    if (table.rows.empty()) return {T(kDevices), {ReportParagraph{T(kNoDevice)}}};
    return Section_Of(T(kDevices), std::move(table));
  }

  // "Dim Up, DALI Channel 3" for function row `row`.
  void Add_Function_In_Words(int row, std::string& words) const {
    // Adds to the caller's string instead of returning one, as Rule_In_Words builds its whole
    // sentence in a single buffer.
    const dali::Table& functions = tables_.functions;
    Append_Filled_Numbers(words, strings_[kFunctionN], {row});
    words.append(": ").append(Trim(functions.Text(row, dali::kFunFunction))).append(", ");
    words.append(Target_Of_Channel(functions.Text(row, dali::kFunChannel)));
  }

  // What the function's condition waits for, after ", ": the event it names, or the
  // condition and its value; nothing for a condition that waits for nothing.
  void Add_Trigger_Of(int row, std::string& words) const {
    const dali::Table& functions = tables_.functions;
    const std::string_view value = Trim(functions.Text(row, dali::kFunValue));
    // The value cell decides first: if it is no number it names the event by itself and the
    // condition is not mentioned, and an empty one adds nothing. With a number the condition is
    // needed to give it a meaning.
    if (dali::Event_Class(value) != dali::EventClass::Number) {
      if (!value.empty()) words.append(", ").append(value);
      return;
    }
    const std::string_view condition = Trim(functions.Text(row, dali::kFunCondition));
    // An empty condition and the first condition name both count as waiting for nothing, so the
    // number beside them is not shown either.
    if (condition.empty() || condition == dali::kConditionNames[0]) return;
    words.append(", ").append(condition).append(" ").append(value);
  }

  // Says a rule as one sentence: sensor, type, channel and instance, then what the function waits
  // for, an arrow, and what the function does.
  std::string Rule_In_Words(int row) const {
    const dali::Table& rules = tables_.rules;
    std::string words;
    words.reserve(128);  // about the longest rule in words
    words.append(Trim(rules.Text(row, dali::kRuleDevSen))).append(", ").append(Trim(rules.Text(row, dali::kRuleType)));
    words.append(", ");
    Add_Filled_With_Cell(kChannelN, rules.Text(row, dali::kRuleChNumber), words);
    words.append(", ");
    Add_Filled_With_Cell(kInstanceN, rules.Text(row, dali::kRuleInstance), words);
    const std::optional<int> function = Function_Row_Named(rules.Text(row, dali::kRuleFunction), functions_in_use_);
    // A rule whose function cell names none of the rows in use ends here. Without a function there
    // is no trigger to describe, so the arrow follows the instance directly.
    if (!function) return words.append(" \u2192 ").append(T(kNoFunction));
    // Stands before the arrow because the trigger belongs to the cause, although it is read from
    // the function's row and not from the rule's.
    Add_Trigger_Of(*function, words);
    words.append(" \u2192 ");
    Add_Function_In_Words(*function, words);
    return words;
  }

  // A text with one "%d" filled by a cell's text, which need not be a number, added to `out`.
  void Add_Filled_With_Cell(int index, std::string_view cell, std::string& out) const {
    const std::string_view text = strings_[index];
    const std::size_t at = text.find("%d");
    // A text without the mark is added as it stands and the cell is dropped. The mark is filled by
    // hand since the cell may hold something other than a number.
    if (at == std::string_view::npos) {
      out.append(text);
      return;
    }
    out.append(text.substr(0, at)).append(Trim(cell)).append(text.substr(at + 2));
  }

  ReportSection Rules() const {
    const dali::Table& rules = tables_.rules;
    ReportTable table{{T(kRow), T(kEnabledColumn), T(kRuleInWords), T(kMnemonic)}, {}, {}, 0};
    // Rows are counted by the sensor column, so what stands beyond the rows in use does not reach
    // the report.
    const int rows = dali::Rows_In_Use(rules, dali::kRuleDevSen);
    table.rows.reserve(static_cast<std::size_t>(rows));
    for (int row = 1; row <= rows; ++row) {
      // A rule that is switched off is listed all the same; the second column tells the two apart.
      table.rows.push_back(Row(text::Whole_Text(row), Yes_No(rules.At(row, dali::kRuleEnable).checked), Rule_In_Words(row),
                               Or_Empty_Mark(rules.Text(row, dali::kRuleMnemonic))));
    }
    if (table.rows.empty()) return {T(kRules), {ReportParagraph{T(kNoRules)}}};
    return Section_Of(T(kRules), std::move(table));
  }

  // "1 → 2 → 5", or "... → back to function 1" where the chain loops.
  std::string Chain_Of(int row) const {
    std::string chain = text::Whole_Text(row);
    // Indexed by row number, hence the extra place. The operator used here does not check its
    // index, so rows must stay within the function table.
    std::bitset<dali::kFunctionRowCount + 1> seen;  // function rows, as next_ holds them
    seen[static_cast<std::size_t>(row)] = true;
    // Each round either stops or marks a row not seen before, so the loop ends after at most as
    // many rounds as there are functions in use, even where functions lead back to each other.
    for (std::optional<int> next = Next_Of(row); next; next = Next_Of(*next)) {
      // Names the row the chain returns to, which need not be the one it started from: 1 to 2, 2
      // to 3 and 3 to 2 gives 1, 2, 3 and then back to function 2.
      if (seen[static_cast<std::size_t>(*next)]) return chain.append(" \u2192 ").append(T(kBackToFunction, *next));
      seen[static_cast<std::size_t>(*next)] = true;
      chain.append(" \u2192 ").append(text::Whole_Text(*next));
    }
    return chain;
  }

  // The row must lie between 1 and functions_in_use_, as the vector is read without a check. The
  // rows held in next_ are looked up within the same limit.
  std::optional<int> Next_Of(int row) const { return next_[static_cast<std::size_t>(row)]; }

  ReportSection Functions() const {
    const dali::Table& functions = tables_.functions;
    ReportTable table{{T(kRow), T(kFunctionHeader), T(kConditionHeader), T(kValueHeader), T(kChannelHeader),
                       T(kBrightnessHeader), T(kNextFunctionHeader), T(kMnemonic), T(kChain)},
                      {},
                      {},
                      0};
    table.rows.reserve(static_cast<std::size_t>(functions_in_use_));
    for (int row = 1; row <= functions_in_use_; ++row) {
      // An empty channel cell still has a target, so the table shows that target in words instead
      // of the empty mark the other columns use.
      const std::string_view channel = functions.Text(row, dali::kFunChannel);
      table.rows.push_back(Row(text::Whole_Text(row), Or_Empty_Mark(functions.Text(row, dali::kFunFunction)),
                               Or_Empty_Mark(functions.Text(row, dali::kFunCondition)),
                               Or_Empty_Mark(functions.Text(row, dali::kFunValue)),
                               Trim(channel).empty() ? Fill_Text(kEmptyChannelCell, Target_Of_Channel(channel))
                                                     : std::string(channel),
                               Or_Empty_Mark(functions.Text(row, dali::kFunBrightness)),
                               Or_Empty_Mark(functions.Text(row, dali::kFunNextFunction)),
                               Or_Empty_Mark(functions.Text(row, dali::kFunMnemonic)), Chain_Of(row)));
    }
    if (table.rows.empty()) return {T(kFunctions), {ReportParagraph{T(kNoFunctions)}}};
    return Section_Of(T(kFunctions), std::move(table));
  }

  // The legend, then the pieces of the picture, each on a page of its own or after the legend.
  ReportSection Picture() const {
    ReportSection section{T(kPicture), {ReportList{{T(kLegendInputs), T(kLegendFunctions), T(kLegendTargets),
                                                    T(kLegendLines)}}},
                          true};
    // The layout has no access to the UI strings, so the texts it draws are handed over here: the
    // three column headings, the short words for channel and instance, the word for off and the
    // caption for a part.
    const GraphTexts texts{{T(kInputs), T(kFunctionsColumn), T(kTargets)}, T(kChannelShort), T(kInstanceShort), T(kOff),
                           T(kPartOf)};
    // The pieces are moved out of the returned list, which lives until the loop is done.
    for (ReportGraph& piece : Lay_Out_Graph(tables_, texts)) section.blocks.emplace_back(std::move(piece));
    return section;
  }

  static std::string Block_Checksum_Text(const image::BankFileSummary& file) {
    // A bank without a block checksum shows the empty mark, so that it is not taken for a checksum
    // of 0.
    if (!file.block_checksum) return kEmptyMark;
    return text::Whole_Text(*file.block_checksum);
  }

  ReportSection Bank_Files() const {
    ReportTable table{{T(kFile), T(kSize), T(kCrc32), T(kBlockChecksum)}, {}, {}, 0};
    // Uses the summaries made once in the constructor, the same ones Last_Update compares with, so
    // both sections speak of the same images.
    for (const image::BankFileSummary& file : banks_) {
      table.rows.push_back({file.name, text::Whole_Text(file.size), file.crc32, Block_Checksum_Text(file)});
    }
    return Section_Of(T(kBankFiles), std::move(table));
  }

  ReportSection Last_Update() const {
    const UpdateRecord* last = input_.last_update;
    // No recorded update is a normal state and gets a sentence of its own. Past this line the
    // record is there.
    if (last == nullptr) return {T(kLastUpdate), {ReportParagraph{T(kNoUpdateRecorded)}}};
    ReportTable details;
    // The option is added to the index of the first option text, so option 2 shows text 817. The
    // last row says yes as soon as one summary of the present banks differs from the recorded
    // ones.
    details.rows = {{T(kDate), Local_Time_Of_Utc_Text(last->time)},
                    {T(kAddress), last->address},
                    {T(kOption), T(kFirstUpdateOptionText + last->option)},
                    {T(kReadBack), Yes_No(last->read_back)},
                    {T(kChangedSinceUpdate), Yes_No(banks_ != last->files)}};
    ReportTable files{{T(kFile), T(kSize), T(kCrc32), T(kBlockChecksum)}, {}, {}, 0};
    // These are the files as recorded at the update, not the present ones, so the two tables of
    // banks can differ.
    for (const image::BankFileSummary& file : last->files) {
      files.rows.push_back({file.name, text::Whole_Text(file.size), file.crc32, Block_Checksum_Text(file)});
    }
    ReportSection section = Section_Of(T(kLastUpdate), std::move(details));
    section.blocks.emplace_back(std::move(files));
    return section;
  }

  // Every mark and abbreviation of the report, said once.
  ReportSection About_Report() const {
    // The text on empty channels is filled with the target of an empty cell, the same words the
    // function table shows, so the explanation cannot drift from the table.
    return {T(kAboutReport),
            {ReportList{{T(kEmptyMeaning), T(kCrcMeaning), T(kBlockChecksumMeaning), Fill_Text(kEmptyChannelMeaning, Target_Of_Channel("")),
                         T(kTimeMeaning), T(kAbbreviationsMeaning)}}}};
  }

  // Lines for the installer's and the customer's name, date and signature.
  ReportSection Signatures() const {
    ReportTable table{{"", T(kName), T(kDate), T(kSignature)}, {}, {}, 34};
    // The names are filled in from the handover fields, without the empty mark: a blank name
    // leaves room to write, like the empty cells for date and signature.
    table.rows = {{T(kInstallerLabel), Field(kInstaller), "", ""}, {T(kCustomerLabel), Field(kCustomer), "", ""}};
    return Section_Of(T(kSignatures), std::move(table));
  }

  // Members are initialised in the order they are declared here. functions_in_use_ reads tables_,
  // and next_ reads both, so moving one above what it depends on would make it read a member not
  // yet set.
  const ReportInput& input_;
  const UiStrings& strings_;
  const dali::DaliTables& tables_;
  const int functions_in_use_;
  const std::vector<std::optional<int>> next_;
  const std::array<image::BankFileSummary, 3> banks_;  // the bank files the project makes now
};

}  // namespace

ReportDocument Build_Report(const ReportInput& input) { return Builder(input).Build(); }

// Gathers everything the report needs from the folder and stops at the first part that cannot be
// read. Problems found by the check are no failure; they become lines of the report.
Result<ReportDocument> Report_Of_Project(const std::filesystem::path& project_dir, const UiStrings& strings,
                                         const std::string& date, const HandoverFields* fields) {
  const Result<ProjectContent> project = Load_Project(project_dir);
  if (!project) return project.status();
  // Fields given by the caller take the place of the stored ones, and the file is then not read at
  // all, so a damaged Report.xml does not stop such a report.
  const Result<HandoverFields> stored = fields ? Result(HandoverFields()) : Read_Handover_Fields(project_dir);
  if (!stored) return stored.status();
  // The check is given the file paths and the UI strings, not the project loaded above, so its
  // messages come in the language of the report.
  const check::ProjectCheck check = check::Check_Project(image::Project_Files_In(project_dir), strings);
  const Result<UpdateHistory> history = Read_Update_History(project_dir);
  if (!history) return history.status();
  // Points into `history`, which must stay alive until the report is built; an empty history gives
  // null, which Last_Update expects.
  const UpdateRecord* last = history->records.empty() ? nullptr : &history->records.back();
  return Build_Report({*project, check, last, strings, date, fields ? *fields : *stored});
}

}  // namespace qm::report
