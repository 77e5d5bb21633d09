// The CSV import of the DALI tables on any bytes (the first byte picks the table): no
// crash, and a file that reads is exported, imported and exported again unchanged.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "core/dali/dali_access.h"
#include "core/dali/function_rules.h"
#include "core/dali/table_changes.h"
#include "core/dali/table_csv.h"
#include "core/i18n/language_file.h"

namespace {

using namespace qm::dali;

// The fixed starting point of each import: the strings Init_Lang_Table fills, the three tables
// with their rows reset, and those same strings as the one language an import is given.
struct Setting {
  qm::UiStrings strings;
  DaliTables tables;
  std::vector<qm::UiStrings> languages;

  Setting() {
    qm::Init_Lang_Table(strings);
    Apply_Device_Names(tables.devices, strings);
    for (DaliPage page : {DaliPage::Devices, DaliPage::Rules, DaliPage::Functions}) Reset_Rows(page, Table_Of(tables, page));
    Compile_Function(tables);
    languages.push_back(strings);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Built on the first call and const, so no input can leave a change behind that alters the
  // result of the next.
  static const Setting setting;
  if (size == 0) return 0;
  // A first byte of 7 picks page 1 (7 % 3); the CSV text starts at the second byte and may be
  // empty.
  const auto page = static_cast<DaliPage>(data[0] % 3);
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const CsvImport imported = Read_Table_Csv(bytes, page, setting.tables, setting.languages);
  if (!imported.Readable()) return 0;

  DaliTables after = setting.tables;
  Table_Of(after, page) = imported.table;
  const std::string csv = Table_Csv(after, page, setting.strings);
  const CsvImport again = Read_Table_Csv(csv, page, setting.tables, setting.languages);
  if (!again.Readable()) std::abort();
  DaliTables twice = setting.tables;
  Table_Of(twice, page) = again.table;
  // Comparing the tables finds a value changed by the round trip; comparing the texts finds an
  // export that is not stable.
  if (!Differences(after, twice).Empty() || Table_Csv(twice, page, setting.strings) != csv) std::abort();
  return 0;
}
