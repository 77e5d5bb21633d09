/*
 * Checks the XML description that the updater works from, both as a document in memory and as a
 * file on disk. Request() builds the input; some tests pass it to Build_Update_Description and
 * look at single nodes, others pass it to Compile_XML_Parameter, which writes Ethernet_Update.xml
 * into exe_dir, and compare the whole file with a golden one. Expected_Description first adapts
 * the golden text to this build and system. Tests that write use a temporary workspace of their
 * own, so no file carries over between them.
 */
#include "core/update/update_description.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "core/platform/xml_document.h"
#include "support/file_bytes.h"
#include "support/temp_workspace.h"

namespace qm {
namespace {

const std::filesystem::path kData = std::filesystem::path(QM_TEST_DATA_DIR) / "comm";

// The master and project folders are fixed texts, while exe_dir is the caller's, because
// Compile_XML_Parameter writes its file there and each test needs its own place to read it back
// from.
UpdateRequest Request(UpdateOption option, bool read_back, std::array<std::string, 4> address,
                      const std::filesystem::path& exe_dir) {
  UpdateRequest request;
  request.address = std::move(address);
  request.option = option;
  request.read_back = read_back;
  request.exe_dir = exe_dir;
  request.master_dir = "/ws/MASTER";
  request.active_project_dir = "/ws/PROJECTS/Demo";
  return request;
}

// The golden files carry the default protection code; the comparison uses the one this
// build was configured with, so that another model's setting does not fail the test.
std::string Expected_Description(const char* golden) {
  Result<pugi::xml_document> doc = xml::Load_Buffer(test::Read_File(kData / golden));
  // A golden file that cannot be parsed yields a text no description equals, so the caller's
  // comparison fails and prints the reason.
  if (!doc) return "unreadable " + std::string(golden) + ": " + doc.message();
  doc->child("Ethernet_Update").child("Protections").child("Protection").text().set(Protection_Code().c_str());
  // The files' paths are written in the system's own form.
  for (const pugi::xpath_node& file : doc->select_nodes("//Ope_FileName")) {
    // make_preferred changes separators only: on Windows "/ws/MASTER" becomes "\ws\MASTER", on
    // POSIX systems the text stays as it is.
    file.node().text().set(std::filesystem::path(file.node().text().get()).make_preferred().string().c_str());
  }
  // Serialising the parsed document again means the test compares with the text xml::Serialize
  // gives, not with the golden file's raw bytes.
  return xml::Serialize(*doc);
}

// The nodes are handles into the document and own nothing, so the document must outlive the
// returned list.
std::vector<pugi::xml_node> Operations_Of(pugi::xml_node operations) {
  std::vector<pugi::xml_node> list;
  for (pugi::xml_node op : operations.children()) list.push_back(op);
  return list;
}

// An absent element reads as "<missing>", which keeps it apart from an empty one and fails a
// comparison with "0" or "1".
std::string Child(pugi::xml_node op, const char* name) { return xml::Child_Text(op, name).value_or("<missing>"); }

TEST(UpdateDescription, WrittenFileMatchesTheGoldenFileOfEachOption) {
  struct Case {
    UpdateOption option;
    bool read_back;
    std::array<std::string, 4> address;
    const char* golden;
  };
  const Case cases[] = {
      {UpdateOption::FirmwareAndConfiguration,
       true,
       {"192", "168", "2", "205"},
       "Ethernet_Update_firmware_and_configuration.xml"},
      {UpdateOption::Firmware, true, {"10", "0", "0", "7"}, "Ethernet_Update_firmware.xml"},
      {UpdateOption::Configuration,
       false,
       {"127", "0", "0", "1"},
       "Ethernet_Update_configuration_without_read_back.xml"},
  };
  for (const Case& c : cases) {
    // A new workspace per case keeps the file of an earlier case from being read as the result of
    // this one.
    test::TempWorkspace ws;
    ASSERT_TRUE(Compile_XML_Parameter(Request(c.option, c.read_back, c.address, ws.Root())).ok());
    EXPECT_EQ(test::Read_File(ws.Root() / "Ethernet_Update.xml"), Expected_Description(c.golden)) << c.golden;
  }
}

// The updater relies on these for every option and read-back state: how many operations
// each list holds, the same read-back in all of them, and that only the last operation
// of a list starts the application again (except with firmware only, where all do).
TEST(UpdateDescription, OperationListsFollowTheOptionAndReadBack) {
  struct Case {
    UpdateOption option;
    size_t main_count;
    size_t esp32_count;
  };
  const Case cases[] = {
      {UpdateOption::FirmwareAndConfiguration, 3, 4},
      {UpdateOption::Firmware, 2, 2},
      {UpdateOption::Configuration, 1, 2},
  };
  for (const Case& c : cases) {
    for (const bool read_back : {false, true}) {
      SCOPED_TRACE(testing::Message() << "option " << static_cast<int>(c.option) << " read-back " << read_back);
      pugi::xml_document doc;
      Build_Update_Description(Request(c.option, read_back, {"1", "2", "3", "4"}, "/x"), doc);
      const pugi::xml_node root = doc.child("Ethernet_Update");
      const auto main_list = Operations_Of(root.child("Operations"));
      const auto esp32_list = Operations_Of(root.child("ESP32").child("Operations"));
      ASSERT_EQ(main_list.size(), c.main_count);
      ASSERT_EQ(esp32_list.size(), c.esp32_count);
      for (const auto* list : {&main_list, &esp32_list}) {
        for (size_t i = 0; i < list->size(); ++i) {
          const pugi::xml_node op = (*list)[i];
          EXPECT_EQ(Child(op, "Ope_Read_Back"), read_back ? "1" : "0");
          const bool last = i + 1 == list->size();
          // With firmware and configuration the ESP32 list has 4 operations: 0 to 2 expect "0" and
          // 3 expects "1". With firmware only, both of its operations expect "1".
          EXPECT_EQ(Child(op, "Ope_GoToApp_After"), last || c.option == UpdateOption::Firmware ? "1" : "0") << i;
          // Only the first operation of the main list expects "1", and only when firmware is part
          // of the update; ESP32 operations expect "0" throughout.
          EXPECT_EQ(Child(op, "Ope_Write_CSS"),
                    list == &main_list && i == 0 && c.option != UpdateOption::Configuration ? "1" : "0");
        }
      }
    }
  }
}

TEST(UpdateDescription, AddressIsJoinedAsTyped) {
  pugi::xml_document doc;
  // The four parts are joined with dots and neither trimmed nor checked, so blanks survive and the
  // empty third part leaves two dots in a row.
  Build_Update_Description(Request(UpdateOption::Firmware, true, {" 192", "168", "", "205 "}, "/x"), doc);
  EXPECT_EQ(Child(doc.child("Ethernet_Update"), "IP_Address_Dev"), " 192.168..205 ");
}

TEST(UpdateDescription, ProtectionCodeIsThreeUpperCaseHexDigits) {
  EXPECT_TRUE(std::regex_match(Protection_Code(), std::regex("0x[0-9A-F]{3}"))) << Protection_Code();
}

TEST(UpdateDescription, OptionFromListIndex) {
  EXPECT_EQ(Update_Option_From_Index(0), UpdateOption::FirmwareAndConfiguration);
  EXPECT_EQ(Update_Option_From_Index(1), UpdateOption::Firmware);
  EXPECT_EQ(Update_Option_From_Index(2), UpdateOption::Configuration);
  EXPECT_EQ(Update_Option_From_Index(-1), std::nullopt);
  EXPECT_EQ(Update_Option_From_Index(3), std::nullopt);
}

TEST(UpdateDescription, ReplacesAnEarlierDescriptionWhole) {
  test::TempWorkspace ws;
  // The long filler shows up a write that does not truncate, since leftover x characters would
  // follow the new text. The temporary stream closes at the end of this statement, so the filler
  // is on disk before the description is written.
  std::ofstream(ws.Root() / "Ethernet_Update.xml") << std::string(100000, 'x');
  ASSERT_TRUE(
      Compile_XML_Parameter(Request(UpdateOption::Configuration, false, {"127", "0", "0", "1"}, ws.Root())).ok());
  EXPECT_EQ(test::Read_File(ws.Root() / "Ethernet_Update.xml"),
            Expected_Description("Ethernet_Update_configuration_without_read_back.xml"));
}

TEST(UpdateDescription, UnwritableFolderFailsWithAReason) {
  test::TempWorkspace ws;
  // The folder "missing" is never created, so opening the file fails whatever rights the user
  // running the test has.
  const Status status =
      Compile_XML_Parameter(Request(UpdateOption::Firmware, true, {"127", "0", "0", "1"}, ws.Root() / "missing"));
  ASSERT_FALSE(status.ok());
  EXPECT_THAT(status.message(), testing::HasSubstr("Ethernet_Update.xml"));
}

}  // namespace
}  // namespace qm
