// What a window's check accepts is what the compiler encodes: a cell text that the
// check lets through compiles to the same bytes as the canonical form the window
// stands for (the list item it matched, the number in plain digits), and a text it
// refuses is refused with that check's message.

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/base/text.h"
#include "core/comm/par_gen_check.h"
#include "core/comm/par_gen_file.h"
#include "core/dali/dali_checks.h"
#include "core/dali/dali_files.h"
#include "core/dali/function_rules.h"
#include "core/dali/list_cells.h"
#include "core/i18n/language_file.h"
#include "core/image/dali_sections.h"
#include "core/image/image_test_support.h"
#include "core/image/parameter_block.h"
#include "core/platform/xml_document.h"

namespace qm {
namespace {

using dali::DaliTables;

const UiStrings& Strings() { return Built_In_Strings(); }

// The DALI sections that the compiler makes of the DALI-2 file the window writes.
std::vector<std::uint8_t> Compile_Tables(const DaliTables& tables) {
  pugi::xml_document written;
  dali::Build_Dali2_Document(written, tables.functions, tables.rules);
  const auto doc = image::test::Document(xml::Serialize(written));
  image::DaliSections sections;
  image::ParameterBlock block;
  image::Read_Dali2_Rules(doc.get(), sections, block);
  image::Read_Function_Rules(doc.get(), sections);
  std::vector<std::uint8_t> bytes(image::kDali2RuleTableSize + image::kFunctionRuleTableSize);
  const std::size_t end = image::Serialise_Rule_Table(sections, bytes, 0);
  image::Serialise_Function_Table(sections, bytes, end);
  for (const image::ParameterField* field : {&image::kDali2RuleCount, &image::kDali2PositionSpan}) {
    const std::uint32_t value = block.Integer(*field);
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<std::uint8_t>(value >> shift));
  }
  return bytes;
}

// The parameter block that the compiler makes of the file the window writes.
std::vector<std::uint8_t> Compile_Values(const ParGenValues& values) {
  pugi::xml_document written;
  Build_ParGen_Document(values, written);
  const auto doc = image::test::Document(xml::Serialize(written));
  image::ParameterBlock block;
  image::Read_Comm_Parameters(doc.get(), block);
  const auto bytes = block.Bytes();
  return {bytes.begin(), bytes.end()};
}

// The checks of the two tables' cells, as OK runs them (the tables' consistency aside,
// which looks at every row and does not read a cell in another way).
std::optional<dali::CheckFailure> Cell_Check(const DaliTables& tables) {
  if (auto failure = dali::Validate_Functions(tables.functions, Strings())) return failure;
  if (auto failure = dali::Validate_Rules(tables.rules, dali::Function_Rule_Count(tables.functions), Strings())) {
    return failure;
  }
  // The list cells that the window's OK leaves to the project check.
  dali::CheckProblems list_problems;
  dali::Check_List_Cells(tables, Strings(), list_problems);
  return dali::First_Error(list_problems);
}

// One function rule and one ticked input rule that refers to it, every cell valid.
DaliTables Valid_Tables() {
  DaliTables tables;
  const std::string function[] = {"Dim Up", "When Equal to Value", "5", "DALI Channel 3", "200", "0", "m"};
  for (int column = 1; column < dali::kFunctionColumnCount; ++column) {
    tables.functions.Set_Text(1, column, function[column - 1]);
  }
  const std::string rule[] = {"Sensor", "Push Button", "3", "0", "140", "500", "2000", "1 - m", "10", "1", "r"};
  tables.rules.At(1, dali::kRuleEnable).checked = true;
  for (int column = dali::kRuleDevSen; column < dali::kRuleColumnCount; ++column) {
    tables.rules.Set_Text(1, column, rule[column - dali::kRuleDevSen]);
  }
  return tables;
}

std::string Plain_Number(std::int64_t number) { return std::to_string(number); }

// The shortest plain-digit form that reads back as `value`.
std::string Plain_Decimal(float value) {
  char buffer[64];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  EXPECT_EQ(error, std::errc());
  return std::string(buffer, end);
}

// The item of `items` that the window's check took the text for.
std::string Matched_Item(std::span<const std::string_view> items, std::string_view cell) {
  for (std::string_view item : items) {
    if (text::Equal_Ignoring_Case(item, text::Trim(cell))) return std::string(item);
  }
  ADD_FAILURE() << "the check accepted \"" << cell << "\", which is no item";
  return {};
}

// A checked cell of the DALI tables: where it is, the messages its check may give, and
// the canonical form of a text that the check accepted.
struct DaliColumn {
  const char* name;
  dali::DaliPage page;
  int column;
  std::set<int> messages;
  std::span<const std::string_view> items;  // texts worth mixing into the generated ones
  std::string (*canonical)(std::string_view accepted);
};

std::string Whole_Canonical(std::string_view text) { return Plain_Number(*text::Whole_Number(text)); }

// The item a list cell names; blank for a blank cell.
std::string Item_Or_Blank(std::span<const std::string_view> items, std::string_view text) {
  return text::Trim(text).empty() ? std::string() : Matched_Item(items, text);
}

const DaliColumn kDaliColumns[] = {
    {"Event / Value", dali::DaliPage::Functions, dali::kFunValue, {2551, 2564, 2565, 2566}, dali::kEventNames,
     [](std::string_view text) {
       const dali::EventOrValue read = dali::Read_Event_Or_Value(text);
       return read.event != nullptr ? std::string(read.event->text) : Plain_Decimal(read.number.value);
     }},
    {"Condition", dali::DaliPage::Functions, dali::kFunCondition, {2550, 2564, 2878}, dali::kConditionNames,
     [](std::string_view text) { return Matched_Item(dali::kConditionNames, text); }},
    // A blank Function leaves no function row for the rule's Function to name.
    {"Function name", dali::DaliPage::Functions, dali::kFunFunction, {2877, 2553}, dali::kFunctionNames,
     [](std::string_view text) { return Item_Or_Blank(dali::kFunctionNames, text); }},
    {"Channel", dali::DaliPage::Functions, dali::kFunChannel, {2879}, dali::Channel_Names(),
     [](std::string_view text) { return Item_Or_Blank(dali::Channel_Names(), text); }},
    {"Brightness", dali::DaliPage::Functions, dali::kFunBrightness, {3353}, {},
     [](std::string_view text) {
       return text::Trim(text).empty() ? std::string() : Whole_Canonical(text::Trim(text));
     }},
    {"Num Bytes", dali::DaliPage::Rules, dali::kRuleNumBytes, {2881}, dali::kNumBytesItems,
     [](std::string_view text) { return Item_Or_Blank(dali::kNumBytesItems, text); }},
    {"Next Function", dali::DaliPage::Functions, dali::kFunNextFunction, {2552}, {},
     [](std::string_view text) { return text::Trim(text).empty() ? std::string() : Whole_Canonical(text); }},
    {"Type", dali::DaliPage::Rules, dali::kRuleType, {2530}, dali::kSensorTypes,
     [](std::string_view text) { return Matched_Item(dali::kSensorTypes, text); }},
    {"Dev/Sen", dali::DaliPage::Rules, dali::kRuleDevSen, {2529}, dali::kDevSenItems,
     [](std::string_view text) {
       if (text::Trim(text).empty()) return std::string();
       return std::string(dali::Dev_Sen_Code(text) == dali::kSensorCode ? dali::kSensor : dali::kDevice);
     }},
    {"Ch. Number", dali::DaliPage::Rules, dali::kRuleChNumber, {2531}, {}, Whole_Canonical},
    {"Instance", dali::DaliPage::Rules, dali::kRuleInstance, {2532}, {}, Whole_Canonical},
    {"Command", dali::DaliPage::Rules, dali::kRuleCommand, {2536}, {}, Whole_Canonical},
    {"Time Send", dali::DaliPage::Rules, dali::kRuleTimeSend, {2533}, {}, Whole_Canonical},
    {"TimeOut", dali::DaliPage::Rules, dali::kRuleTimeOut, {2534}, {}, Whole_Canonical},
    {"Position", dali::DaliPage::Rules, dali::kRulePosition, {2535}, {}, Whole_Canonical},
    {"Function", dali::DaliPage::Rules, dali::kRuleFunction, {2553}, {},
     [](std::string_view text) {
       if (text::Trim(text).empty()) return std::string();
       return Plain_Number(*dali::Function_Rule_Number(text)) + " - m";
     }},
};

// Cell texts of every shape the checks meet: numbers small, wide and negative, decimals
// with "." or ",", exponents, list items, letters beyond ASCII, with blanks at either
// end, letter case changed, signs and leading zeros.
class CellTexts {
 public:
  explicit CellTexts(std::uint32_t seed) : random_(seed) {}

  std::string Next(std::span<const std::string_view> items) {
    std::string text = Base(items);
    if (Chance(5)) text = "+" + text;
    if (Chance(6)) text = "00" + text;
    if (Chance(4)) text = Upper(text);
    if (Chance(6)) text = Lower(text);
    if (Chance(4)) text = Pick({" ", "\t", "  "}) + text;
    if (Chance(4)) text += Pick({" ", "\t", "\r\n"});
    return text;
  }

 private:
  std::string Base(std::span<const std::string_view> items) {
    switch (Below(9)) {
      case 0: return std::to_string(static_cast<int>(Below(320)) - 10);
      case 1: return Digits(1 + Below(40));
      case 2: return Digits(1 + Below(4)) + Pick({".", ","}) + Digits(Below(4));
      case 3: return Digits(1 + Below(3)) + Pick({"e", "E", "e-", "E+", "e+"}) + Digits(1 + Below(Chance(4) ? 30 : 2));
      case 4:
      case 5:
        if (!items.empty()) return std::string(items[Below(items.size())]);
        return Digits(1 + Below(3));
      case 6: return "-" + Digits(1 + Below(12));
      case 7: return "";
      default: return Junk();
    }
  }

  std::string Junk() {
    static const char* const kPieces[] = {"a", "x", "Z", "e", "E", ".", ",", "+", "-", " ", "1", "0", "9", "inf",
                                          "nan", "0x", "\xC3\xA0", "\xC3\x80", "\xC3\x9F", "\xCE\xA3", "\xE2\x82\xAC"};
    std::string junk;
    for (std::size_t i = 1 + Below(6); i > 0; --i) junk += kPieces[Below(std::size(kPieces))];
    return junk;
  }

  std::string Digits(std::size_t count) {
    std::string digits;
    for (std::size_t i = 0; i < count; ++i) digits += static_cast<char>('0' + Below(10));
    return digits;
  }

  static std::string Upper(std::string text) {
    for (char& c : text) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    return text;
  }
  static std::string Lower(std::string text) {
    for (char& c : text) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return text;
  }

  std::string Pick(std::initializer_list<const char*> choices) { return *(choices.begin() + Below(choices.size())); }
  bool Chance(std::size_t one_in) { return Below(one_in) == 0; }
  std::size_t Below(std::size_t bound) { return std::uniform_int_distribution<std::size_t>(0, bound - 1)(random_); }

  std::mt19937 random_;
};

constexpr int kTextsPerColumn = 600;

TEST(OneReading, EveryDaliCellTheCheckAcceptsCompilesAsItsCanonicalForm) {
  CellTexts texts(20261221);
  for (const DaliColumn& column : kDaliColumns) {
    int accepted = 0;
    std::map<std::string, std::vector<std::uint8_t>> canonical_bytes;
    DaliTables tables = Valid_Tables();
    dali::Table& table = column.page == dali::DaliPage::Rules ? tables.rules : tables.functions;
    for (int i = 0; i < kTextsPerColumn; ++i) {
      const std::string text = texts.Next(column.items);
      table.Set_Text(1, column.column, text);
      const std::optional<dali::CheckFailure> failure = Cell_Check(tables);
      if (failure) {
        EXPECT_TRUE(column.messages.contains(failure->text_index))
            << column.name << " \"" << text << "\" refused with " << failure->text_index;
        continue;
      }
      ++accepted;
      const std::string form = column.canonical(text);
      auto [known, is_new] = canonical_bytes.try_emplace(form);
      if (is_new) {
        table.Set_Text(1, column.column, form);
        known->second = Compile_Tables(tables);
        table.Set_Text(1, column.column, text);
      }
      EXPECT_EQ(Compile_Tables(tables), known->second) << column.name << " \"" << text << "\" against \"" << form << '"';
    }
    // The texts reach both sides of every check.
    EXPECT_GT(accepted, 0) << column.name;
    EXPECT_LT(accepted, kTextsPerColumn) << column.name;
  }
}

// An edit of the Set Communication window, with the message of its check.
struct ParGenEdit {
  const char* name;
  std::string ParGenValues::*text;  // for the fields that are not an octet
  int octet_group;                  // 0 IP, 1 subnet, 2 gateway; -1 for a plain field
  int octet;
};

std::string& Edit_Of(ParGenValues& values, const ParGenEdit& edit) {
  if (edit.octet_group < 0) return values.*edit.text;
  std::array<std::string, 4>* groups[] = {&values.ip, &values.subnet, &values.gateway};
  return (*groups[edit.octet_group])[static_cast<std::size_t>(edit.octet)];
}

TEST(OneReading, EveryCommunicationValueTheCheckAcceptsCompilesAsItsCanonicalForm) {
  const ParGenEdit edits[] = {
      {"IP 1", nullptr, 0, 0},      {"IP 4", nullptr, 0, 3},
      {"SUBNET 2", nullptr, 1, 1},  {"GATEWAY 3", nullptr, 2, 2},
      {"ID Board", &ParGenValues::id_board, -1, 0},
      {"Console Port", &ParGenValues::console_port, -1, 0},
  };
  CellTexts texts(2800);
  for (const ParGenEdit& edit : edits) {
    int accepted = 0;
    for (int i = 0; i < kTextsPerColumn; ++i) {
      ParGenValues values;
      values.gateway_enabled = true;
      const std::string text = texts.Next({});
      Edit_Of(values, edit) = text;
      if (Controllo_Dati(values)) continue;
      ++accepted;
      ParGenValues canonical = values;
      Edit_Of(canonical, edit) = Plain_Number(*text::Whole_Number(text));
      EXPECT_EQ(Compile_Values(values), Compile_Values(canonical)) << edit.name << " \"" << text << '"';
    }
    EXPECT_GT(accepted, 0) << edit.name;
    EXPECT_LT(accepted, kTextsPerColumn) << edit.name;
  }
}

// A row of the DALI-2 file: the attributes of `base`, with `changes` replacing theirs
// (a change to nullptr leaves the attribute out).
using Attributes = std::vector<std::pair<const char*, const char*>>;
std::string Row(const Attributes& base, const Attributes& changes) {
  std::string row;
  for (auto [name, value] : base) {
    for (const auto& [changed, to] : changes) {
      if (std::string_view(changed) == name) value = to;
    }
    if (value != nullptr) row += std::string(name) + "=\"" + value + "\" ";
  }
  return row;
}

const Attributes kFunctionRow = {{"Function", "Dim Up"}, {"Condition", "When Equal to Value"}, {"Value", "5"},
                                 {"Channel", "DALI Channel 3"}, {"Val", "200"}, {"Next_Function", "0"},
                                 {"Mnemonic", "m"}};
const Attributes kRuleRow = {{"Enable", "Y"},       {"DeviceSensor", "Sensor"}, {"Type", "Push Button"},
                             {"ChannelNumber", "3"}, {"Instance", "0"},          {"Command", "140"},
                             {"TimeSend", "500"},    {"TimeOut", "2000"},        {"Function", "1 - m"},
                             {"Position", "10"},     {"NumBytes", "1"},          {"Mnemonic", "r"}};

// The faults found by trying the windows as a new user would, one row each: what the
// window's check says of the file's texts, and what the compiler makes of them.
struct ConcreteCase {
  const char* what;
  Attributes function_changes;
  Attributes rule_changes;
  std::optional<int> message;  // the check's refusal; nothing when it accepts
  std::optional<float> value;
  std::optional<std::uint8_t> condition;
  std::optional<std::uint8_t> dev_sen;
  std::optional<std::uint8_t> type;
  std::optional<std::uint8_t> brightness;
  std::optional<std::uint8_t> next_function;
  std::optional<std::uint32_t> rules_in_image;
  // The project check's error on a cell the window's OK leaves alone; nothing when none.
  std::optional<int> list_error = {};
  std::optional<std::uint8_t> function_code = {};
  std::optional<std::uint8_t> channel = {};
  std::optional<std::uint8_t> two_bytes = {};
};

const ConcreteCase kConcreteCases[] = {
    {"value with a trailing blank", {{"Condition", "When Lower to Value"}, {"Value", "2.5 "}}, {}, {}, 2.5F, {}, {}, {}, {}, {}, {}},
    {"value with an exponent", {{"Condition", "When Lower to Value"}, {"Value", "1e3"}}, {}, {}, 1000.0F, {}, {}, {}, {}, {}, {}},
    {"event with a trailing blank", {{"Value", "Short Press "}}, {}, {}, 2.0F, {}, {}, {}, {}, {}, {}},
    {"value beyond single precision", {{"Condition", "When Lower to Value"}, {"Value", "1e39"}}, {}, 2551, {}, {}, {}, {}, {}, {}, {}},
    {"value that single precision makes 0", {{"Condition", "When Lower to Value"}, {"Value", "1e-50"}}, {}, 2551, {}, {}, {}, {}, {}, {}, {}},
    {"condition with a leading blank", {{"Condition", " When Lower to Value"}}, {}, {}, {}, 2, {}, {}, {}, {}, {}},
    {"type in small letters", {}, {{"DeviceSensor", "Device"}, {"Type", "led lamp"}}, {}, {}, {}, 0, 6, {}, {}, {}},
    {"type with a trailing blank", {}, {{"DeviceSensor", "Device"}, {"Type", "Led Lamp "}}, {}, {}, {}, 0, 6, {}, {}, {}},
    {"dev/sen with a leading blank", {}, {{"DeviceSensor", " Sensor"}}, {}, {}, {}, 1, 1, {}, {}, {}},
    {"enable of 1", {}, {{"Enable", "1"}}, {}, {}, {}, {}, {}, {}, {}, 1},
    {"enable missing", {}, {{"Enable", nullptr}}, {}, {}, {}, {}, {}, {}, {}, 1},
    {"enable N", {}, {{"Enable", "N"}}, {}, {}, {}, {}, {}, {}, {}, 0},
    // Refused by the window; the compiler still keeps the low 8 bits of a file's number.
    {"brightness wider than 32 bits", {{"Val", "4294967553"}}, {}, 3353, {}, {}, {}, {}, 1, {}, {}},
    {"brightness past 255", {{"Val", "300"}}, {}, 3353, {}, {}, {}, {}, 44, {}, {}},
    {"brightness with a fraction", {{"Val", "5.5"}}, {}, 3353, {}, {}, {}, {}, 0, {}, {}},
    {"brightness blank", {{"Val", "  "}}, {}, {}, {}, {}, {}, {}, 0, {}, {}},
    // Refused by the window; the compiler still keeps the low 8 bits of a file's number.
    {"next function wider than 32 bits", {{"Next_Function", "4294967297"}}, {}, 2552, {}, {}, {}, {}, {}, 1, {}},
    // Cells the window's OK leaves alone: an item read as the lists read it, any other
    // text reported by the project check.
    {"brightness with a leading blank", {{"Val", " 5"}}, {}, {}, {}, {}, {}, {}, 5, {}, {}},
    {"brightness that is no whole number", {{"Val", "half"}}, {}, 3353, {}, {}, {}, {}, 0, {}, {}},
    {"function in small letters with blanks", {{"Function", " dim down "}}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, 19},
    {"function naming no item", {{"Function", "Dim Sideways"}}, {}, {}, {}, {}, {}, {}, {}, {}, {}, 2877, 0},
    {"condition in small letters", {{"Condition", "when lower to value"}}, {}, {}, {}, 2, {}, {}, {}, {}, {}},
    {"condition naming no item", {{"Condition", "Lower"}}, {}, {}, {}, 0, {}, {}, {}, {}, {}, 2878},
    {"channel in small letters with a blank", {{"Channel", " dali group 2"}}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, 65},
    {"broadcast with a trailing blank", {{"Channel", "DALI Broadcast "}}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, 80},
    {"channel naming no item", {{"Channel", "Channel 3"}}, {}, {}, {}, {}, {}, {}, {}, {}, {}, 2879, {}, 0},
    {"num bytes with a leading blank", {}, {{"NumBytes", " 2"}}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, 1},
    {"num bytes naming no item", {}, {{"NumBytes", "3"}}, {}, {}, {}, {}, {}, {}, {}, {}, 2881, {}, {}, 0},
};

template <typename T, typename U>
void Expect_Field(const std::optional<T>& expected, U actual, const char* field) {
  if (expected) {
    EXPECT_EQ(actual, *expected) << field;
  }
}

TEST(OneReading, TheConcreteCasesReadAlikeInTheWindowAndTheCompiler) {
  for (const ConcreteCase& c : kConcreteCases) {
    SCOPED_TRACE(c.what);
    const auto doc = image::test::Document(
        image::test::Dali2_Xml({Row(kFunctionRow, c.function_changes)}, {Row(kRuleRow, c.rule_changes)}));
    DaliTables tables;
    dali::Read_Dali2_Document(*doc, tables.functions, tables.rules);
    const std::optional<dali::CheckFailure> failure = dali::Controllo_dati(tables, Strings());
    EXPECT_EQ(failure ? std::optional<int>(failure->text_index) : std::nullopt, c.message);
    dali::CheckProblems list_problems;
    dali::Check_List_Cells(tables, Strings(), list_problems);
    const std::optional<dali::CheckFailure> list_failure = dali::First_Error(list_problems);
    EXPECT_EQ(list_failure ? std::optional<int>(list_failure->text_index) : std::nullopt, c.list_error);

    image::DaliSections sections;
    image::ParameterBlock block;
    image::Read_Dali2_Rules(doc.get(), sections, block);
    image::Read_Function_Rules(doc.get(), sections);
    const image::FunctionRuleEntry& function = sections.functions[1];
    const image::PackedRuleFields rule = image::Unpack_Rule_Word(sections.rules[0].packed_word);
    Expect_Field(c.value, function.value, "value");
    Expect_Field(c.condition, function.condition_code, "condition");
    Expect_Field(c.dev_sen, rule.device_sensor, "dev/sen");
    Expect_Field(c.type, rule.type_code, "type");
    Expect_Field(c.brightness, function.brightness, "brightness");
    Expect_Field(c.next_function, function.next_function_rule, "next function");
    Expect_Field(c.rules_in_image, block.Integer(image::kDali2RuleCount), "rules in the image");
    Expect_Field(c.function_code, function.function_code, "function");
    Expect_Field(c.channel, function.channel_code, "channel");
    Expect_Field(c.two_bytes, rule.two_byte_flags, "num bytes");
  }
}

// Lists whose stored position is outside their items open without a selection; OK
// refuses them with a text that names the list.
TEST(OneReading, AListWithoutSelectionIsRefusedWithItsName) {
  const std::pair<const char*, int> cases[] = {
      {"<SERIAL_SERIAL>5</SERIAL_SERIAL>", 2800},
      {"<SERIAL_BAUDRATE>9</SERIAL_BAUDRATE>", 2801},
      {"<SERIAL_PARITY>7</SERIAL_PARITY>", 2802},
      {"<SERIAL_PARITY>-1</SERIAL_PARITY>", 2802},
  };
  for (const auto& [element, message] : cases) {
    const auto doc = image::test::Document(std::string("<Par_Gen>") + element + "</Par_Gen>");
    EXPECT_EQ(Controllo_Dati(ParGen_Values_For_Window(*doc)), message) << element;
  }
}

}  // namespace
}  // namespace qm
