/*
 * Checks how the device, function and rule tables are turned into two XML files and back. Some
 * tests compare whole texts or bytes with fixtures, others build a document and walk its nodes,
 * and the fallback tests read incomplete or odd files over prefilled tables to show which cells a
 * reader overwrites. The text helpers come in two forms: one builds from the tables alone, the
 * other also passes the document loaded earlier, so that content without a table column survives.
 * A table has to be filled before it is read into, because the readers leave some cells as they
 * were.
 */
#include "core/dali/dali_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "core/dali/dali_test_support.h"
#include "core/dali/row_editing.h"
#include "core/platform/xml_document.h"
#include "support/file_bytes.h"
#include "support/temp_workspace.h"

namespace qm::dali {
namespace {

// Fixtures in this folder are only read. Tests that write files do so in a TempWorkspace.
const std::filesystem::path kData = std::filesystem::path(QM_TEST_DATA_DIR) / "dali";

// The device table as the window has it before reading the file.
Table Device_Defaults(std::string_view min_max = kNo, std::string_view recall = kRecallNone) {
  // The two parameters let a test start from texts other than the usual ones, so that a cell the
  // reader left alone can be told from one it set to "N" or "None".
  Table devices(kDeviceColumns, kDeviceRowCount);
  // Rows count from 1 but the file numbers devices from 0: row 1 is DALI_ID_DEVICE_0 and row 64 is
  // DALI_ID_DEVICE_63.
  for (int row = 1; row <= kDeviceRowCount; ++row) {
    devices.Set_Text(row, kDevEnable, std::string(kNo));
    devices.Set_Text(row, kDevMinMax, std::string(min_max));
    devices.Set_Text(row, kDevRecall, std::string(recall));
  }
  return devices;
}

// Every Enable box is ticked although the rows hold no text. A tick alone does not make a row
// count as used, so these rows are not written.
Table Empty_Rules() {
  Table rules(kRuleColumns, kRuleRowCount);
  for (int row = 1; row <= kRuleRowCount; ++row) rules.At(row, kRuleEnable).checked = true;
  return rules;
}

// Builds without a loaded document, so the result depends on the table alone.
std::string Device_Text(const Table& devices) {
  pugi::xml_document doc;
  Build_Device_Document(doc, devices);
  return xml::Serialize(doc);
}

std::string Dali2_Text(const Table& functions, const Table& rules) {
  pugi::xml_document doc;
  Build_Dali2_Document(doc, functions, rules);
  return xml::Serialize(doc);
}

// The files the window writes are read back and written again byte for byte.
TEST(DaliFiles, FilesWrittenByTheWindowReadAndWriteBackUnchanged) {
  Table devices = Device_Defaults();
  ASSERT_TRUE(Read_Device_File(kData / "DALI_Access_written_by_window.xml", devices));
  EXPECT_EQ(devices.Text(1, kDevEnable), "Y");
  EXPECT_EQ(devices.Text(3, kDevRecall), kRecallMinMax);
  EXPECT_EQ(Device_Text(devices), qm::test::Read_File(kData / "DALI_Access_written_by_window.xml"));

  Table functions(kFunctionColumns, kFunctionRowCount);
  Table rules = Empty_Rules();
  ASSERT_TRUE(Read_Dali2_File(kData / "DALI2_Access_written_by_window.xml", functions, rules));
  // These mnemonics hold markup characters, quotes, a tab and blanks at the ends, so they show
  // that escaping is undone on reading and that nothing is trimmed.
  EXPECT_EQ(functions.Text(1, kFunMnemonic), "Hall & stairs");
  EXPECT_EQ(functions.Text(2, kFunMnemonic), " lights <on> ");
  EXPECT_EQ(functions.Text(3, kFunMnemonic), "say \"hi\"\ttab");
  EXPECT_FALSE(rules.At(2, kRuleEnable).checked);
  // The reader takes the channel number as plain text: "x" is kept and not refused.
  EXPECT_EQ(rules.Text(2, kRuleChNumber), "x");
  EXPECT_EQ(rules.Text(2, kRuleMnemonic), "  unticked  ");
  EXPECT_EQ(Dali2_Text(functions, rules), qm::test::Read_File(kData / "DALI2_Access_written_by_window.xml"));
}

// The tables read from a file together with its document, as the window opens them.
struct KeptTables {
  // The tables start with their defaults in place, so they can go straight to the readers.
  Table devices = Device_Defaults();
  Table functions{kFunctionColumns, kFunctionRowCount};
  Table rules = Empty_Rules();
  // Each document is handed to the build functions as a pointer, so it has to live as long as the
  // tables are rewritten from it.
  xml::KeptDocument device_document;
  xml::KeptDocument dali2_document;
};

// The folder must hold both files under exactly these names. The checks are EXPECT and not ASSERT
// because a gtest ASSERT returns without a value, which a function returning KeptTables cannot do;
// after a failed read the tables are therefore still returned.
KeptTables Read_Kept(const std::filesystem::path& folder) {
  KeptTables read;
  EXPECT_TRUE(Read_Device_File(folder / "DALI_Access.xml", read.devices, &read.device_document));
  EXPECT_TRUE(Read_Dali2_File(folder / "DALI2_Access.xml", read.functions, read.rules, &read.dali2_document));
  return read;
}

// Passing the loaded document as third argument turns the build into a rewrite: the table supplies
// the cells it has, the document everything else.
std::string Device_Text(const KeptTables& read) {
  pugi::xml_document doc;
  Build_Device_Document(doc, read.devices, read.device_document.get());
  return xml::Serialize(doc);
}

std::string Dali2_Text(const KeptTables& read) {
  pugi::xml_document doc;
  Build_Dali2_Document(doc, read.functions, read.rules, read.dali2_document.get());
  return xml::Serialize(doc);
}

// A file the window wrote comes back byte for byte through the rewrite too.
TEST(DaliFiles, ARewriteOfFilesTheWindowWroteIsByteForByteTheFreshForm) {
  // The fixtures are copied because Read_Kept looks for the plain file names, not the longer names
  // they have in the data folder.
  qm::test::TempWorkspace workspace;
  std::filesystem::copy_file(kData / "DALI_Access_written_by_window.xml", workspace.Root() / "DALI_Access.xml");
  std::filesystem::copy_file(kData / "DALI2_Access_written_by_window.xml", workspace.Root() / "DALI2_Access.xml");
  const KeptTables read = Read_Kept(workspace.Root());
  EXPECT_EQ(Device_Text(read), qm::test::Read_File(kData / "DALI_Access_written_by_window.xml"));
  EXPECT_EQ(Dali2_Text(read), qm::test::Read_File(kData / "DALI2_Access_written_by_window.xml"));
}

// Without an edit, the rewrite is the document as loaded: every element, attribute,
// comment the tables do not hold stays where it stood (whitespace between elements aside).
TEST(DaliFiles, ARewriteWithoutEditsKeepsEveryNodeInPlace) {
  const KeptTables read = Read_Kept(kData / "kept_project");
  // The rewrite is compared with the loaded document written out again, not with the bytes on
  // disk, since the layout between elements is not kept.
  EXPECT_EQ(Device_Text(read), xml::Serialize(*read.device_document));
  EXPECT_EQ(Dali2_Text(read), xml::Serialize(*read.dali2_document));
  // The comparisons above would also hold if loading had already dropped a node from both sides.
  // These two look for content no table column holds, a dimming mode and an Event, to rule that
  // out.
  EXPECT_THAT(Device_Text(read), testing::HasSubstr("<DALI_ID_DEVICE_1_DIMMING_MODE>Start Break<"));
  EXPECT_THAT(Dali2_Text(read), testing::HasSubstr("Type=\"Push Button\" Event=\"Short Press\" ChannelNumber"));
}

// What a row does not show goes with the row: deleting rule 1 drops its Event and
// moves rule 2's Event up with it; an edited cell is set in place; an inserted row is new.
TEST(DaliFiles, WhatARowDoesNotShowMovesWithTheRow) {
  KeptTables read = Read_Kept(kData / "kept_project");
  // The last argument ticks the Enable box of the row freed at the end of the table.
  Delete_Row_With_Check_Boxes(read.rules, 1, true);
  // Row 2 is edited before the insert below, so the new brightness ends up in row 3 and is looked
  // for in rows[2].
  read.functions.Set_Text(2, kFunBrightness, "254");
  Insert_Row(read.functions, 1, false);
  // The new row needs a Function text: writing stops at the first row whose Function is blank, so
  // an empty row 1 would drop all the rows after it.
  test::Set_Function_Row(read.functions, 1, test::kValidFunction);
  // Row 2 is DALI_ID_DEVICE_1, whose element must then read 0.
  read.devices.Set_Text(2, kDevEnable, "N");

  pugi::xml_document doc;
  Build_Dali2_Document(doc, read.functions, read.rules, read.dali2_document.get());
  const pugi::xml_node root = xml::Top_Level_Element(doc, "DALI2_Access");
  // An attribute on the root and an element beside the two sections belong to no row and must
  // survive the row moves.
  EXPECT_STREQ(root.attribute("Site").value(), "Hall B");
  EXPECT_TRUE(root.child("Maker_Notes"));
  const pugi::xml_node rules = root.child("DALI2_SetAccess_Rules");
  ASSERT_EQ(std::distance(rules.begin(), rules.end()), 2);
  EXPECT_STREQ(rules.first_child().attribute("Mnemonic").value(), "Stairs button");
  EXPECT_STREQ(rules.first_child().attribute("Event").value(), "Long Press Start");
  EXPECT_STREQ(rules.last_child().attribute("Zone").value(), "7");
  // The last rule has a Zone but no Event, so an Event left behind by the deleted or moved rows
  // would show here.
  EXPECT_FALSE(rules.last_child().attribute("Event"));

  const pugi::xml_node functions = root.child("DALI2_Functions_Rules");
  std::vector<pugi::xml_node> rows;
  // Only elements named "row" are collected, because the section also holds a comment node that
  // would otherwise be counted.
  for (pugi::xml_node row : functions.children("row")) rows.push_back(row);
  ASSERT_EQ(rows.size(), 3u);
  // The inserted row now stands where the row with Ramp stood. Matching rows to the old elements
  // by position would wrongly give it that attribute.
  EXPECT_FALSE(rows[0].attribute("Ramp"));
  EXPECT_STREQ(rows[1].attribute("Ramp").value(), "fast");
  std::vector<std::string> names;
  for (pugi::xml_attribute attribute : rows[1].attributes()) names.push_back(attribute.name());
  // Ramp still stands between Val and Next_Function, which shows that known attributes are set in
  // place and not removed and appended again.
  EXPECT_EQ(names, (std::vector<std::string>{"Function", "Condition", "Value", "Channel", "Val", "Ramp",
                                             "Next_Function", "Mnemonic"}));
  // This is the former row 2 with its edited value. Its child element and the comment in front of
  // it have moved along with it.
  EXPECT_STREQ(rows[2].attribute("Val").value(), "254");
  EXPECT_STREQ(rows[2].child_value("Note"), "two-step");
  EXPECT_EQ(rows[2].previous_sibling().type(), pugi::node_comment);

  const std::string devices = Device_Text(read);
  // The dimming mode must still follow the enable element directly, and the Label attribute must
  // outlive the rewriting of its element's text.
  EXPECT_THAT(devices, testing::HasSubstr("<DALI_ID_DEVICE_1>0</DALI_ID_DEVICE_1><DALI_ID_DEVICE_1_DIMMING_MODE>"));
  EXPECT_THAT(devices, testing::HasSubstr("<DALI_ID_DEVICE_12_RECALL_LEVEL Label=\"stairs\">"));
}

// Device elements a file lacks are added after the element written before them.
TEST(DaliFiles, MissingDeviceElementsAreAddedInTheirPlace) {
  // The input has one of the 192 device elements and one unknown element in front of it.
  const Result<pugi::xml_document> partial = xml::Load_Buffer(
      "<DALI_Access><Other/><DALI_ID_DEVICE_0_RECALL_LEVEL>None</DALI_ID_DEVICE_0_RECALL_LEVEL></DALI_Access>");
  ASSERT_TRUE(partial.ok());
  pugi::xml_document doc;
  Build_Device_Document(doc, Device_Defaults(), &*partial);
  const std::string text = xml::Serialize(doc);
  // Traced for device 0: the enable element has nothing written before it and goes to the front of
  // the root, the MIN_MAN element follows it, and the recall element is found and stays behind
  // Other.
  EXPECT_TRUE(text.starts_with("<DALI_Access><DALI_ID_DEVICE_0>0</DALI_ID_DEVICE_0><DALI_ID_DEVICE_0_MIN_MAN_VALUE>0"
                               "</DALI_ID_DEVICE_0_MIN_MAN_VALUE><Other/><DALI_ID_DEVICE_0_RECALL_LEVEL>None<"));
  // The input had no version comment, so one is added after the root.
  EXPECT_TRUE(text.ends_with("</DALI_Access><!--SW_VERSION = 1.105-->"));
}

TEST(DaliFiles, DeviceFileHoldsThe192ElementsInOrderThenTheVersion) {
  Table devices = Device_Defaults();
  devices.Set_Text(1, kDevEnable, " y ");  // counts as ticked
  // Only "Y" counts as ticked, whatever its case and surrounding blanks; "YES" is written as 0,
  // which texts[3] checks.
  devices.Set_Text(2, kDevEnable, "YES");
  devices.Set_Text(64, kDevMinMax, "Y");
  devices.Set_Text(64, kDevRecall, std::string(kRecallOldValue));

  pugi::xml_document doc;
  Build_Device_Document(doc, devices);
  const pugi::xml_node root = xml::First_Top_Level_Node(doc);
  EXPECT_STREQ(root.name(), "DALI_Access");
  std::vector<std::string> names;
  std::vector<std::string> texts;
  // An element without a readable text shows as "?", which matches none of the expected values.
  for (pugi::xml_node element : root.children()) {
    names.push_back(element.name());
    texts.push_back(xml::Element_Text(element).value_or("?"));
  }
  // Three elements for each of 64 devices. Row r starts at index (r - 1) * 3, so row 64 takes 189
  // to 191 and its Min-Max is texts[190].
  ASSERT_EQ(names.size(), 192u);
  EXPECT_EQ(names[0], "DALI_ID_DEVICE_0");
  EXPECT_EQ(names[1], "DALI_ID_DEVICE_0_MIN_MAN_VALUE");
  EXPECT_EQ(names[2], "DALI_ID_DEVICE_0_RECALL_LEVEL");
  EXPECT_EQ(names[3], "DALI_ID_DEVICE_1");
  EXPECT_EQ(names[191], "DALI_ID_DEVICE_63_RECALL_LEVEL");
  EXPECT_EQ(texts[0], "1");
  EXPECT_EQ(texts[1], "0");
  EXPECT_EQ(texts[2], "None");
  EXPECT_EQ(texts[3], "0");
  EXPECT_EQ(texts[190], "1");
  EXPECT_EQ(texts[191], kRecallOldValue);
  const pugi::xml_node comment = root.next_sibling();
  EXPECT_EQ(comment.type(), pugi::node_comment);
  EXPECT_STREQ(comment.value(), "SW_VERSION = 1.105");
  // The version comment must be the very last node of the document.
  EXPECT_FALSE(comment.next_sibling());
}

TEST(DaliFiles, Dali2FileKeepsRowsUpToTheFirstGap) {
  Table functions(kFunctionColumns, kFunctionRowCount);
  Table rules = Empty_Rules();
  // Both sections are written even when they are empty, and the ticked boxes of the blank rules
  // add no rows.
  EXPECT_EQ(Dali2_Text(functions, rules),
            "<DALI2_Access><DALI2_Functions_Rules/><DALI2_SetAccess_Rules/></DALI2_Access>"
            "<!--SW_VERSION = 1.105-->");

  // Row 4 gets only blanks as its Function, which counts as empty. Rows 1 to 3 are written and row
  // 5 is left out although it is filled.
  for (const int row : {1, 2, 3, 5}) test::Set_Function_Row(functions, row, test::kValidFunction);
  functions.Set_Text(4, kFunFunction, "  ");
  // The box decides only the Enable attribute: an unticked rule with texts is still written, with
  // "N".
  test::Set_Rule_Row(rules, 1, false, test::kValidRule);
  rules.Set_Text(1, kRuleMnemonic, " kept as typed ");
  // Rule 2 is blank, so rule 3 lies behind the gap and only one rule is written.
  test::Set_Rule_Row(rules, 3, true, test::kValidRule);

  pugi::xml_document doc;
  Build_Dali2_Document(doc, functions, rules);
  const pugi::xml_node root = xml::Top_Level_Element(doc, "DALI2_Access");
  const pugi::xml_node function_rows = root.first_child();
  const pugi::xml_node rule_rows = function_rows.next_sibling();
  EXPECT_STREQ(function_rows.name(), "DALI2_Functions_Rules");
  EXPECT_STREQ(rule_rows.name(), "DALI2_SetAccess_Rules");
  EXPECT_EQ(std::distance(function_rows.begin(), function_rows.end()), 3);
  ASSERT_EQ(std::distance(rule_rows.begin(), rule_rows.end()), 1);

  std::vector<std::string> attributes;
  for (pugi::xml_attribute attribute : function_rows.first_child().attributes()) attributes.push_back(attribute.name());
  // The attribute order is part of the format and is compared as a whole. The row number in column
  // 0 is not written.
  EXPECT_EQ(attributes, (std::vector<std::string>{"Function", "Condition", "Value", "Channel", "Val", "Next_Function",
                                                  "Mnemonic"}));
  attributes.clear();
  const pugi::xml_node rule = rule_rows.first_child();
  for (pugi::xml_attribute attribute : rule.attributes()) attributes.push_back(attribute.name());
  EXPECT_EQ(attributes, (std::vector<std::string>{"Enable", "DeviceSensor", "Type", "ChannelNumber", "Instance",
                                                  "Command", "TimeSend", "TimeOut", "Function", "Position",
                                                  "NumBytes", "Mnemonic"}));
  EXPECT_STREQ(rule.attribute("Enable").value(), "N");
  EXPECT_STREQ(rule.attribute("Mnemonic").value(), " kept as typed ");
}

TEST(DaliFiles, DeviceReaderFallsBackPerValue) {
  struct Expected {
    // The table row, which is one more than the device number in the element names: row 6 is
    // device 5.
    int row;
    const char* enable;
    std::string_view min_max;
    std::string_view recall;
  };
  // Before reading, every row has Min-Max "Y" and Recall "Old Value", so that a
  // missing element shows as a kept cell.
  const Expected expected[] = {
      {1, "N", "N", kRecallNone},                        // "Y", "2", recall in another letter case
      {2, "N", "N", kRecallNone},                        // blanks around the texts
      {3, "Y", "Y", kRecallOldValue},                    // only the enable element
      {4, "N", "N", kRecallNone},                        // elements holding elements
      {5, "Y", "Y", kRecallOldValue},                    // first of two elements of a name
      {6, "N", "Y", kRecallOldValue},                    // "DALI_ID_DEVICE_05" is not device 5
      {7, "N", "Y", kRecallOldValue},                    // MIN_MAX is not MIN_MAN
      {8, "N", "Y", kRecallOldValue},                    // names are case-sensitive
      {9, "N", "N", kRecallNone},                        // empty elements
      {64, "N", "Y", kRecallOldValue},                   // no elements at all
  };
  // An element that is present but has a text the reader does not take gives "N" or "None": the
  // "2" in row 1 becomes "N". A missing element leaves the prefilled "Y" and "Old Value", as in
  // row 7. Texts from the file are not trimmed, unlike the cells on writing, so row 2 falls back
  // as well.
  Table devices = Device_Defaults(kYes, kRecallOldValue);
  ASSERT_TRUE(Read_Device_File(kData / "DALI_Access_fallbacks.xml", devices));
  for (const Expected& e : expected) {
    EXPECT_EQ(devices.Text(e.row, kDevEnable), e.enable) << "row " << e.row;
    EXPECT_EQ(devices.Text(e.row, kDevMinMax), e.min_max) << "row " << e.row;
    EXPECT_EQ(devices.Text(e.row, kDevRecall), e.recall) << "row " << e.row;
  }
}

TEST(DaliFiles, DeviceReaderTakesTheFirstNodeAsRoot) {
  // The root is whatever comes first; here a declaration, so no device is found.
  Table devices = Device_Defaults(kYes);
  // Reading still succeeds. The declaration has no child elements, so Min-Max keeps its prefilled
  // "Y".
  ASSERT_TRUE(Read_Device_File(kData / "DALI_Access_declaration_first.xml", devices));
  EXPECT_EQ(devices.Text(1, kDevEnable), "N");
  EXPECT_EQ(devices.Text(1, kDevMinMax), "Y");

  // Any name will do for the root.
  const Result<pugi::xml_document> doc = xml::Load_Buffer("<Other><DALI_ID_DEVICE_0>1</DALI_ID_DEVICE_0></Other>");
  ASSERT_TRUE(doc.ok());
  // The document is read without a file, into the same table, and the 1 of device 0 turns row 1 to
  // "Y".
  Read_Device_Document(*doc, devices);
  EXPECT_EQ(devices.Text(1, kDevEnable), "Y");
}

TEST(DaliFiles, MissingFilesChangeNothingAndBrokenOnesReportTheParser) {
  qm::test::TempWorkspace workspace;
  Table devices = Device_Defaults(kYes);
  Table functions(kFunctionColumns, kFunctionRowCount);
  Table rules = Empty_Rules();
  // A file that does not exist counts as success and leaves the tables as they are; an empty path
  // is treated the same way.
  EXPECT_TRUE(Read_Device_File(workspace.Root() / "DALI_Access.xml", devices));
  EXPECT_TRUE(Read_Dali2_File(workspace.Root() / "DALI2_Access.xml", functions, rules));
  EXPECT_TRUE(Read_Device_File("", devices));

  const std::filesystem::path broken = kData / "DALI_Access_not_well_formed.xml";
  const Status device_status = Read_Device_File(broken, devices);
  ASSERT_FALSE(device_status);
  // The message has to name the file and carry the parser's own text; pugixml describes unmatched
  // tags with the word "mismatch".
  EXPECT_NE(device_status.message().find(broken.string()), std::string::npos) << device_status.message();
  EXPECT_NE(device_status.message().find("mismatch"), std::string::npos) << device_status.message();
  const Status dali2_status = Read_Dali2_File(broken, functions, rules);
  // Both readers report the same broken file in the same words, so nothing in the message depends
  // on which table was being read.
  EXPECT_EQ(dali2_status.message(), device_status.message());
  // After the failed read the cells still hold what Device_Defaults put there.
  EXPECT_EQ(devices.Text(1, kDevEnable), "N");
  EXPECT_EQ(devices.Text(1, kDevMinMax), "Y");
}

TEST(DaliFiles, Dali2ReaderFallsBackPerValue) {
  Table functions(kFunctionColumns, kFunctionRowCount);
  Table rules(kRuleColumns, kRuleRowCount);
  // The rows are prefilled and unticked, so that a cell cleared or a box ticked by the reader can
  // be seen.
  for (int row = 1; row <= 5; ++row) {
    test::Set_Function_Row(functions, row, test::kValidFunction);
    test::Set_Rule_Row(rules, row, false, test::kValidRule);
  }
  ASSERT_TRUE(Read_Dali2_File(kData / "DALI2_Access_fallbacks.xml", functions, rules));

  struct RuleExpected {
    int row;
    bool ticked;
    const char* dev_sen;
    const char* type;
    const char* mnemonic;
  };
  // Unlike the device reader, this one clears a cell whose attribute is missing. The box is ticked
  // unless Enable is exactly "N", so a missing attribute ticks it too.
  const RuleExpected rule_expected[] = {
      {1, true, "", "", ""},                // every attribute missing
      {2, true, "", "", ""},                // "n" is not "N"
      {3, false, "Device", "Dimmer", "third"},  // any element name, any attribute order
      {4, true, "Sensor", "", ""},          // " N" is not "N"
      {5, false, "Sensor", "Push Button", "m"},  // beyond the file's rows: untouched
  };
  for (const RuleExpected& e : rule_expected) {
    EXPECT_EQ(rules.At(e.row, kRuleEnable).checked, e.ticked) << "rule " << e.row;
    EXPECT_EQ(rules.Text(e.row, kRuleDevSen), e.dev_sen) << "rule " << e.row;
    EXPECT_EQ(rules.Text(e.row, kRuleType), e.type) << "rule " << e.row;
    EXPECT_EQ(rules.Text(e.row, kRuleMnemonic), e.mnemonic) << "rule " << e.row;
    // "0" is the prefilled Command from kValidRule. Row 5 keeps it, while rows 1 to 4 are cleared.
    EXPECT_EQ(rules.Text(e.row, kRuleCommand), e.row == 5 ? "0" : "") << "rule " << e.row;
  }
  EXPECT_EQ(functions.Text(1, kFunFunction), "Dim Up");
  EXPECT_EQ(functions.Text(1, kFunCondition), "");
  EXPECT_EQ(functions.Text(1, kFunMnemonic), "only two");
  // Row 2 has no Function but its Next_Function is still read, blanks included: reading does not
  // stop at a blank Function as writing does.
  EXPECT_EQ(functions.Text(2, kFunFunction), "");
  EXPECT_EQ(functions.Text(2, kFunNextFunction), " 7 ");
  EXPECT_EQ(functions.Text(3, kFunFunction), "Dim Up");
}

TEST(DaliFiles, Dali2ReaderTakesAMissingRootOrSectionAsEmpty) {
  Table functions(kFunctionColumns, kFunctionRowCount);
  Table rules = Empty_Rules();
  // A text is put in rule 1 first, so that a reader clearing the rules would be noticed at the
  // end.
  rules.Set_Text(1, kRuleDevSen, "Device");
  ASSERT_TRUE(Read_Dali2_File(kData / "DALI2_Access_without_root.xml", functions, rules));
  EXPECT_EQ(functions.Text(1, kFunFunction), "");
  ASSERT_TRUE(Read_Dali2_File(kData / "DALI2_Access_without_rule_section.xml", functions, rules));
  // The functions are read even though the rule section is missing, and the rules then stay as
  // they were.
  EXPECT_EQ(functions.Text(1, kFunMnemonic), "kept");
  EXPECT_EQ(rules.Text(1, kRuleDevSen), "Device");
}

TEST(DaliFiles, Dali2ReaderKeepsTheFirstRowsOfALongFile) {
  pugi::xml_document doc;
  pugi::xml_node root = doc.append_child("DALI2_Access");
  pugi::xml_node function_rows = root.append_child("DALI2_Functions_Rules");
  pugi::xml_node rule_rows = root.append_child("DALI2_SetAccess_Rules");
  // 300 rows are more than either table holds (250 functions, 256 rules). Row k carries the number
  // k, so the last table row shows whether the first rows were kept and the surplus ignored.
  for (int k = 1; k <= 300; ++k) {
    // pugixml copies the text into the document, so the temporary string may end with the
    // statement.
    function_rows.append_child("row").append_attribute("Mnemonic").set_value(("f" + std::to_string(k)).c_str());
    rule_rows.append_child("row").append_attribute("Mnemonic").set_value(("r" + std::to_string(k)).c_str());
  }
  Table functions(kFunctionColumns, kFunctionRowCount);
  Table rules = Empty_Rules();
  Read_Dali2_Document(doc, functions, rules);
  EXPECT_EQ(functions.Text(kFunctionRowCount, kFunMnemonic), "f250");
  EXPECT_EQ(rules.Text(kRuleRowCount, kRuleMnemonic), "r256");
}

TEST(DaliFiles, WriteReadWriteGivesTheSameFiles) {
  qm::test::TempWorkspace workspace;
  Table devices = Device_Defaults();
  devices.Set_Text(10, kDevEnable, "Y");
  devices.Set_Text(11, kDevRecall, std::string(kRecallMinMax));
  Table functions(kFunctionColumns, kFunctionRowCount);
  Table rules = Empty_Rules();
  for (int row = 1; row <= kFunctionRowCount; ++row) {
    test::Set_Function_Row(functions, row, test::kValidFunction);
    // An XML parser turns a bare tab or line break in an attribute into a blank, so these survive
    // only if they are written as character references. The two bytes after "caf" are one UTF-8
    // letter.
    functions.Set_Text(row, kFunMnemonic, " <&> \"'\t\r\n caf\xC3\xA9 " + std::to_string(row));
  }
  for (int row = 1; row <= kRuleRowCount; ++row) {
    // Every third rule is unticked, so row 3 is the first one whose box must come back empty. All
    // rows are filled, so the files cover both tables to the last row.
    test::Set_Rule_Row(rules, row, row % 3 != 0, test::kValidRule);
    rules.Set_Text(row, kRuleMnemonic, "  rule " + std::to_string(row) + "  ");
  }
  const std::filesystem::path device_file = workspace.Root() / "DALI_Access.xml";
  const std::filesystem::path dali2_file = workspace.Root() / "DALI2_Access.xml";
  ASSERT_TRUE(Write_Device_File(devices, device_file));
  ASSERT_TRUE(Write_Dali2_File(functions, rules, dali2_file));
  // The bytes are taken now because the second write goes to the same paths.
  const std::string device_bytes = qm::test::Read_File(device_file);
  const std::string dali2_bytes = qm::test::Read_File(dali2_file);

  // The second table starts with the opposite texts. A cell the reader skipped would keep "Y" or
  // "Old Value" and change the bytes of the second file.
  Table devices_again = Device_Defaults(kYes, kRecallOldValue);
  Table functions_again(kFunctionColumns, kFunctionRowCount);
  Table rules_again = Empty_Rules();
  ASSERT_TRUE(Read_Device_File(device_file, devices_again));
  ASSERT_TRUE(Read_Dali2_File(dali2_file, functions_again, rules_again));
  // Equal bytes alone would not show a text that the first write had already altered, so one cell
  // is also compared with its source.
  EXPECT_EQ(functions_again.Text(7, kFunMnemonic), functions.Text(7, kFunMnemonic));
  EXPECT_FALSE(rules_again.At(3, kRuleEnable).checked);
  ASSERT_TRUE(Write_Device_File(devices_again, device_file));
  ASSERT_TRUE(Write_Dali2_File(functions_again, rules_again, dali2_file));
  EXPECT_EQ(qm::test::Read_File(device_file), device_bytes);
  EXPECT_EQ(qm::test::Read_File(dali2_file), dali2_bytes);
}

TEST(DaliFiles, AFileThatCannotBeSavedIsReported) {
  qm::test::TempWorkspace workspace;
  // The folder "missing" was never made and the writer does not create it. The failure comes back
  // as a Status with a text.
  const Status status = Write_Device_File(Device_Defaults(), workspace.Root() / "missing" / "DALI_Access.xml");
  EXPECT_FALSE(status);
  EXPECT_FALSE(status.message().empty());
}

}  // namespace
}  // namespace qm::dali
