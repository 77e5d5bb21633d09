#pragma once

#include <pugixml.hpp>

namespace qm::image {

// The project files as loaded documents; a null pointer stands for a missing file.
struct ProjectDocuments {
  const pugi::xml_document* par_gen = nullptr;
  const pugi::xml_document* dali_access = nullptr;
  const pugi::xml_document* dali2_access = nullptr;
};

// The root of a project file: its first top-level node, whatever its name or kind, as
// the windows read it too. A file that starts with a declaration or a comment thus
// yields every fallback, in the compiler as in the window that edits the file.
pugi::xml_node Root_Element(const pugi::xml_document& doc);

}  // namespace qm::image
