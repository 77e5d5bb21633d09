/*
 * Opens and saves the DALI tables through real files in a temporary project folder, and checks
 * defaults, fallbacks, gaps and failures. The second half reads the same two files in two ways,
 * into the window's tables and in place from the parsed documents, and requires equal cells and
 * equal problems. Expect_Same_Reading does that comparison for the stored fixtures as well as for
 * the random files of HostileDaliFiles. Tables are deliberately reused between openings, so
 * leftovers of one reading would show up in the next.
 */
#include "core/dali/dali_access.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/dali/dali_checks.h"
#include "core/dali/dali_files.h"
#include "core/platform/xml_document.h"

#include "core/dali/dali_test_support.h"
#include "support/temp_workspace.h"

namespace qm::dali {
namespace {

const std::filesystem::path kData = std::filesystem::path(QM_TEST_DATA_DIR) / "dali";

// A workspace with an active project whose DALI files do not exist yet.
class DaliAccessTest : public ::testing::Test {
 protected:
  // Only the folder is made. Save needs it, while Open also succeeds when the files are absent.
  DaliAccessTest() { std::filesystem::create_directories(project_dir_); }

  // The tables are a parameter so that a test can reopen the files into a second, fresh set; Save
  // writes tables_ only.
  Status Open(DaliTables& tables) { return Open_Dali_Tables(tables, device_file_, dali2_file_, strings_); }
  Status Save() { return Save_Dali_Tables(tables_, device_file_, dali2_file_); }

  // Copies a stored file to the path that Open reads, so the fixture's own name does not matter
  // and the stored copy stays untouched.
  void Use_Fixture(const char* name, const std::filesystem::path& as) {
    std::filesystem::copy_file(kData / name, as, std::filesystem::copy_options::overwrite_existing);
  }

  // The order of these members matters: the paths below are built from workspace_.Root() and from
  // project_dir_, and members are initialised in the order of declaration.
  qm::test::TempWorkspace workspace_;
  UiStrings strings_ = test::Dali_Strings();
  std::filesystem::path project_dir_ = workspace_.Root() / "PROJECTS" / "Hall";
  std::filesystem::path device_file_ = project_dir_ / "DALI_Access.xml";
  std::filesystem::path dali2_file_ = project_dir_ / "DALI2_Access.xml";
  DaliTables tables_;
};

TEST_F(DaliAccessTest, ANewProjectOpensOnDefaults) {
  // Leftovers of an earlier showing are all replaced.
  tables_.devices.Set_Text(5, kDevEnable, "Y");
  tables_.rules.Set_Text(9, kRuleDevSen, "Device");
  tables_.rules.At(9, kRuleEnable).checked = false;
  tables_.rules.At(9, kRuleType).read_only = true;
  tables_.functions.Set_Text(3, kFunFunction, "Toggle");
  tables_.Do_Copy = true;
  tables_.Do_Copy_Fun = true;

  // Neither file exists here, and that counts as success with default tables, not as an error.
  ASSERT_TRUE(Open(tables_));
  for (int row = 1; row <= kDeviceRowCount; ++row) {
    // Rows count from 1 but the device names from 0, so row 5 reads "DALI ID Device 4".
    EXPECT_EQ(tables_.devices.Text(row, kDevName), "DALI ID Device " + std::to_string(row - 1));
    EXPECT_TRUE(tables_.devices.At(row, kDevName).read_only);
    EXPECT_EQ(tables_.devices.Text(row, kDevEnable), "N");
    EXPECT_EQ(tables_.devices.Text(row, kDevMinMax), "N");
    EXPECT_EQ(tables_.devices.Text(row, kDevRecall), "None");
  }
  for (int row = 1; row <= kRuleRowCount; ++row) {
    EXPECT_EQ(tables_.rules.Text(row, kRuleNumber), std::to_string(row));
    EXPECT_TRUE(tables_.rules.At(row, kRuleEnable).checked);
    for (int column = kRuleDevSen; column < kRuleColumnCount; ++column) {
      EXPECT_EQ(tables_.rules.Text(row, column), "");
      EXPECT_FALSE(tables_.rules.At(row, column).read_only);
    }
  }
  EXPECT_EQ(Rows_In_Use(tables_.functions, kFunFunction), 0);
  EXPECT_EQ(tables_.functions.Text(kFunctionRowCount, kFunNumber), "250");
  // There are 250 function rows plus an entry 0, so the index into SelFunct equals the function
  // number.
  ASSERT_EQ(tables_.SelFunct.size(), 251u);
  EXPECT_EQ(tables_.SelFunct[250], "250 - ");
  EXPECT_FALSE(tables_.Do_Copy);
  EXPECT_TRUE(tables_.Do_Copy_Fun);  // a function row copied before still pastes
}

TEST_F(DaliAccessTest, OpeningReadsBothFilesAndRebuildsTheChoices) {
  Use_Fixture("DALI_Access_written_by_window.xml", device_file_);
  Use_Fixture("DALI2_Access_written_by_window.xml", dali2_file_);
  ASSERT_TRUE(Open(tables_));
  EXPECT_EQ(tables_.devices.Text(64, kDevEnable), "Y");
  EXPECT_EQ(tables_.rules.Text(1, kRuleFunction), "1 - Hall & stairs");
  EXPECT_TRUE(tables_.rules.At(3, kRuleEnable).checked);
  // The choices are rebuilt from the functions just read. Function 4 adds no text of its own, so
  // its entry ends after the dash.
  EXPECT_EQ(tables_.SelFunct[1], "1 - Hall & stairs");
  EXPECT_EQ(tables_.SelFunct[4], "4 - ");
}

TEST_F(DaliAccessTest, ABrokenFileIsReportedAndTheOtherStillRead) {
  Use_Fixture("DALI_Access_not_well_formed.xml", device_file_);
  Use_Fixture("DALI2_Access_written_by_window.xml", dali2_file_);
  // The failure comes back only after both files were tried: the device table stands on its
  // defaults, the functions are filled from the good file, and the choices are built all the same.
  const Status status = Open(tables_);
  ASSERT_FALSE(status);
  EXPECT_NE(status.message().find("DALI_Access.xml"), std::string::npos) << status.message();
  EXPECT_EQ(tables_.devices.Text(1, kDevEnable), "N");
  EXPECT_EQ(tables_.functions.Text(3, kFunFunction), "Toggle");
  EXPECT_EQ(tables_.SelFunct.size(), 251u);
}

TEST_F(DaliAccessTest, SavedTablesReopenAsSavedUpToTheFirstGap) {
  ASSERT_TRUE(Open(tables_));
  Set_Device_Column(tables_.devices, kDevEnable, kYes);
  Set_Device_Column(tables_.devices, kDevRecall, kRecallMinMax);
  // Row 4 is left empty, so only functions 1 to 3 reach the file and row 5 is lost. The rules
  // below have their gap at row 2, which drops rule 3 in the same way.
  for (const int row : {1, 2, 3, 5}) test::Set_Function_Row(tables_.functions, row, test::kValidFunction);
  test::Set_Rule_Row(tables_.rules, 1, false, test::kValidRule);
  test::Set_Rule_Row(tables_.rules, 3, true, test::kValidRule);
  ASSERT_TRUE(Save());

  // A fresh set of tables shows that the values come from the files and not from what tables_
  // still holds.
  DaliTables reopened;
  ASSERT_TRUE(Open(reopened));
  for (int row = 1; row <= kDeviceRowCount; ++row) {
    EXPECT_EQ(reopened.devices.Text(row, kDevEnable), "Y");
    EXPECT_EQ(reopened.devices.Text(row, kDevRecall), kRecallMinMax);
  }
  EXPECT_EQ(reopened.functions.Text(3, kFunMnemonic), "m");
  EXPECT_EQ(reopened.functions.Text(5, kFunFunction), "");
  // A new rule row starts ticked, so an unticked one proves that the state was written and read
  // back.
  EXPECT_FALSE(reopened.rules.At(1, kRuleEnable).checked);
  EXPECT_EQ(reopened.rules.Text(1, kRuleType), "Push Button");
  EXPECT_EQ(reopened.rules.Text(3, kRuleDevSen), "");
}

TEST_F(DaliAccessTest, DeviceNamesFollowTheLanguage) {
  ASSERT_TRUE(Open(tables_));
  tables_.devices.Set_Text(1, kDevEnable, "Y");
  // Text 610 names the first device row. Applying the names again must change that column alone
  // and keep the "Y" set above.
  strings_.Set(610, "Dispositivo DALI 0");
  Apply_Device_Names(tables_.devices, strings_);
  EXPECT_EQ(tables_.devices.Text(1, kDevName), "Dispositivo DALI 0");
  EXPECT_EQ(tables_.devices.Text(1, kDevEnable), "Y");
}

TEST_F(DaliAccessTest, SavingWithoutAProjectFolderFails) {
  // The folder "gone" is never created, so Open finds no file and takes the defaults, while Save
  // cannot write. The folder of dali2_file_ does exist, so that file stays absent only because the
  // device file is written first.
  device_file_ = workspace_.Root() / "gone" / "DALI_Access.xml";
  ASSERT_TRUE(Open(tables_));
  EXPECT_FALSE(Save());
  EXPECT_FALSE(std::filesystem::exists(dali2_file_));  // stops at the first failure
}

// ---- The cells as the check reads them, in place, against the window's tables ----

// The first cell in which the two differ, by text or check state; empty when none does.
std::string First_Difference(const TableCells& window, const TableCells& in_place, const char* table) {
  // Rows count from 1 and columns from 0, and the window's table sets the bounds of both loops.
  for (int row = 1; row <= window.Row_Count(); ++row) {
    for (int column = 0; column < window.Column_Count(); ++column) {
      if (window.Text(row, column) != in_place.Text(row, column) ||
          window.Checked(row, column) != in_place.Checked(row, column)) {
        // Both texts are printed; when they look the same, the difference is in the check state.
        return std::string(table) + " row " + std::to_string(row) + " column " + std::to_string(column) + ": \"" +
               std::string(window.Text(row, column)) + "\" / \"" + std::string(in_place.Text(row, column)) + "\"";
      }
    }
  }
  return {};
}

// Opens the files into `tables` as the window does (over whatever they held), reads
// them in place as the check does, and compares every cell, the rows read from the
// file and every problem.
void Expect_Same_Reading(DaliTables& tables, const std::filesystem::path& device_file,
                         const std::filesystem::path& dali2_file, const UiStrings& strings, const std::string& what) {
  const Status opened = Open_Dali_Tables(tables, device_file, dali2_file, strings);
  // ASSERT_TRUE leaves only this helper, not the calling test, so a caller that loops has to look
  // at HasFailure itself.
  ASSERT_TRUE(opened) << what << ": " << opened.message();
  const auto load = [](const std::filesystem::path& path) {
    // A file that is absent or cannot be loaded becomes an empty document, from which the reading
    // in place must arrive at the same defaults as the window.
    if (!std::filesystem::exists(path)) return xml::KeptDocument();
    Result<xml::KeptDocument> loaded = xml::Load_Kept_File(path);
    return loaded ? *loaded : xml::KeptDocument();
  };
  // Both documents stay in named locals up to the end of the function, so they outlive the
  // comparisons of the cells read from them.
  const xml::KeptDocument device_document = load(device_file);
  const xml::KeptDocument dali2_document = load(dali2_file);
  const DaliCells in_place = Read_Dali_Cells(device_document.get(), dali2_document.get(), strings);
  const DaliCells window(tables);
  EXPECT_EQ(First_Difference(window.devices, in_place.devices, "devices"), "") << what;
  EXPECT_EQ(First_Difference(window.rules, in_place.rules, "rules"), "") << what;
  EXPECT_EQ(First_Difference(window.functions, in_place.functions, "functions"), "") << what;
  const Dali2FileRows held = Dali2_File_Rows(dali2_document.get());
  const std::pair<const Table*, int> read[] = {{&tables.functions, held.functions}, {&tables.rules, held.rules}};
  for (const auto& [table, rows] : read) {
    for (int row = 1; row <= table->Row_Count(); ++row) {
      // A row read from the file carries its own number and the others carry 0. With 3 functions
      // held, rows 1 to 3 give 1, 2, 3 and row 4 gives 0.
      EXPECT_EQ(table->At(row, 1).file_row, row <= rows ? row : 0) << what << " row " << row;
    }
  }
  std::vector<std::string> window_problems;
  std::vector<std::string> in_place_problems;
  // Comparing the lists of messages also compares the number of problems and their order.
  for (const CheckFailure& problem : Check_Dali_Tables(tables, strings)) window_problems.push_back(problem.message);
  for (const CheckFailure& problem : Check_Dali_Tables(in_place, strings)) in_place_problems.push_back(problem.message);
  EXPECT_EQ(window_problems, in_place_problems) << what;
}

TEST_F(DaliAccessTest, CellsReadInPlaceAreTheWindowsForEveryFixture) {
  const std::filesystem::path kept = kData / "kept_project";
  const struct {
    std::filesystem::path device, dali2;
  } fixtures[] = {
      {kData / "DALI_Access_fallbacks.xml", kData / "DALI2_Access_fallbacks.xml"},
      {kData / "DALI_Access_written_by_window.xml", kData / "DALI2_Access_written_by_window.xml"},
      {kData / "DALI_Access_declaration_first.xml", kData / "DALI2_Access_control_characters.xml"},
      {kept / "DALI_Access.xml", kept / "DALI2_Access.xml"},
      {kData / "missing.xml", kData / "DALI2_Access_without_root.xml"},
      {kData / "missing.xml", kData / "DALI2_Access_without_rule_section.xml"},
      {kData / "missing.xml", kData / "missing.xml"},
  };
  // tables_ is carried from one pair to the next, so a cell that an opening failed to reset would
  // differ from the fresh reading in place.
  for (const auto& fixture : fixtures) {
    Expect_Same_Reading(tables_, fixture.device, fixture.dali2, strings_,
                        fixture.device.filename().string() + " + " + fixture.dali2.filename().string());
  }
}

// Hostile files made at random (fixed seeds): rows past the tables, attributes in any
// order, repeated, missing or unknown, other nodes between rows, device elements
// repeated, empty, split into several texts or holding elements.
class HostileDaliFiles {
 public:
  // A seed repeats its files on one standard library only: the output of mt19937 is fixed by the
  // standard, but the results of the distribution and of std::shuffle are not.
  explicit HostileDaliFiles(unsigned seed) : random_(seed) {}

  std::string Dali2_File() {
    std::string xml = "<DALI2_Access>";
    for (const char* section : {"DALI2_Functions_Rules", "DALI2_SetAccess_Rules"}) {
      xml += std::string("<") + section + ">";
      // About one section in four gets 240 to 269 rows, which can pass the 250 rows of the
      // function table; the others get 0 to 11.
      const int rows = Pick(4) == 0 ? 240 + Pick(30) : Pick(12);
      for (int row = 0; row < rows; ++row) {
        if (Pick(6) == 0) xml += Pick(2) ? "<!-- note -->" : " text ";
        const std::string tag = Pick(8) == 0 ? "rule" : "row";
        xml += "<" + tag;
        // Function and Mnemonic are in both lists, so that a row may hold a name twice.
        std::vector<std::string> names;
        for (std::string_view name : kFunctionAttributes) names.emplace_back(name);
        for (std::string_view name : kRuleAttributes) names.emplace_back(name);
        names.emplace_back("Unknown");
        std::shuffle(names.begin(), names.end(), random_);
        // Pick returns at most size - 1, so a row always lacks at least one of the shuffled names.
        // A row that repeats a name must still open, since Expect_Same_Reading asserts that
        // opening succeeds.
        const int count = Pick(static_cast<int>(names.size()));
        for (int k = 0; k < count; ++k) xml += " " + names[static_cast<size_t>(k)] + "=\"" + Value() + "\"";
        xml += Pick(5) == 0 ? "><x/></" + tag + ">" : "/>";
      }
      xml += std::string("</") + section + ">";
    }
    return xml + "</DALI2_Access>";
  }

  std::string Device_File() {
    std::string xml = "<DALI_Access>";
    // 70 device numbers with 4 suffixes give 280 possible names, so 300 elements are certain to
    // repeat some.
    for (int element = 0; element < 300; ++element) {
      const int device = Pick(70);
      const std::string name = "DALI_ID_DEVICE_" + std::to_string(device) + std::string(kDeviceElementSuffixes[static_cast<size_t>(Pick(4))]);
      switch (Pick(5)) {
        case 0: xml += "<" + name + "/>"; break;
        case 1: xml += "<" + name + "><v>1</v></" + name + ">"; break;
        // The value is split into plain text and CDATA around a comment. "&amp;" becomes "&" in
        // the first part but stays five characters in the CDATA part.
        case 2: xml += "<" + name + ">" + Value() + "<!--c--><![CDATA[" + Value() + "]]></" + name + ">"; break;
        default: xml += "<" + name + ">" + Value() + "</" + name + ">"; break;
      }
    }
    return xml + "</DALI_Access>";
  }

 private:
  // The distribution includes both ends, hence below - 1; below must be at least 1.
  int Pick(int below) { return std::uniform_int_distribution<int>(0, below - 1)(random_); }

  std::string Value() {
    // The values go into the XML as they are, so special characters must already be escaped here.
    // A bare "&", "<" or double quote would break the file and fail the opening.
    static const char* const values[] = {
        "", " ", "1", "0", " 1 ", "Y", "N", "n", " N", "Sensor", "Device", "Push Button", "Dimmer", "7", "300",
        "12 - Function rule", "Dim Up", "AND Logic with Value", "Still Occupied", "DALI Group 3", "DALI Channel 70",
        "Recall Min-Max Level for Switch", "recall old value level for switch", "Start Break", "2", "-4", "1e3",
        "Gr\xC3\xBC\xC3\x9F &amp; &lt;x&gt;", "a long mnemonic that is well beyond any small string buffer"};
    return values[static_cast<size_t>(Pick(static_cast<int>(std::size(values))))];
  }

  // Both generators draw from this one state, so calling them in another order gives other files
  // for the same seed.
  std::mt19937 random_;
};

TEST_F(DaliAccessTest, CellsReadInPlaceAreTheWindowsForHostileFiles) {
  for (unsigned seed = 1; seed <= 16; ++seed) {
    HostileDaliFiles files(seed);
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is read. Opening it also empties the file of the previous seed.
    std::ofstream(device_file_) << files.Device_File();
    std::ofstream(dali2_file_) << files.Dali2_File();
    Expect_Same_Reading(tables_, device_file_, dali2_file_, strings_, "seed " + std::to_string(seed));
    // Stops at the first failing seed, which the failure message names, so that later seeds do not
    // bury it.
    if (HasFailure()) break;
  }
}

}  // namespace
}  // namespace qm::dali
