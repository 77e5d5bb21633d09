// The Set Communication window's reader of the communication parameter file on
// arbitrary bytes: list positions are always in their list or none, and what the
// window would save reads back as the same values and saves again byte for byte.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/comm/par_gen_file.h"
#include "core/platform/xml_document.h"

namespace {

bool Position_Is_Valid(int position, std::size_t item_count) {
  return position == qm::kNoSelection || (position >= 0 && static_cast<std::size_t>(position) < item_count);
}

// The XML layer reads a stored carriage return as a line feed, so such texts may
// change once; every other text must come back unchanged.
bool Same_Text(const std::string& read, const std::string& reread) {
  return read.find('\r') != std::string::npos || read == reread;
}

bool Same_Values(const qm::ParGenValues& a, const qm::ParGenValues& b) {
  for (int i = 0; i < 4; ++i) {
    if (!Same_Text(a.ip[i], b.ip[i]) || !Same_Text(a.subnet[i], b.subnet[i]) || !Same_Text(a.gateway[i], b.gateway[i]))
      return false;
  }
  return Same_Text(a.id_board, b.id_board) && Same_Text(a.console_port, b.console_port) &&
         a.gateway_enabled == b.gateway_enabled && a.serial_line == b.serial_line && a.baud_rate == b.baud_rate &&
         a.parity == b.parity && a.disable_scan == b.disable_scan && a.enable_dali2 == b.enable_dali2;
}

std::string Saved_Form(const qm::ParGenValues& values) {
  pugi::xml_document doc;
  qm::Build_ParGen_Document(values, doc);
  return qm::xml::Serialize(doc);
}

qm::ParGenValues Read_Back(const std::string& saved) {
  const auto doc = qm::xml::Load_Buffer(saved);
  if (!doc) std::abort();  // the writer's output must always load
  return qm::ParGen_Values_For_Window(*doc);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto doc = qm::xml::Load_Buffer(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!doc) return 0;
  const qm::ParGenValues shown = qm::ParGen_Values_For_Window(*doc);
  if (!Position_Is_Valid(shown.serial_line, qm::kSerialLineItems.size()) ||
      !Position_Is_Valid(shown.baud_rate, qm::kBaudRateItems.size()) ||
      !Position_Is_Valid(shown.parity, qm::kParityItems.size())) {
    std::abort();
  }
  const std::string first = Saved_Form(shown);
  const qm::ParGenValues reread = Read_Back(first);
  if (!Same_Values(shown, reread)) std::abort();
  const std::string second = Saved_Form(reread);
  if (Saved_Form(Read_Back(second)) != second) std::abort();
  return 0;
}
