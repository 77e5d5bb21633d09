/*
 * Keeps a project's update history as a text file with one JSON object per line. On the way in,
 * Record_Update_If_Successful summarises the project's bank files, builds a record, and has it
 * turned into a tree, then a line, then appended. On the way out, Read_Update_History cuts the
 * file into lines and parses each back into a record, turning a line it cannot accept into a
 * warning. Writer and reader share only the key names and value ranges, so a change to Record_Tree
 * or File_Node needs its match in Record_From_Line or File_From_Node. The time helpers convert
 * between the stored UTC text and the texts shown to users.
 */
#include "core/update/update_history.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <algorithm>
#include <string_view>

#include "core/base/number_text.h"
#include "core/image/compile.h"
#include "core/json/dump_tree.h"
#include "core/platform/atomic_file.h"
#include "core/platform/calendar.h"
#include "core/platform/safe_file.h"
#include "core/json/json_reader.h"
#include "core/update/device_address.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using json::DumpNode;

constexpr int kLastUpdateText = 3151;
constexpr int kNoUpdateRecordedText = 3152;

// The order here is the order of the files in every record; Summarise_Sent_Files indexes this list
// up to 3.
constexpr const char* kBankFileNames[] = {image::kBankFileName, image::kEsp32_1FileName, image::kEsp32_2FileName};

DumpNode File_Node(const image::BankFileSummary& file) {
  DumpNode node = DumpNode::Object();
  node.Add("name", DumpNode::Text(file.name))
      .Add("size", DumpNode::Number(std::uint64_t{file.size}))
      .Add("crc32", DumpNode::Text(file.crc32));
  // Without a checksum the key is left out rather than written as null; File_From_Node reads an
  // absent key as no checksum and refuses one that is not a number.
  if (file.block_checksum) node.Add("block_checksum", DumpNode::Number(std::uint64_t{*file.block_checksum}));
  return node;
}

// Takes plain digits only, so "-1", "1.5" and "1e3" give nothing. The limit of 19 digits keeps
// std::stoull from throwing: 9999999999999999999 still fits 64 bits, while some numbers of 20
// digits do not.
std::optional<std::uint64_t> Whole(const DumpNode* node) {
  if (node == nullptr || node->kind() != DumpNode::Kind::Number) return std::nullopt;
  const std::string& text = node->scalar();
  if (text.empty() || text.size() > 19 || text.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  return std::stoull(text);
}

// The pointer leads into the node, so it is valid only while the parsed tree lives.
const std::string* Text(const DumpNode* node) {
  return node != nullptr && node->kind() == DumpNode::Kind::Text ? &node->scalar() : nullptr;
}

std::optional<image::BankFileSummary> File_From_Node(const DumpNode& node) {
  const std::string* name = Text(node.Find("name"));
  const std::string* crc32 = Text(node.Find("crc32"));
  const std::optional<std::uint64_t> size = Whole(node.Find("size"));
  if (name == nullptr || crc32 == nullptr || !size) return std::nullopt;
  image::BankFileSummary file{*name, *size, *crc32, std::nullopt};
  if (const DumpNode* block = node.Find("block_checksum")) {
    const std::optional<std::uint64_t> checksum = Whole(block);
    // Checked before the cast, which would otherwise silently drop the upper bits.
    if (!checksum || *checksum > 0xFFFFFFFFu) return std::nullopt;
    file.block_checksum = static_cast<std::uint32_t>(*checksum);
  }
  return file;
}

Result<std::array<image::BankFileSummary, 3>> Summarise_Sent_Files(const fs::path& bin_dir) {
  std::array<image::BankFileSummary, 3> files;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const fs::path path = bin_dir / kBankFileNames[i];
    const Result<std::string> bytes = Read_Regular_File(path, image::kBankSize);
    if (!bytes) return bytes.status();
    files[i] = image::Summarise_Bank_File(
        kBankFileNames[i], std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()));
  }
  return files;
}

// "2026-12-21 08:15 UTC" of "2026-12-21T08:15:00Z"; any other text as it is.
std::string Readable_Time(const std::string& iso) {
  // The length comes first so that the indexing stays inside the text. The digits themselves are
  // not checked.
  if (iso.size() != 20 || iso[10] != 'T' || iso[19] != 'Z') return iso;
  return iso.substr(0, 10) + " " + iso.substr(11, 5) + " UTC";
}

}  // namespace

// Gives 20 characters for a year of four digits, the length that Readable_Time and
// Local_Time_Of_Utc_Text test for.
std::string Utc_Time_Text(std::chrono::system_clock::time_point time) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
  const std::tm utc = Utc_Calendar(seconds);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

std::string Local_Time_Text(std::chrono::system_clock::time_point time) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
  long offset_seconds = 0;
  const std::tm local = Local_Calendar(seconds, offset_seconds);
  char text[64];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S %Z", &local);
  // The sign is taken from the whole offset and the digits from its absolute value, so the sign
  // survives when the hours are 0. An offset of -12600 s is -210 minutes, giving 3 and 30, shown
  // as "UTC-03:30"; -1800 s gives "UTC-00:30".
  const long offset_minutes = offset_seconds / 60;
  const long hours = std::labs(offset_minutes) / 60;
  const long minutes = std::labs(offset_minutes) % 60;
  const auto two_digits = [](long value) { return (value < 10 ? "0" : "") + text::Whole_Text(value); };
  return std::string(text) + " (UTC" + (offset_minutes < 0 ? "-" : "+") + two_digits(hours) + ":" + two_digits(minutes) + ")";
}

// Text that is not in the stored form comes back unchanged. All seven fields must be read, and the
// length test refuses anything after the "Z".
std::string Local_Time_Of_Utc_Text(std::string_view utc_text) {
  std::tm utc{};
  char zone = 0;
  const std::string text(utc_text);
  if (text.size() != 20 || std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &utc.tm_year, &utc.tm_mon, &utc.tm_mday,
                                       &utc.tm_hour, &utc.tm_min, &utc.tm_sec, &zone) != 7 || zone != 'Z') {
    return text;
  }
  // std::tm counts years from 1900 and months from 0, so 2026 and 12 become 126 and 11.
  utc.tm_year -= 1900;
  utc.tm_mon -= 1;
  return Local_Time_Text(std::chrono::system_clock::from_time_t(Utc_Seconds(utc)));
}

std::string Local_Date_Text(std::chrono::system_clock::time_point time) { return Local_Time_Text(time).substr(0, 10); }

// The option and exit code must not be negative: the cast would turn -1 into a number of 20
// digits, which Whole refuses on reading.
json::DumpNode Record_Tree(const UpdateRecord& record) {
  DumpNode files = DumpNode::Array();
  for (const image::BankFileSummary& file : record.files) files.Push(File_Node(file));
  DumpNode line = DumpNode::Object();
  line.Add("time", DumpNode::Text(record.time))
      .Add("address", DumpNode::Text(record.address))
      .Add("option", DumpNode::Number(std::uint64_t(record.option)))
      .Add("read_back", DumpNode::Bool(record.read_back))
      .Add("exit_code", DumpNode::Number(std::uint64_t(record.exit_code)))
      .Add("files", std::move(files));
  return line;
}

std::string History_Line(const UpdateRecord& record) { return json::Render_Json_Line(Record_Tree(record)); }

// Accepts a line whole or not at all: one missing key, wrong type or value out of range gives
// nothing. Keys it does not look up are ignored.
std::optional<UpdateRecord> Record_From_Line(std::string_view line) {
  const std::optional<DumpNode> root = json::Parse_Json(line);
  if (!root || root->kind() != DumpNode::Kind::Object) return std::nullopt;
  const std::string* time = Text(root->Find("time"));
  const std::string* address = Text(root->Find("address"));
  const std::optional<std::uint64_t> option = Whole(root->Find("option"));
  const std::optional<std::uint64_t> exit_code = Whole(root->Find("exit_code"));
  const DumpNode* read_back = root->Find("read_back");
  const DumpNode* files = root->Find("files");
  // The bound of 2 is the last UpdateOption; a new option needs it raised, or its records would be
  // skipped on reading.
  if (time == nullptr || address == nullptr || !option || *option > 2 || !exit_code || *exit_code > 255 ||
      read_back == nullptr || read_back->kind() != DumpNode::Kind::Bool || files == nullptr ||
      files->kind() != DumpNode::Kind::Array || files->items().size() != 3) {
    return std::nullopt;
  }
  UpdateRecord record;
  record.time = *time;
  record.address = *address;
  record.option = static_cast<int>(*option);
  record.read_back = read_back->scalar() == "true";
  record.exit_code = static_cast<int>(*exit_code);
  for (std::size_t i = 0; i < 3; ++i) {
    std::optional<image::BankFileSummary> file = File_From_Node(files->items()[i]);
    if (!file) return std::nullopt;
    record.files[i] = std::move(*file);
  }
  return record;
}

Status Append_Update_Record(const fs::path& project_dir, const UpdateRecord& record) {
  // The line end is part of the appended text, because Read_Update_History separates records by
  // it.
  return Append_Line_Durably(project_dir / kHistoryFileName, History_Line(record) + "\n");
}

Result<UpdateHistory> Read_Update_History(const fs::path& project_dir) {
  const fs::path path = project_dir / kHistoryFileName;
  // A link that leads out of the project is not followed (appending never follows one).
  if (Status inside = Check_Stays_Inside(path, project_dir); !inside) return inside;
  const Result<bool> present = Probe_Regular_File(path);
  if (!present) return present.status();
  UpdateHistory history;
  // A project without a history file is no error: it has an empty history.
  if (!*present) return history;
  const Result<std::string> text = Read_Regular_File(path, kMaxProjectFileSize);
  if (!text) return text.status();
  std::string_view rest = *text;
  for (int number = 1; !rest.empty(); ++number) {
    const std::size_t end = std::min(rest.find('\n'), rest.size());
    const std::string_view line = rest.substr(0, end);
    // The last line may lack its line end; then `end` is the size of the rest, and the bound keeps
    // the removal from passing the end of the view.
    rest.remove_prefix(std::min(end + 1, rest.size()));
    // Empty lines give no warning but still count, so the number in a warning matches the line in
    // the file.
    if (line.empty()) continue;
    if (std::optional<UpdateRecord> record = Record_From_Line(line)) {
      history.records.push_back(std::move(*record));
    } else {
      history.warnings.push_back(path.string() + " line " + text::Whole_Text(number) + ": not an update record, skipped");
    }
  }
  return history;
}

// Searches from the end of the file, so the latest appended record wins whatever its time says.
// The pointer leads into `history` and is valid only while its records stay unchanged; it is null
// when no record wrote a configuration.
const UpdateRecord* Last_Configuration_Update(const UpdateHistory& history) {
  for (auto record = history.records.rbegin(); record != history.records.rend(); ++record) {
    if (record->option != static_cast<int>(UpdateOption::Firmware)) return &*record;
  }
  return nullptr;
}

// False means there was nothing to record; an error means the update succeeded but its line could
// not be made or appended.
Result<bool> Record_Update_If_Successful(const UpdateRequest& request, std::optional<int> exit_code,
                                         std::chrono::system_clock::time_point time) {
  // An empty exit code also differs from 0 and returns here, so the dereference below always has a
  // value.
  if (exit_code != 0) return false;
  UpdateRecord record;
  record.time = Utc_Time_Text(time);
  record.address = Join_Address(request.address);
  record.option = static_cast<int>(request.option);
  record.read_back = request.read_back;
  record.exit_code = *exit_code;
  // Read whatever the option, since a record is accepted back only with three files. This comes
  // before the append, so a file that cannot be read leaves the history untouched.
  Result<std::array<image::BankFileSummary, 3>> files = Summarise_Sent_Files(request.active_project_dir / "bin");
  if (!files) return files.status();
  record.files = std::move(*files);
  if (Status appended = Append_Update_Record(request.active_project_dir, record); !appended) return appended;
  return true;
}

std::string Last_Update_Line(const fs::path& project_dir, const UiStrings& strings) {
  const Result<UpdateHistory> history = Read_Update_History(project_dir);
  // A history that cannot be read shows the same text as an empty one; its error and warnings are
  // not reported here.
  if (!history || history->records.empty()) return strings[kNoUpdateRecordedText];
  const UpdateRecord& last = history->records.back();
  return strings[kLastUpdateText] + " " + last.address + ", " + Readable_Time(last.time);
}

}  // namespace qm
