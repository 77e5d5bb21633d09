#include "core/i18n/language_file.h"

#include <algorithm>
#include <optional>
#include <system_error>
#include <vector>

#include "core/base/number_text.h"
#include "core/base/text.h"
#include "core/i18n/builtin_texts.h"
#include "core/i18n/text_encoding.h"
#include "core/platform/safe_file.h"

namespace qm {
namespace {

constexpr std::string_view kLanguageExtension = ".lng";

}  // namespace
namespace {

constexpr std::string_view kPilcrow = "\xC2\xB6";  // U+00B6 in UTF-8
constexpr std::string_view kCommentMark = "/#/";
constexpr std::string_view kEntryStart = "STR";
constexpr int kFirstDeviceRowText = 610;
constexpr int kDeviceCount = 64;

UiStrings Build_Builtin_Strings() {
  UiStrings strings;
  for (const BuiltinText& entry : Listed_Builtin_Texts()) strings.Set(entry.index, entry.text);
  for (const BuiltinText& entry : Added_Builtin_Texts()) strings.Set(entry.index, entry.text);
  for (int device = 0; device < kDeviceCount; ++device) {
    strings.Set(kFirstDeviceRowText + device, "DALI ID Device " + text::Whole_Text(device));
  }
  return strings;
}

// Removes from both ends every character whose code is 32 or less. In UTF-8 no byte
// of a multi-byte character is that low, so working on bytes is exact.
std::string_view Trim_Controls(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32) text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32) text.remove_suffix(1);
  return text;
}

// The index of an entry line, read from between "STR" and the one character just
// before the first "=" (that character is the separator, whatever it is).
std::optional<int> Entry_Index(std::string_view line, size_t equals_at) {
  if (equals_at < kEntryStart.size() + 1) return std::nullopt;
  const std::string_view index_text = line.substr(kEntryStart.size(), equals_at - 1 - kEntryStart.size());
  const std::optional<std::int64_t> index = text::Whole_Number(Trim_Controls(index_text));
  if (!index || *index < 0 || *index >= UiStrings::Table_Size) return std::nullopt;
  return static_cast<int>(*index);
}

// The text of an entry: trimmed, cut at a "/#/" comment and trimmed again; none when
// nothing is left. Then the pilcrow rules: one leading pilcrow is dropped and the text
// ends before the next one, so that blanks between them survive the trimming.
std::optional<std::string> Entry_Text(std::string_view raw) {
  std::string_view text = Trim_Controls(raw);
  if (const size_t comment = text.find(kCommentMark); comment != std::string_view::npos) {
    text = Trim_Controls(text.substr(0, comment));
  }
  if (text.empty()) return std::nullopt;
  if (text.starts_with(kPilcrow)) text.remove_prefix(kPilcrow.size());
  if (const size_t pilcrow = text.find(kPilcrow); pilcrow != std::string_view::npos) text = text.substr(0, pilcrow);
  return std::string(text);
}

void Read_Lang_Line(UiStrings& strings, std::string_view line) {
  line = Trim_Controls(line);
  if (!line.starts_with(kEntryStart)) return;
  const size_t equals_at = line.find('=');
  if (equals_at == std::string_view::npos) return;
  const std::optional<int> index = Entry_Index(line, equals_at);
  if (!index) return;
  std::optional<std::string> text = Entry_Text(line.substr(equals_at + 1));
  if (text) strings.Set(*index, std::move(*text));
}

}  // namespace

void Init_Lang_Table(UiStrings& strings) { strings = Built_In_Strings(); }

const UiStrings& Built_In_Strings() {
  // Never destroyed: freeing some thousand texts at the end of every program served nothing.
  static const UiStrings& strings = *new UiStrings(Build_Builtin_Strings());
  return strings;
}

const std::string& Builtin_Text(int index) { return Built_In_Strings().Text(index); }

std::string_view Decode_Language_Bytes(std::string_view bytes, std::string& storage) {
  constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
  const bool marked = bytes.starts_with(kUtf8Mark);
  if (marked) bytes.remove_prefix(kUtf8Mark.size());
  if (Is_Valid_Utf8(bytes)) return bytes;
  if (marked) {
    storage = Repair_Utf8(bytes);
  } else if (bytes.starts_with("\xFF\xFE")) {
    storage = Utf16_To_Utf8(bytes.substr(2), false);
  } else if (bytes.starts_with("\xFE\xFF")) {
    storage = Utf16_To_Utf8(bytes.substr(2), true);
  } else {
    storage = Windows1252_To_Utf8(bytes);
  }
  return storage;
}

std::string Decode_Language_Bytes(std::string_view bytes) {
  std::string storage;
  const std::string_view text = Decode_Language_Bytes(bytes, storage);
  return text.data() == storage.data() ? std::move(storage) : std::string(text);
}

void Read_Lang_Text(UiStrings& strings, std::string_view utf8_text) {
  while (!utf8_text.empty()) {
    const size_t end = utf8_text.find_first_of("\r\n");
    Read_Lang_Line(strings, utf8_text.substr(0, end));
    if (end == std::string_view::npos) break;
    const bool crlf = utf8_text.substr(end).starts_with("\r\n");
    utf8_text.remove_prefix(end + (crlf ? 2 : 1));
  }
}

bool Read_Lang_File(UiStrings& strings, const std::filesystem::path& path) {
  // A language file is text of a few hundred KiB; a FIFO, a folder or a huge file is none.
  const Result<std::string> bytes = Read_Regular_File(path, kMaxLanguageFileSize);
  if (!bytes) return false;
  Read_Lang_Text(strings, Decode_Language_Bytes(*bytes));
  return true;
}

std::string Lang_File_Text(const UiStrings& strings) {
  std::string out;
  for (int index = 0; index < UiStrings::Table_Size; ++index) {
    const std::string& text = strings[index];
    if (text == " ") continue;
    out += kEntryStart;
    out += text::Whole_Text(index);
    out += " = ";
    if (text.empty()) {
      out += kPilcrow;
    } else if (Trim_Controls(text).size() != text.size()) {
      out += kPilcrow;
      out += text;
      out += kPilcrow;
    } else {
      out += text;
    }
    out += '\n';
  }
  return out;
}

std::filesystem::path Language_File_Path(const std::filesystem::path& language_dir, const std::string& name) {
  // The name is appended as text, so that a name that looks like an absolute path
  // still names a file inside the folder.
  std::filesystem::path path = language_dir;
  path /= "";
  path += name + std::string(kLanguageExtension);
  return path;
}

std::vector<std::string> Language_Names(const std::filesystem::path& language_dir) {
  std::vector<std::string> names;
  std::error_code error;
  for (std::filesystem::directory_iterator it(language_dir, error), end; !error && it != end; it.increment(error)) {
    const std::string file = it->path().filename().string();
    std::error_code type_error;
    if (file.size() > kLanguageExtension.size() && file.ends_with(kLanguageExtension) &&
        it->is_regular_file(type_error)) {
      names.push_back(file.substr(0, file.size() - kLanguageExtension.size()));
    }
  }
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    const int folded = text::Compare_Ignoring_Case(a, b);
    return folded != 0 ? folded < 0 : a < b;
  });
  return names;
}

}  // namespace qm
