#include "core/check/project_check.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

#include "core/base/number_text.h"
#include "core/check/silent_readings.h"
#include "core/comm/par_gen_check.h"
#include "core/dali/dali_access.h"
#include "core/dali/dali_checks.h"
#include "core/dali/dali_files.h"
#include "core/json/json_writer.h"
#include "core/platform/safe_file.h"
#include "core/platform/status.h"
#include "core/platform/xml_document.h"
#include "core/vocabulary/dali_schema.h"
#include "core/vocabulary/par_gen_schema.h"

namespace qm::check {
namespace {

constexpr int kNotWellFormed = 2862;
constexpr int kCannotRead = 2863;
constexpr int kRootNotFirst = 3900;
constexpr int kNoDali2Root = 3901;

// A file that is there must be one that can be opened; a missing file is no problem.
Status Readable(const std::filesystem::path& path) {
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(path, ec);
  if (status.type() == std::filesystem::file_type::not_found) return Status::Ok();
  if (ec) return Status::Failed(path.string() + ": " + ec.message());
  if (std::filesystem::is_directory(status)) return Status::Failed(path.string() + ": is a folder");
  if (const std::string refusal = Read_Refusal(path); !refusal.empty()) return Status::Failed(path.string() + ": " + refusal);
  return Status::Ok();
}

// The problems of the check as they are found, the DALI tables' ones placed in their files.
class Collector final : public dali::ProblemSink {
 public:
  Collector(const UiStrings& strings, ProjectCheck& check) : strings_(strings), check_(check) {}

  // A whole file in trouble (`file` is its schema name): one error, the reason after the text.
  void File_Problem(std::string_view file, int text_id, const std::string& reason) {
    check_.Add({file, "", 0, "", Severity::Error, text_id, {}}, strings_[text_id] + " " + reason);
  }
  void File_Problem(std::string_view file, int text_id) {
    check_.Add({file, "", 0, "", Severity::Error, text_id, {}}, strings_[text_id]);
  }

  // Whether the file can be read at all; when not, the check is incomplete. A file that
  // loaded was opened and read, so only a failed load is looked at again.
  bool Readable_Or_Reported(const image::LoadedFile& loaded, const std::filesystem::path& path,
                            std::string_view file) {
    if (loaded.status) return true;
    const Status readable = Readable(path);
    return readable || Unreadable(file, readable.message());
  }

  // A file that cannot be read: one error, and the check is incomplete. Always false.
  bool Unreadable(std::string_view file, const std::string& reason) {
    File_Problem(file, kCannotRead, reason);
    check_.unreadable = true;
    return false;
  }

  void Add(const ParGenProblem& problem) {
    check_.Add({kParGenFileName, kParGenRoot, 0, problem.element, problem.severity, problem.text_index, {}},
               strings_[problem.text_index]);
  }

  ProjectCheck& Check() { return check_; }
  const UiStrings& Strings() const { return strings_; }

  // A problem of the DALI tables, placed in its file, its message written where the check
  // keeps its texts.
  void Add(const UiStrings& strings, const dali::Finding& found) override {
    const bool rules = found.page == dali::DaliPage::Rules;
    const bool functions = found.page == dali::DaliPage::Functions;
    const char* file = rules || functions ? dali::kDali2FileName : dali::kDeviceFileName;
    const char* table = rules ? dali::kRuleSection : functions ? dali::kFunctionSection : dali::kDeviceRoot;
    const dali::ColumnDef* column = nullptr;
    if (rules) column = &dali::kRuleColumns[static_cast<size_t>(found.column)];
    if (functions) column = &dali::kFunctionColumns[static_cast<size_t>(found.column)];
    message_.clear();
    dali::Append_Message(message_, strings, found);
    check_.Add({file, table, found.row, column && column->attribute ? column->attribute : "", found.severity,
                found.text_index, {}},
               message_);
  }

 private:
  const UiStrings& strings_;
  ProjectCheck& check_;
  std::string message_;  // each message as it is written; its room serves the next one
};

// A file whose load failed is one problem: "cannot be read" before parsing, "not well-formed" after.
bool Loaded_Or_Reported(const image::LoadedFile& file, std::string_view name, Collector& collector) {
  if (file.status) return true;
  if (!file.readable) return collector.Unreadable(name, file.status.message());
  collector.File_Problem(name, kNotWellFormed, file.status.message());
  return false;
}

// ParGen.xml and the device file are read from their first node, whatever it is: with a
// declaration or a comment before the root element, every value takes its fallback and
// would reach the converter so. The DALI-2 file's root is found by name.
bool Root_First_Or_Reported(const image::LoadedFile& file, std::string_view name, Collector& collector) {
  if (!file.document || xml::First_Top_Level_Node(*file.document).type() == pugi::node_element) return true;
  collector.File_Problem(name, kRootNotFirst);
  return false;
}

void Check_Communication(const image::LoadedProject& project, Collector& collector) {
  if (!collector.Readable_Or_Reported(project.par_gen, project.files.ParGenFile, kParGenFileName)) return;
  if (!Loaded_Or_Reported(project.par_gen, kParGenFileName, collector)) return;
  if (!Root_First_Or_Reported(project.par_gen, kParGenFileName, collector)) return;
  const ParGenValues values = project.par_gen.document ? ParGen_Values_For_Window(*project.par_gen.document)
                                                       : ParGenValues();
  const std::vector<ParGenProblem> window_problems = Check_ParGen_Values(values);
  for (const ParGenProblem& problem : window_problems) collector.Add(problem);
  Add_Par_Gen_Readings(project.par_gen.document.get(), values, window_problems, collector.Strings(),
                       collector.Check());
}

void Check_Dali(const image::LoadedProject& project, const UiStrings& strings, Collector& collector) {
  const bool readable =
      collector.Readable_Or_Reported(project.dali_access, project.files.DaliAccessFile, dali::kDeviceFileName);
  if (!collector.Readable_Or_Reported(project.dali2_access, project.files.Dali2AccessFile, dali::kDali2FileName) ||
      !readable) {
    return;
  }
  const bool device_file = Loaded_Or_Reported(project.dali_access, dali::kDeviceFileName, collector);
  // The window refuses to open on either file, so its checks never see such tables.
  if (!Loaded_Or_Reported(project.dali2_access, dali::kDali2FileName, collector) || !device_file) return;
  Root_First_Or_Reported(project.dali_access, dali::kDeviceFileName, collector);
  if (project.dali2_access.document && !xml::Top_Level_Element(*project.dali2_access.document, dali::kDali2Root)) {
    collector.File_Problem(dali::kDali2FileName, kNoDali2Root);
  }
  // The cells are read where they lie, in the loaded documents.
  const dali::DaliCells cells =
      dali::Read_Dali_Cells(project.dali_access.document.get(), project.dali2_access.document.get(), strings);
  const std::vector<dali::TickedRule> ticked = dali::Read_Ticked_Rules(cells.rules);
  dali::Check_Dali_Tables(cells, ticked, strings, collector);
  Add_Dali_Readings(cells, ticked, strings, collector.Check());
}

bool Any_Of(const ProjectCheck& check, Severity severity) {
  for (const Problem& problem : check.problems) {
    if (problem.severity == severity) return true;
  }
  return false;
}

const char* Severity_Name(Severity severity) {
  switch (severity) {
    case Severity::Error: return "error";
    case Severity::Warning: return "warning";
    case Severity::Info: break;
  }
  return "info";
}

}  // namespace

TextStore::TextStore(TextStore&& other) noexcept
    : blocks_(std::move(other.blocks_)),
      free_(std::exchange(other.free_, nullptr)),
      room_(std::exchange(other.room_, 0)) {}

TextStore& TextStore::operator=(TextStore&& other) noexcept {
  blocks_ = std::move(other.blocks_);
  free_ = std::exchange(other.free_, nullptr);
  room_ = std::exchange(other.room_, 0);
  return *this;
}

std::string_view TextStore::Keep(std::string_view text) {
  // Blocks of a page, a few dozen messages each; a longer text has a block of its own. Larger
  // blocks, freed together at the top of the heap, have the allocator hand the room back to
  // the system after every check, and the next work takes page faults to get it again.
  constexpr std::size_t kBlockSize = 4 * 1024;
  if (text.size() > room_) {
    const std::size_t size = std::max(kBlockSize, text.size());
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
    free_ = blocks_.back().get();
    room_ = size;
  }
  char* kept = free_;
  std::copy(text.begin(), text.end(), kept);
  free_ += text.size();
  room_ -= text.size();
  return {kept, text.size()};
}

ProjectCheck::ProjectCheck(const ProjectCheck& other) : unreadable(other.unreadable) {
  problems.reserve(other.problems.size());
  for (const Problem& problem : other.problems) Add(problem, problem.text);
}

ProjectCheck& ProjectCheck::operator=(const ProjectCheck& other) {
  if (this != &other) *this = ProjectCheck(other);
  return *this;
}

void ProjectCheck::Add(const Problem& place, std::string_view text) {
  // Member by member into its room: a copy of the whole would load back in wide pieces what
  // was just stored in narrow ones, and wait for the stores.
  problems.emplace_back(place.file, place.table, place.row, place.column, place.severity, place.text_id,
                        texts_.Keep(text));
}

bool ProjectCheck::Has_Errors() const { return Any_Of(*this, Severity::Error); }
bool ProjectCheck::Has_Warnings() const { return Any_Of(*this, Severity::Warning); }

ProjectCheck Check_Project(const image::ProjectFiles& files, const UiStrings& strings) {
  return Check_Loaded_Project(image::Load_Project(files), strings);
}

ProjectCheck Check_Loaded_Project(const image::LoadedProject& project, const UiStrings& strings) {
  ProjectCheck check;
  Collector collector(strings, check);
  Check_Communication(project, collector);
  Check_Dali(project, strings, collector);
  return check;
}

int Severity_Text(Severity severity) {
  switch (severity) {
    case Severity::Error: return 2870;
    case Severity::Warning: return 2871;
    case Severity::Info: break;
  }
  return 3363;
}

void Append_Problem_Line(std::string& line, const Problem& problem) {
  line.append(problem.file).append(":").append(problem.table).append(":").append(text::Whole_Text(problem.row)).append(":");
  line.append(problem.column).append(": ").append(Severity_Name(problem.severity)).append(": ").append(problem.text);
}

std::string Problem_Line(const Problem& problem) {
  std::string line;
  Append_Problem_Line(line, problem);
  return line;
}

void Write_Problems(json::Writer& out, const ProjectCheck& check) {
  out.Key("problems").Begin_Array();
  int errors = 0;
  int warnings = 0;
  for (const Problem& problem : check.problems) {
    errors += problem.severity == Severity::Error ? 1 : 0;
    warnings += problem.severity == Severity::Warning ? 1 : 0;
    out.Begin_Object()
        .Member("file", problem.file)
        .Member("table", problem.table)
        .Member("row", problem.row)
        .Member("column", problem.column)
        .Member("severity", Severity_Name(problem.severity))
        .Member("text_id", problem.text_id)
        .Member("text", problem.text)
        .End_Object();
  }
  out.End_Array();
  out.Member("errors", errors).Member("warnings", warnings);
  out.Member("information", static_cast<int>(check.problems.size()) - errors - warnings);
  out.Member("unreadable", check.unreadable);
}

std::string Problems_Json(const ProjectCheck& check) {
  json::Writer out;
  out.Begin_Object();
  Write_Problems(out, check);
  return out.End_Object().Finish();
}

}  // namespace qm::check
