/*
 * Runs the whole project check on small projects where one stored value reads one way in the
 * window and another in the converter, and compares the problems found with the expected lines.
 * The data is a clean project plus variants of single files, so a case swaps one file and leaves
 * the other two clean. Problems are compared as the text Problem_Line gives, which covers place,
 * severity and message at once. The last test supports the others: a problem in the clean project
 * itself would also turn up in their exact lists.
 */
#include "core/check/silent_readings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/check/project_check.h"
#include "core/i18n/language_file.h"
#include "support/temp_workspace.h"

namespace qm::check {
namespace {

namespace fs = std::filesystem;

const fs::path kCheck = fs::path(QM_TEST_DATA_DIR) / "check";
const fs::path kReadings = kCheck / "readings";

// The expected lines quote message texts in full, so they hold for the table Init_Lang_Table fills
// in and would change along with it.
UiStrings English() {
  UiStrings strings;
  Init_Lang_Table(strings);
  return strings;
}

// One place where the window shows one value and the converter gets another: the
// project's three files (a fixture for the file under test, the clean project's for
// the others) and the one problem the check gives for it.
struct ReadingCase {
  // Null in one of these three members picks the clean project's file; each case below names one
  // fixture and leaves the other two null.
  const char* par_gen;
  const char* dali_access;
  const char* dali2_access;
  // The full output of Problem_Line, as file:table:row:column: severity: text. Row 0 marks a value
  // outside any numbered row, as the ParGen.xml cases show.
  const char* line;
};

fs::path File_Of(const char* name, const char* clean) {
  return name ? kReadings / name : kCheck / "clean" / clean;
}

TEST(SilentReadings, EachWindowAndConverterDifferenceIsNamedWithBothReadings) {
  // Where the text says that the window does not show the value, the severity is info; the other
  // cases are warnings.
  const ReadingCase cases[] = {
      {"ParGen_serial_missing.xml", nullptr, nullptr,
       "ParGen.xml:Par_Gen:0:SERIAL_SERIAL: warning: Warning!! SERIAL_SERIAL is missing: the window shows RS232, "
       "the converter gets RS485"},
      {"ParGen_serial_zero_with_blank.xml", nullptr, nullptr,
       "ParGen.xml:Par_Gen:0:SERIAL_SERIAL: warning: Warning!! SERIAL_SERIAL is \" 0\": the window shows RS232, "
       "the converter gets RS485"},
      {"ParGen_gateway_yes.xml", nullptr, nullptr,
       "ParGen.xml:Par_Gen:0:MTCPs_EN_GAT: warning: Warning!! MTCPs_EN_GAT is \"yes\": the window shows not checked, "
       "the converter gets checked"},
      {nullptr, "DALI_Access_dimming_mode.xml", nullptr,
       "DALI_Access.xml:DALI_Access:1:_DIMMING_MODE: info: Information!! DALI_ID_DEVICE_0_DIMMING_MODE is \"Start "
       "Break\": the window does not show it, the converter gets the start-break dimming mode"},
      {nullptr, nullptr, "DALI2_Access_event.xml",
       "DALI2_Access.xml:DALI2_SetAccess_Rules:1:Event: info: Set Access - Information Row 1!! Event is \"Short "
       "Press\": the window does not show it, the converter gets event code 2"},
      {nullptr, nullptr, "DALI2_Access_enable_yes.xml",
       "DALI2_Access.xml:DALI2_SetAccess_Rules:2:Enable: warning: Set Access - Warning Row 2!! Enable is \"yes\": "
       "the window shows checked, the converter gets not checked"},
      {nullptr, nullptr, "DALI2_Access_num_bytes_blank.xml",
       "DALI2_Access.xml:DALI2_SetAccess_Rules:1:NumBytes: warning: Set Access - Warning Row 1!! NumBytes is \"\": "
       "the window shows nothing, the converter gets 1"},
      {nullptr, nullptr, "DALI2_Access_channel_blank.xml",
       "DALI2_Access.xml:DALI2_Functions_Rules:1:Channel: warning: Functions - Warning Row 1!! Channel is empty: "
       "compiles as DALI Channel 0"},
  };
  const UiStrings strings = English();
  for (const ReadingCase& c : cases) {
    // The cases share one loop, so the trace is what tells which of them a failed expectation
    // belongs to.
    SCOPED_TRACE(c.line);
    const image::ProjectFiles files{File_Of(c.par_gen, "ParGen.xml"), File_Of(c.dali_access, "DALI_Access.xml"),
                                    File_Of(c.dali2_access, "DALI2_Access.xml")};
    const ProjectCheck check = Check_Project(files, strings);
    std::vector<std::string> lines;
    for (const Problem& problem : check.problems) lines.push_back(Problem_Line(problem));
    // Comparing whole lists fails a case that gives no problem, and also one that gives a second
    // problem beside the expected one.
    EXPECT_EQ(lines, std::vector<std::string>{c.line});
  }
}

// A rule's Event is found wherever its element holds it: before the columns' attributes,
// among them or after the last; a rule holding the columns' attributes alone has none.
TEST(SilentReadings, AnEventIsFoundWhereverTheRuleHoldsIt) {
  // These attributes must raise no problem of their own, because the last row below uses them
  // alone and expects an empty list.
  const char* const kColumns =
      "Enable=\"Y\" DeviceSensor=\"Sensor\" Type=\"Push Button\" ChannelNumber=\"5\" Instance=\"0\" "
      "Command=\"0\" TimeSend=\"100\" TimeOut=\"5000\" Function=\"1 - Up\" Position=\"10\" NumBytes=\"1\" "
      "Mnemonic=\"Button\"";
  const std::string event = "Event=\"Short Press\"";
  const std::string columns = kColumns;
  // The cut falls before the blank in front of ChannelNumber, so the tail brings its own separator
  // and only the blank before Event is added: Type="Push Button" Event="Short Press"
  // ChannelNumber="5".
  const std::string among = columns.substr(0, columns.find(" ChannelNumber")) + " " + event +
                            columns.substr(columns.find(" ChannelNumber"));
  const std::string rows[] = {event + " " + columns, among, columns + " " + event, columns};
  const std::string info = "DALI2_Access.xml:DALI2_SetAccess_Rules:1:Event: info: Set Access - Information Row 1!! "
                           "Event is \"Short Press\": the window does not show it, the converter gets event code 2";
  const UiStrings strings = English();
  for (const std::string& row : rows) {
    SCOPED_TRACE(row);
    test::TempWorkspace workspace;
    const fs::path dali2 = workspace.Root() / "DALI2_Access.xml";
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // on disk before Check_Project reads it.
    std::ofstream(dali2) << "<DALI2_Access><DALI2_Functions_Rules><row Function=\"Dim Up\" Condition=\"When Equal "
                            "to Value\" Value=\"Short Press\" Channel=\"DALI Channel 0\" Val=\"100\" "
                            "Next_Function=\"0\" Mnemonic=\"Up\"/></DALI2_Functions_Rules><DALI2_SetAccess_Rules>"
                            "<row " << row << "/></DALI2_SetAccess_Rules></DALI2_Access>";
    const ProjectCheck check =
        Check_Project({File_Of(nullptr, "ParGen.xml"), File_Of(nullptr, "DALI_Access.xml"), dali2}, strings);
    std::vector<std::string> lines;
    for (const Problem& problem : check.problems) lines.push_back(Problem_Line(problem));
    // Only the last row equals the bare columns, so it expects nothing; the three that hold Event
    // expect the same line, wherever the attribute stands.
    EXPECT_EQ(lines, row == columns ? std::vector<std::string>{} : std::vector<std::string>{info});
  }
}

// The clean project reads alike in the windows and the converter.
TEST(SilentReadings, TheCleanProjectHasNone) {
  const fs::path clean = kCheck / "clean";
  EXPECT_TRUE(Check_Project(image::Project_Files_In(clean), English()).problems.empty());
}

}  // namespace
}  // namespace qm::check
