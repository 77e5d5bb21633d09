#pragma once

#include <array>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/i18n/ui_strings.h"
#include "core/json/dump_tree.h"
#include "core/platform/result.h"
#include "core/platform/status.h"
#include "core/image/bank_summary.h"
#include "core/update/update_description.h"

namespace qm {

inline constexpr const char* kHistoryFileName = "history.jsonl";

// One update that the updater reported successful, as one line of history.jsonl.
struct UpdateRecord {
  std::string time;     // UTC, ISO 8601 to the second: "2026-12-21T08:15:00Z"
  std::string address;  // the converter's dotted address
  int option = 0;       // index of the update options list
  bool read_back = true;
  int exit_code = 0;    // the updater's
  std::array<image::BankFileSummary, 3> files;  // bank.bin, bank_ESP32_1.bin, bank_ESP32_2.bin as sent

  bool operator==(const UpdateRecord&) const = default;
};

// "YYYY-MM-DDTHH:MM:SSZ".
std::string Utc_Time_Text(std::chrono::system_clock::time_point time);

// A time as the report gives it, in the machine's local time with its zone:
// "2026-12-21 09:15:00 CET (UTC+01:00)". The UTC text form of Utc_Time_Text is read
// back; any other text is returned as it stands.
std::string Local_Time_Text(std::chrono::system_clock::time_point time);
std::string Local_Time_Of_Utc_Text(std::string_view utc_text);

// The local day: "YYYY-MM-DD".
std::string Local_Date_Text(std::chrono::system_clock::time_point time);

// The record as a JSON object: time, address, option, read_back, exit_code, files.
json::DumpNode Record_Tree(const UpdateRecord& record);

// The record as one line of JSON, without the line end.
std::string History_Line(const UpdateRecord& record);

// The record of one line; nothing for a line that is not one.
std::optional<UpdateRecord> Record_From_Line(std::string_view line);

// Appends the record's line to project_dir/history.jsonl in one write and flushes it
// to disk; the file is created when missing. Lines already there are never rewritten.
Status Append_Update_Record(const std::filesystem::path& project_dir, const UpdateRecord& record);

struct UpdateHistory {
  std::vector<UpdateRecord> records;  // oldest first
  std::vector<std::string> warnings;  // one per line that was skipped
};

// Reads project_dir/history.jsonl; a missing file is an empty history. A damaged line
// (not a record, or cut off) is skipped with a warning naming its number; only a file
// that cannot be read fails.
Result<UpdateHistory> Read_Update_History(const std::filesystem::path& project_dir);

// The last update that wrote the configuration (options 0 and 2), whose bank files
// tell whether the project changed since.
const UpdateRecord* Last_Configuration_Update(const UpdateHistory& history);

// The step after the updater's run, the same for the window and the command line: only
// an updater that ended by itself with exit code 0 (`exit_code`; nothing when it did not
// end by itself) is recorded, with the bank files of the project's bin folder as they were
// sent. True when a record was written; a record that cannot be written fails with the reason.
Result<bool> Record_Update_If_Successful(const UpdateRequest& request, std::optional<int> exit_code,
                                         std::chrono::system_clock::time_point time);

// The update dialog's line about the project in `project_dir`: the address and time of its
// last recorded update, or that none is recorded. Damaged lines are passed over.
std::string Last_Update_Line(const std::filesystem::path& project_dir, const UiStrings& strings);

// The UI text put before the reason when a successful update's record cannot be written.
inline constexpr int kHistoryNotWrittenText = 3150;

}  // namespace qm
