/*
 * Checks the history of updates kept in a project folder: one record per line, appended after a
 * successful run and read back later. The first tests work on hand-made records and cover the time
 * text, the line format and the recovery from damaged lines. The RecordAfterRun tests go through
 * Record_Update_If_Successful with a compiled project, where the updater's exit code and the bank
 * files on disk decide whether a record is written.
 */
#include "core/update/update_history.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/image/compile.h"
#include "support/project_copies.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

// Only time and option vary, as the tests tell records apart by these. The last file has no value
// in its final field, so the round trip also covers an absent optional.
UpdateRecord Sample_Record(const std::string& time, int option = 0) {
  UpdateRecord record;
  record.time = time;
  record.address = "127.0.0.1";
  record.option = option;
  record.read_back = false;
  record.files = {image::BankFileSummary{"bank.bin", 10496, "0123ABCD", 3951}, image::BankFileSummary{"bank_ESP32_1.bin", 2048, "FFFFFFFF", 0},
                  image::BankFileSummary{"bank_ESP32_2.bin", 8448, "00000000", std::nullopt}};
  return record;
}

// Appends the bytes exactly as given and adds no line end, which lets a test leave a line
// unfinished.
void Append_Text(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::app) << text;
}

TEST(UpdateHistory, TimeIsUtcIso8601) {
  // 1798445700 s is 1798416000 s, the start of 2026-12-28 in UTC, plus 29700 s, which is 8 h 15
  // min.
  EXPECT_EQ(Utc_Time_Text(std::chrono::system_clock::time_point(std::chrono::seconds(1798445700))),
            "2026-12-28T08:15:00Z");
}

TEST(UpdateHistory, LineReadsBackAsTheSameRecord) {
  const UpdateRecord record = Sample_Record("2026-12-21T08:15:00Z");
  const std::string line = History_Line(record);
  // A line break inside the text would split one record into two lines for the reader.
  EXPECT_EQ(line.find('\n'), std::string::npos);
  EXPECT_EQ(Record_From_Line(line), record);
  for (const char* damaged : {"", "{}", "not json", R"({"time":"x"})"}) EXPECT_FALSE(Record_From_Line(damaged)) << damaged;
  std::string wrong_option = line;
  // The replaced text is 10 characters long and must appear exactly so, with no blank after the
  // colon; otherwise find gives npos and replace throws. The line stays valid JSON, so it is the
  // option 7 itself that gets it refused.
  wrong_option.replace(wrong_option.find("\"option\":0"), 10, "\"option\":7");
  EXPECT_FALSE(Record_From_Line(wrong_option));
}

TEST(UpdateHistory, DamagedLinesAreSkippedWithAWarningAndAppendingGoesOn) {
  test::TempWorkspace ws;
  const Result<UpdateHistory> none = Read_Update_History(ws.Root());
  ASSERT_TRUE(none.ok()) << none.message();  // no file yet: an empty history
  EXPECT_TRUE(none->records.empty());

  ASSERT_TRUE(Append_Update_Record(ws.Root(), Sample_Record("2026-12-21T08:00:00Z")));
  Append_Text(ws.Root() / kHistoryFileName, "{\"time\": garbage\n");
  ASSERT_TRUE(Append_Update_Record(ws.Root(), Sample_Record("2026-12-21T09:00:00Z", 1)));
  Append_Text(ws.Root() / kHistoryFileName, "{\"time\":\"2026-12-21T10:0");  // cut off by a crash
  ASSERT_TRUE(Append_Update_Record(ws.Root(), Sample_Record("2026-12-21T11:00:00Z", 2)));

  Result<UpdateHistory> read = Read_Update_History(ws.Root());
  ASSERT_TRUE(read.ok()) << read.message();
  UpdateHistory& history = *read;
  ASSERT_EQ(history.records.size(), 3U);
  EXPECT_EQ(history.records[0].time, "2026-12-21T08:00:00Z");
  EXPECT_EQ(history.records[2].time, "2026-12-21T11:00:00Z");
  ASSERT_EQ(history.warnings.size(), 2U);
  EXPECT_NE(history.warnings[0].find("line 2"), std::string::npos) << history.warnings[0];
  EXPECT_NE(history.warnings[1].find("line 4"), std::string::npos) << history.warnings[1];
  // The result points into history.records, so it must not be kept across a change to that vector.
  // Here the last record has option 2; once it is removed, option 1 is passed over and option 0 is
  // found.
  EXPECT_EQ(Last_Configuration_Update(history), &history.records[2]);
  history.records.pop_back();
  EXPECT_EQ(Last_Configuration_Update(history), &history.records[0]);  // firmware-only updates do not count
}

// Prepares a project whose bank files are really on disk, with a request that matches it. A failed
// ASSERT in SetUp keeps the test body from running on a half-prepared project.
class RecordAfterRun : public ::testing::Test {
 protected:
  void SetUp() override {
    project_ = copies_.Copy("hall");
    const Result<image::BankImages> compiled = image::Compile_Configuration(image::Project_Files_In(project_));
    ASSERT_TRUE(compiled.ok()) << compiled.message();
    const image::BankImages& images = *compiled;
    ASSERT_TRUE(image::Write_Bank_Files(project_, images));
    // Summarised from the images in memory, so comparing it with the record shows that the files
    // on disk gave the same sizes and checksums.
    expected_ = image::Summarise_Banks(images);
    request_.address = {"127", "0", "0", "1"};
    request_.option = UpdateOption::Configuration;
    request_.read_back = true;
    request_.active_project_dir = project_;
  }

  test::ProjectCopies copies_;
  fs::path project_;
  UpdateRequest request_;
  std::array<image::BankFileSummary, 3> expected_;
  const std::chrono::system_clock::time_point time_{std::chrono::seconds(1798445700)};
};

TEST_F(RecordAfterRun, OnlyAnUpdaterExitCodeOfZeroIsRecorded) {
  // No exit code and a code other than zero are not errors: the Result is ok and holds false. That
  // is why recorded and *recorded are checked separately.
  for (const std::optional<int> exit_code : {std::optional<int>(), std::optional<int>(4), std::optional<int>(1)}) {
    const Result<bool> recorded = Record_Update_If_Successful(request_, exit_code, time_);
    ASSERT_TRUE(recorded);
    EXPECT_FALSE(*recorded);
  }
  EXPECT_FALSE(fs::exists(project_ / kHistoryFileName));

  const Result<bool> recorded = Record_Update_If_Successful(request_, 0, time_);
  ASSERT_TRUE(recorded) << recorded.message();
  EXPECT_TRUE(*recorded);
  const Result<UpdateHistory> read = Read_Update_History(project_);
  ASSERT_TRUE(read.ok()) << read.message();
  const UpdateHistory& history = *read;
  ASSERT_EQ(history.records.size(), 1U);
  const UpdateRecord& record = history.records[0];
  EXPECT_EQ(record.time, "2026-12-28T08:15:00Z");
  EXPECT_EQ(record.address, "127.0.0.1");
  // The option is stored as its list index, and Update_Option_From_Index maps 2 to Configuration.
  EXPECT_EQ(record.option, 2);
  EXPECT_TRUE(record.read_back);
  EXPECT_EQ(record.exit_code, 0);
  EXPECT_EQ(record.files, expected_);
}

TEST_F(RecordAfterRun, MissingBankFilesFailWithoutARecord) {
  // One absent file out of three is enough to fail, and the failure must come before the history
  // file is created.
  fs::remove(project_ / "bin" / "bank_ESP32_2.bin");
  const Result<bool> recorded = Record_Update_If_Successful(request_, 0, time_);
  EXPECT_FALSE(recorded);
  EXPECT_NE(recorded.message().find("bank_ESP32_2.bin"), std::string::npos) << recorded.message();
  EXPECT_FALSE(fs::exists(project_ / kHistoryFileName));
}

}  // namespace
}  // namespace qm
