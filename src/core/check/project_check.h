#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/severity.h"
#include "core/i18n/ui_strings.h"
#include "core/image/compile.h"
#include "core/json/json_writer.h"

namespace qm::check {

// One problem of a project, placed as the files hold it. The names are those of the
// files' schemas, which outlive every check.
struct Problem {
  std::string_view file;    // the file's name in the project folder: "ParGen.xml", "DALI2_Access.xml", ...
  std::string_view table;   // root or section element ("Par_Gen", "DALI2_SetAccess_Rules", ...); empty for the whole file
  int row = 0;              // row of the table from 1; 0 where the file has no rows, or for the whole file
  std::string_view column;  // element or attribute name; empty for the whole file
  Severity severity = Severity::Error;
  int text_id = 0;        // the UI text
  std::string_view text;  // that text in the current language, filled; kept by the ProjectCheck (Add)
};

// Texts kept together where views of them can point: a kept text stays where it was put
// while the store lives, moved or not, so that hundreds of texts need no room of their own.
class TextStore {
 public:
  TextStore() = default;
  TextStore(const TextStore&) = delete;
  TextStore& operator=(const TextStore&) = delete;
  TextStore(TextStore&& other) noexcept;
  TextStore& operator=(TextStore&& other) noexcept;
  ~TextStore() = default;

  std::string_view Keep(std::string_view text);

 private:
  std::vector<std::unique_ptr<char[]>> blocks_;
  char* free_ = nullptr;  // where the last block's free room begins
  std::size_t room_ = 0;  // its size
};

struct ProjectCheck {
  std::vector<Problem> problems;
  bool unreadable = false;  // a file exists but cannot be read: its checks are missing

  ProjectCheck() = default;
  // A copy keeps its own copies of the texts.
  ProjectCheck(const ProjectCheck& other);
  ProjectCheck& operator=(const ProjectCheck& other);
  ProjectCheck(ProjectCheck&&) = default;
  ProjectCheck& operator=(ProjectCheck&&) = default;
  ~ProjectCheck() = default;

  // A problem placed as `place` with a copy of `text` as its text, kept here.
  void Add(const Problem& place, std::string_view text);

  bool Has_Errors() const;
  bool Has_Warnings() const;

 private:
  TextStore texts_;
};

// Every check of the Set Communication window over ParGen.xml, then every check of
// the DALI Access window (the function table's, the rule table's, the consistency of
// the two) over DALI_Access.xml and DALI2_Access.xml, the files read as those windows
// read them. Nothing stops at the first failure. A missing file is checked as the
// window's fallbacks; then the silent readings (Add_Par_Gen_Readings,
// Add_Dali_Readings); a file that is not well-formed XML is one error and its tables
// are not checked; a file that exists but cannot be read is one error and sets
// `unreadable`.
ProjectCheck Check_Project(const image::ProjectFiles& files, const UiStrings& strings);

// The same over files loaded once (image::Load_Project), which the compile then builds from.
// A file that is no regular file or a link out of the project cannot be read, as for the compile.
ProjectCheck Check_Loaded_Project(const image::LoadedProject& project, const UiStrings& strings);

// The UI text that names a severity: 2870 "Error", 2871 "Warning", 3363 "Information".
int Severity_Text(Severity severity);

// "file:table:row:column: error|warning|info: text"
std::string Problem_Line(const Problem& problem);
// The same line added to the end of `line`.
void Append_Problem_Line(std::string& line, const Problem& problem);

// The members "problems": [{"file", "table", "row", "column", "severity", "text_id",
// "text"}, ...], "errors": n, "warnings": n, "information": n,
// "unreadable": bool, into the object that
// `out` holds open.
void Write_Problems(json::Writer& out, const ProjectCheck& check);

// Those members as one JSON document of their own.
std::string Problems_Json(const ProjectCheck& check);

}  // namespace qm::check
