// The compiler's readers of the DALI-2 file on arbitrary bytes: however many rows the
// file holds, the tables keep their 256 entries, entry 0 of the function table stays
// empty, and the rule count never exceeds the table.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "core/image/dali_sections.h"
#include "core/image/parameter_block.h"
#include "core/platform/xml_document.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto doc = qm::xml::Load_Buffer(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!doc) return 0;
  qm::image::DaliSections sections;
  qm::image::ParameterBlock block;
  qm::image::Read_Dali2_Rules(&*doc, sections, block);
  qm::image::Read_Function_Rules(&*doc, sections);

  if (block.Integer(qm::image::kDali2RuleCount) > qm::image::kDali2RuleEntries) std::abort();
  std::vector<std::uint8_t> tables(qm::image::kDali2RuleTableSize + qm::image::kFunctionRuleTableSize);
  std::size_t end = qm::image::Serialise_Rule_Table(sections, tables, 0);
  end = qm::image::Serialise_Function_Table(sections, tables, end);
  if (end != tables.size()) std::abort();
  for (std::size_t i = 0; i < qm::image::kFunctionRuleEntrySize; ++i) {
    if (tables[qm::image::kDali2RuleTableSize + i] != 0) std::abort();
  }
  return 0;
}
