/*
 * Adds to a ProjectCheck the places where the converter would take a value from a project file
 * otherwise than the window shows it, and values that the window does not show at all. For
 * ParGen.xml the window's values are written out as a document, and that document and the file are
 * compiled by the same reader into two parameter blocks, which are compared element by element.
 * For the device file the flag words are compared, and one problem is made for each group of bits
 * that differs. The DALI-2 rules are walked in the document in step with the table's rows, while
 * the functions are judged from the cells alone. Nothing is kept between calls: both entry
 * functions append to the check handed in, after the windows' own checks have run.
 */
#include "core/check/silent_readings.h"

#include <optional>
#include <string>
#include <string_view>

#include "core/base/number_text.h"
#include "core/base/text.h"
#include "core/dali/dali_checks.h"
#include "core/dali/dali_files.h"
#include "core/image/dali_sections.h"
#include "core/image/parameter_block.h"
#include "core/platform/xml_document.h"
#include "core/vocabulary/dali_schema.h"
#include "core/vocabulary/dali_vocabulary.h"
#include "core/vocabulary/par_gen_schema.h"

namespace qm::check {
namespace {

using dali::DeviceElement;
using text::Whole_Text;
using dali::kDeviceDimming;
using dali::kDeviceEnable;
using dali::kDeviceMinMax;
using dali::kDeviceRecall;
using dali::kDeviceElementSuffixes;

// Takes four texts in a fixed order: the element's name, what the file holds, what the window
// shows, what the converter gets.
constexpr int kShownAndGot = 3357;
// The same four texts, with the rule's row filled in first as a number.
constexpr int kRuleShownAndGot = 3358;
constexpr int kEmptyChannel = 3359;
constexpr int kNotShown = 3360;
constexpr int kRuleNotShown = 3361;
// From here on the texts are words put into the places of the messages above, not messages of
// their own; kEventCode itself takes a number.
constexpr int kMissing = 3362;
constexpr int kChecked = 3364;
constexpr int kNotChecked = 3365;
constexpr int kNothing = 3366;
constexpr int kStartBreakMode = 3367;
constexpr int kEventCode = 3368;

constexpr std::uint32_t kNoGateway = 0xFFFFFFFF;

std::string Quoted(std::string_view text) {
  std::string quoted;
  quoted.reserve(text.size() + 2);
  return quoted.append(1, '"').append(text).append(1, '"');
}

// What an element or attribute holds, as the messages name it: its text quoted, or "missing".
std::string Held(const std::optional<std::string_view>& text, const UiStrings& strings) {
  // An element that is there but empty gives a pair of quotes, so the message tells it apart from
  // one that is missing.
  return text ? Quoted(*text) : strings[kMissing];
}

// The value of the first attribute `name` where it lies in the document; nothing when it
// is missing. The parser's own look-up walks the attributes without a call for each.
std::optional<std::string_view> Attribute_View(pugi::xml_node element, const char* name) {
  // The view points into the document, so it is good only while the document lives unchanged. An
  // attribute that is present with no text gives an empty view, not nothing.
  const pugi::xml_attribute attribute = element.attribute(name);
  if (!attribute) return std::nullopt;
  return attribute.value();
}

std::string Check_Word(bool checked, const UiStrings& strings) { return strings[checked ? kChecked : kNotChecked]; }

std::string Message(const UiStrings& strings, int text_index, std::initializer_list<long long> numbers,
                    std::initializer_list<std::string_view> texts) {
  // The numbers go in first, while the text is still the plain UI text: a cell's content put in
  // afterwards is never searched for number places.
  return Fill_Texts(Fill_Numbers(strings[text_index], numbers), texts);
}

// ---- ParGen.xml ----

using Gets = std::string (*)(const image::ParameterBlock& block, std::size_t index, const UiStrings& strings);

// One element: what the window shows (nothing where it is not compared) and how to
// say what the converter gets from a compiled block.
struct ElementReading {
  // One description serves both blocks: `gets` is called once on the block of the window's values
  // and once on the block of the file, so both sides are worded alike.
  ParGenField element;
  std::optional<std::string> shown;
  // A plain function pointer, so the lambdas given for it can capture nothing; the octet's
  // position travels beside it in `index`.
  Gets gets;
  std::size_t index = 0;
};

// Reads one byte, so the result is 0 to 255. `index` counts from 0 within the field and has to
// stay inside it: 0 to 3 for an address.
std::string Octet(const image::ParameterBlock& block, const image::ParameterField& field, std::size_t index) {
  return Whole_Text(block.Bytes()[field.offset + index]);
}

template <std::size_t N>
std::optional<std::string> Item(const std::array<const char*, N>& items, int position) {
  if (position < 0 || static_cast<std::size_t>(position) >= N) return std::nullopt;  // refused by the window
  return std::string(items[static_cast<std::size_t>(position)]);
}

// The order of the pushes is the order in which the problems appear in the check.
std::vector<ElementReading> Element_Readings(const ParGenValues& v, const UiStrings& strings) {
  std::vector<ElementReading> readings;
  for (std::size_t i = 0; i < 4; ++i) {
    // The field is reached by adding to the first one, so the four octet fields must stay
    // consecutive in ParGenField; the same holds for the mask and the gateway.
    readings.push_back({static_cast<ParGenField>(kIp1 + i), v.ip[i],
                        [](const image::ParameterBlock& b, std::size_t at, const UiStrings&) {
                          return Octet(b, image::kIpAddress, at);
                        },
                        i});
  }
  for (std::size_t i = 0; i < 4; ++i) {
    readings.push_back({static_cast<ParGenField>(kSub1 + i), v.subnet[i],
                        [](const image::ParameterBlock& b, std::size_t at, const UiStrings&) {
                          return Octet(b, image::kSubnetMask, at);
                        },
                        i});
  }
  readings.push_back({kGatewayEnabled, Check_Word(v.gateway_enabled, strings),
                      [](const image::ParameterBlock& b, std::size_t, const UiStrings& s) {
                        return Check_Word(b.Integer(image::kGatewayAddress) != kNoGateway, s);
                      }});
  // Without the gateway the window neither checks nor uses the octets.
  for (std::size_t i = 0; i < 4 && v.gateway_enabled; ++i) {
    readings.push_back({static_cast<ParGenField>(kGat1 + i), v.gateway[i],
                        [](const image::ParameterBlock& b, std::size_t at, const UiStrings&) {
                          return Octet(b, image::kGatewayAddress, at);
                        },
                        i});
  }
  readings.push_back({kSerialLine, Item(kSerialLineItems, v.serial_line),
                      [](const image::ParameterBlock& b, std::size_t, const UiStrings&) {
                        // The value 1 names the first item and every other value the second, so
                        // the index cannot leave the list.
                        return std::string(kSerialLineItems[b.Integer(image::kSerialRs232) == 1 ? 0 : 1]);
                      }});
  readings.push_back({kBaudRate, Item(kBaudRateItems, v.baud_rate),
                      [](const image::ParameterBlock& b, std::size_t, const UiStrings&) {
                        return Whole_Text(b.Integer(image::kSerialBaudRate));
                      }});
  readings.push_back({kParity, Item(kParityItems, v.parity),
                      [](const image::ParameterBlock& b, std::size_t, const UiStrings&) {
                        const std::uint32_t parity = b.Integer(image::kSerialParity);
                        // A number beyond the list is given as digits, so that the message can
                        // still say what the converter gets and the list is not read past its end.
                        return parity < kParityItems.size() ? std::string(kParityItems[parity]) : Whole_Text(parity);
                      }});
  readings.push_back({kIdBoard, v.id_board, [](const image::ParameterBlock& b, std::size_t, const UiStrings&) {
                        return Whole_Text(b.Integer(image::kSerialIdBoard));
                      }});
  readings.push_back({kConsolePort, v.console_port, [](const image::ParameterBlock& b, std::size_t, const UiStrings&) {
                        return Whole_Text(b.Integer(image::kDaliConsolePort));
                      }});
  readings.push_back({kDisableScan, Check_Word(v.disable_scan, strings),
                      [](const image::ParameterBlock& b, std::size_t, const UiStrings& s) {
                        // This option and the DALI-2 one share a word of flags; masking a single
                        // bit keeps a difference in one from being reported for the other.
                        return Check_Word((b.Integer(image::kDaliOptionFlags) & image::kDaliScanDisabled) != 0, s);
                      }});
  readings.push_back({kEnableDali2, Check_Word(v.enable_dali2, strings),
                      [](const image::ParameterBlock& b, std::size_t, const UiStrings& s) {
                        return Check_Word((b.Integer(image::kDaliOptionFlags) & image::kDali2Enabled) != 0, s);
                      }});
  return readings;
}

// Keeps a value that the window already reports as an error from being reported a second time. A
// warning of the window does not count here.
bool Refused_By_Window(const std::vector<ParGenProblem>& window_problems, const char* element) {
  for (const ParGenProblem& problem : window_problems) {
    if (problem.severity == Severity::Error && problem.element == element) return true;
  }
  return false;
}

// ---- DALI_Access.xml ----

// The device element that flag bits come from.
DeviceElement Element_Of_Bits(std::uint16_t bits) {
  // Compares whole values, not masks: the two recall bits arrive joined, equal none of these three
  // and so fall through to the recall element.
  if (bits == image::kDeviceEnabled) return kDeviceEnable;
  if (bits == image::kMinMaxValue) return kDeviceMinMax;
  if (bits == image::kStartBreak) return kDeviceDimming;
  return kDeviceRecall;
}

std::string Recall_Of(std::uint16_t flags) {
  // The old value is tested first, so it wins should both bits be set.
  if (flags & image::kRecallOldValue) return std::string(dali::kRecallOldValue);
  if (flags & image::kRecallMinMax) return std::string(dali::kRecallMinMax);
  return std::string(dali::kRecallNone);
}

// Reports the differences of one device, counted from 0. The device document must be there, since
// it is read without a test; Add_Device_Readings makes sure of it.
void Add_Device_Reading(const dali::DaliCells& tables, int device, std::uint16_t shown, std::uint16_t gets,
                        const UiStrings& strings, ProjectCheck& check) {
  const pugi::xml_node root = xml::First_Top_Level_Node(*tables.device_document);
  const int row = device + 1;
  // Both recall bits are compared as one group. A change from the old value to min/max flips both,
  // and taken singly they would give two problems for one element.
  constexpr std::uint16_t kRecallBits = image::kRecallOldValue | image::kRecallMinMax;
  for (const std::uint16_t bit : {image::kDeviceEnabled, image::kMinMaxValue, kRecallBits, image::kStartBreak}) {
    // The exclusive or leaves the bits that differ. With shown 0110 and gets 0011 it is 0101, so a
    // group 0010 is passed over and a group 0100 is reported.
    if (((shown ^ gets) & bit) == 0) continue;
    const DeviceElement element = Element_Of_Bits(bit);
    const std::string name = dali::Device_Element_Name(device, element);
    const std::string held = Held(xml::Child_Text(root, name.c_str()), strings);
    Problem problem{dali::kDeviceFileName, dali::kDeviceRoot, row, kDeviceElementSuffixes[element], Severity::Info, 0, {}};
    std::string text;
    // The dimming element has no cell to quote, so the message names the file's text and the mode
    // it stands for, as information rather than a warning.
    if (element == kDeviceDimming) {
      problem.severity = Severity::Info;
      problem.text_id = kNotShown;
      text = Message(strings, kNotShown, {}, {name, held, strings[kStartBreakMode]});
    } else {
      const bool recall = element == kDeviceRecall;
      const int column = element == kDeviceEnable ? dali::kDevEnable : element == kDeviceMinMax ? dali::kDevMinMax
                                                                                               : dali::kDevRecall;
      problem.severity = Severity::Warning;
      problem.text_id = kShownAndGot;
      // Recall has three possible words and needs its own function; for the other two elements the
      // single bit decides between yes and no.
      text = Message(strings, kShownAndGot, {},
                     {name, held, tables.devices.Text(row, column),
                      recall ? Recall_Of(gets) : std::string(gets & bit ? dali::kYes : dali::kNo)});
    }
    // The check keeps a copy of the text, so the local string may end with this turn of the loop.
    check.Add(problem, text);
  }
}

void Add_Device_Readings(const dali::DaliCells& tables, const UiStrings& strings, ProjectCheck& check) {
  if (!tables.device_document) return;
  image::DaliSections gets;
  image::ParameterBlock block;
  image::Read_Device_Flags(tables.device_document, gets, block);
  for (int device = 0; device < dali::kDeviceRowCount; ++device) {
    // What the window writes for the row, compiled.
    const dali::DeviceRowTexts written = dali::Device_Row_Texts(tables.devices, device + 1);
    // The row's texts go through the image code's flag function, so both words have the same bit
    // layout. The dimming text is left empty because the row has none to give.
    const std::uint16_t window = image::Device_Flag_Word({written.enable, written.min_max, written.recall, {}});
    const std::uint16_t converter = gets.device_flags[static_cast<std::size_t>(device)];
    if (window != converter) Add_Device_Reading(tables, device, window, converter, strings, check);
  }
}

// ---- DALI2_Access.xml ----

void Add_Rule_Problem(ProjectCheck& check, int row, dali::RuleAttribute attribute, Severity severity, int text_id,
                      const std::string& text) {
  check.Add({dali::kDali2FileName, dali::kRuleSection, row, dali::kRuleAttributes[attribute], severity, text_id, {}},
            text);
}

// `in_use`: the rule rows in use.
void Add_Rule_Readings(const dali::DaliCells& tables, int in_use, const UiStrings& strings, ProjectCheck& check) {
  // The caller has tested the document for null; here it is dereferenced at once.
  const pugi::xml_node root = xml::Top_Level_Element(*tables.dali2_document, dali::kDali2Root);
  int row = 0;
  for (pugi::xml_node element : xml::Child_Element(root, dali::kRuleSection).children()) {
    // Comments and loose text between the elements are not rows. Counting them would shift every
    // later row against the table's cells.
    if (element.type() != pugi::node_element) continue;
    // Rows count from 1, and the first element past the rows in use ends the walk: with 3 in use,
    // the fourth element makes `row` 4 and stops it.
    if (++row > in_use) break;
    const std::optional<std::string_view> enable = Attribute_View(element, "Enable");
    // The comparison is exact: another case or a blank beside the word makes the row not enabled,
    // even where the table's cell counts as ticked.
    const bool enabled = enable && *enable == dali::kYes;
    if (tables.rules.Checked(row, dali::kRuleEnable) && !enabled) {
      Add_Rule_Problem(check, row, dali::kRuleEnableAttribute, Severity::Warning, kRuleShownAndGot,
                       Message(strings, kRuleShownAndGot, {row},
                               {"Enable", Held(enable, strings), Check_Word(true, strings), Check_Word(false, strings)}));
    }
    // The event and the byte count are looked at only for rows that are enabled in the file.
    if (!enabled) continue;
    // A row as the window writes it holds no Event; only other rows are searched for one.
    const std::optional<std::string_view> event =
        tables.rules_as_written[static_cast<std::size_t>(row - 1)] ? std::nullopt : Attribute_View(element, "Event");
    // Code 0 stands both for a row without an Event to look at and for a text that gives no code,
    // and neither is reported.
    if (const std::uint16_t code = event ? dali::Event_Code(*event) : 0; code != 0) {
      Add_Rule_Problem(check, row, dali::kRuleEventAttribute, Severity::Info, kRuleNotShown,
                       Message(strings, kRuleNotShown, {row},
                               {"Event", Quoted(*event), Fill_Numbers(strings[kEventCode], {code})}));
    }
    const bool sensor = dali::Dev_Sen_Code(tables.rules.Text(row, dali::kRuleDevSen)) == dali::kSensorCode;
    // Trimmed first, so a cell of blanks counts as empty too. The message then gives 1 as what the
    // converter gets.
    if (sensor && text::Trim(tables.rules.Text(row, dali::kRuleNumBytes)).empty()) {
      Add_Rule_Problem(
          check, row, dali::kRuleNumBytesAttribute, Severity::Warning, kRuleShownAndGot,
          Message(strings, kRuleShownAndGot, {row},
                  {"NumBytes", Held(Attribute_View(element, "NumBytes"), strings), strings[kNothing], "1"}));
    }
  }
}

// Function rows in use (rows 1 to `count`) named by a ticked rule in use or by a Next Function.
std::vector<bool> Named_Functions(const dali::DaliCells& tables, const std::vector<dali::TickedRule>& ticked,
                                  int count) {
  // One place more than there are rows, so that a row number is its own index; place 0 stays
  // unused.
  std::vector<bool> named(static_cast<std::size_t>(count) + 1, false);
  const auto name = [&](std::optional<std::int64_t> number) {
    // The range is tested before the cast, so a negative or huge number cannot become an index.
    // With `count` 5, function 5 is marked while 0 and 6 are dropped.
    if (number && *number >= 1 && *number <= count) named[static_cast<std::size_t>(*number)] = true;
  };
  for (const dali::TickedRule& rule : ticked) name(rule.cells.function);
  // A row in use marks its Next Function whether or not it is itself named. "+3" marks row 3, but
  // a cell with blanks around the digits is no whole number and marks nothing.
  for (int row = 1; row <= count; ++row) name(text::Whole_Number(tables.functions.Text(row, dali::kFunNextFunction)));
  return named;
}

// `count`: the function rows in use.
void Add_Function_Readings(const dali::DaliCells& tables, const std::vector<dali::TickedRule>& ticked, int count,
                           const UiStrings& strings, ProjectCheck& check) {
  const std::vector<bool> named = Named_Functions(tables, ticked, count);
  for (int row = 1; row <= count; ++row) {
    // A blank channel matters only in a function that something names; an unnamed row may stay
    // without one unreported.
    if (!named[static_cast<std::size_t>(row)] || !text::Trim(tables.functions.Text(row, dali::kFunChannel)).empty()) {
      continue;
    }
    check.Add({dali::kDali2FileName, dali::kFunctionSection, row,
               dali::kFunctionAttributes[dali::kFunctionChannelAttribute], Severity::Warning, kEmptyChannel, {}},
              Fill_Numbers(strings[kEmptyChannel], {row}));
  }
}

}  // namespace

// The window's problems must be found before this call and from the same values, because they
// decide which elements are left out.
void Add_Par_Gen_Readings(const pugi::xml_document* doc, const ParGenValues& values,
                          const std::vector<ParGenProblem>& window_problems, const UiStrings& strings,
                          ProjectCheck& check) {
  // A project without the file yet (before the window's first OK) is left alone.
  if (!doc) return;
  pugi::xml_document written;
  // Going through a document built from the window's values, instead of comparing cells, puts both
  // sides through the same reader, defaults included.
  Build_ParGen_Document(values, written);
  image::ParameterBlock shown;
  image::ParameterBlock gets;
  image::Read_Comm_Parameters(&written, shown);
  image::Read_Comm_Parameters(doc, gets);
  const pugi::xml_node root = xml::First_Top_Level_Node(*doc);
  for (const ElementReading& reading : Element_Readings(values, strings)) {
    // The problem keeps this name as a view, so it has to outlive the check.
    const char* name = Element_Name(reading.element);
    if (!reading.shown || Refused_By_Window(window_problems, name)) continue;
    const std::string converter = reading.gets(gets, reading.index, strings);
    // The two compiled results are compared with each other, not with the shown text, so a mere
    // difference in spelling between the file and the window raises nothing.
    if (reading.gets(shown, reading.index, strings) == converter) continue;
    check.Add({kParGenFileName, kParGenRoot, 0, name, Severity::Warning, kShownAndGot, {}},
              Message(strings, kShownAndGot, {},
                      {name, Held(xml::Child_Text(root, name), strings), *reading.shown, converter}));
  }
}

// `ticked` must come from the same tables, as its function numbers are matched against their rows.
// Problems are added in the order devices, rules, functions.
void Add_Dali_Readings(const dali::DaliCells& tables, const std::vector<dali::TickedRule>& ticked,
                       const UiStrings& strings, ProjectCheck& check) {
  Add_Device_Readings(tables, strings, check);
  if (tables.dali2_document) Add_Rule_Readings(tables, dali::Rows_In_Use(tables.rules, dali::kRuleDevSen), strings, check);
  // Needs no document, unlike the two before it: it works on the cells, so it also runs when the
  // DALI-2 file is missing.
  Add_Function_Readings(tables, ticked, dali::Function_Rule_Count(tables.functions), strings, check);
}

}  // namespace qm::check
