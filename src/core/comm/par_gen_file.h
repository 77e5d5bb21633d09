#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <string_view>

#include "core/platform/status.h"
#include "core/platform/xml_document.h"
#include "core/vocabulary/par_gen_schema.h"

namespace qm {

// The twenty values of the communication parameter file as the Set Communication
// window holds them: edit texts exactly as typed, list positions (kNoSelection when
// nothing is selected) and check box states. The initial values are the window's
// fallbacks for a missing file or element.
struct ParGenValues {
  std::array<std::string, 4> ip = {"192", "168", "0", "10"};
  std::array<std::string, 4> subnet = {"255", "255", "255", "0"};
  bool gateway_enabled = false;
  std::array<std::string, 4> gateway = {"192", "168", "0", "1"};
  int serial_line = 0;  // RS232
  int baud_rate = 7;    // 115200
  int parity = 0;       // NONE
  std::string id_board = "1";
  std::string console_port = "10001";
  bool disable_scan = false;
  bool enable_dali2 = false;

  bool operator==(const ParGenValues&) const = default;
};

// Replaces the content of `doc` with the file's exact form: root Par_Gen with the
// twenty values in their fixed order, then the top-level comment "SW_VERSION = "
// followed by the program's version. A list without selection is written as "-1".
// With `kept`, the file the values were read from, whose first top-level node is an
// element: that document with the twenty values set in place (the first element of
// each name; a missing one is added after the value before it in file order) and
// its version comment updated, so that every other node and attribute stays.
void Build_ParGen_Document(const ParGenValues& values, pugi::xml_document& doc,
                           const pugi::xml_document* kept = nullptr);

// Builds the document and replaces the file atomically; a failure carries the text to show.
Status Write_ParGen_File(const ParGenValues& values, const std::filesystem::path& path,
                         const pugi::xml_document* kept = nullptr);

// The values the window shows for a loaded document. The first top-level node is the
// root whatever its name; each value is looked up on its own as the first child of its
// name. A missing element, one that holds more than text, a list text that is not an
// integer, all give that value's fallback. A list position outside the list gives no
// selection; a check box is checked only by the text "1".
ParGenValues ParGen_Values_For_Window(const pugi::xml_document& doc);

// The element of the file that stores `field`, one of the members of `values` (an
// octet, a list position, ...); nullptr for any other address.
const char* ParGen_Element_Of(const ParGenValues& values, const void* field);

// The file as the window reads it: its values, and the document they came from (empty for a
// missing file), which a rewrite keeps.
struct ParGenFileRead {
  ParGenValues values;
  xml::KeptDocument kept;
};

// Reads the file for the window. A missing file gives every fallback. A file that is not
// well-formed XML fails with the XML layer's text: no value is taken from it; so does a
// symbolic link that leads out of the project folder (or nowhere), as for the compiler.
Result<ParGenFileRead> Read_ParGen_For_Window(const std::filesystem::path& path);

}  // namespace qm
