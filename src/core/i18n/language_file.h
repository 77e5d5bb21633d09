#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/i18n/ui_strings.h"

namespace qm {

// Fills the table with the built-in English texts, index by index.
void Init_Lang_Table(UiStrings& strings);

// The table of the built-in English texts, made once: the texts every program starts from,
// and those of lines meant for scripts, which no language file changes.
const UiStrings& Built_In_Strings();

// The built-in English text of `index`; " " for an index without a text of its own
// and for an index outside the table.
const std::string& Builtin_Text(int index);

// The bytes of a language file as UTF-8. A byte-order mark selects UTF-8, UTF-16LE
// or UTF-16BE; without one, bytes that are valid UTF-8 are taken as they are and
// anything else is read as Windows-1252. Invalid UTF-16 becomes U+FFFD.
std::string Decode_Language_Bytes(std::string_view bytes);
// The same, without a copy where none is needed: the UTF-8 text is a view into `bytes`
// when they are already valid UTF-8 (with or without their mark), else into `storage`,
// which then holds the converted or repaired text.
std::string_view Decode_Language_Bytes(std::string_view bytes, std::string& storage);

// Overlays the entries of a language file held in memory (UTF-8, lines ending in
// CR LF, LF or CR) on the table. Lines that are not entries are skipped silently.
void Read_Lang_Text(UiStrings& strings, std::string_view utf8_text);

// Reads the language file at `path` whole, decodes it and overlays its entries.
// False, with the table untouched, when the file cannot be opened or read.
bool Read_Lang_File(UiStrings& strings, const std::filesystem::path& path);

// The table in language-file form (UTF-8, LF line ends): one "STRn = text" line per
// index whose text is not " ", in index order. A text with a character of code 32 or
// less at either end is written between pilcrows, an empty text as a lone pilcrow,
// so that Read_Lang_Text of the result on a table of blanks rebuilds the same table.
std::string Lang_File_Text(const UiStrings& strings);

// LanguageDir/<name>.lng
std::filesystem::path Language_File_Path(const std::filesystem::path& language_dir, const std::string& name);

// The names of the languages in `language_dir`: its regular files named "<name>.lng"
// (the extension in this letter case, as the file of a language is opened by exactly
// that name), sorted ignoring letter case. A missing or unreadable folder lists none.
std::vector<std::string> Language_Names(const std::filesystem::path& language_dir);

}  // namespace qm
