#pragma once

#include <pugixml.hpp>

namespace qm::image {

// The project files as loaded documents; a null pointer stands for a missing file.
struct ProjectDocuments {
  const pugi::xml_document* par_gen = nullptr;
  const pugi::xml_document* dali_access = nullptr;
  const pugi::xml_document* dali2_access = nullptr;
};

// The root of a project file: its first top-level element, whatever its name.
// Declarations, comments and processing instructions ahead of it are passed over.
pugi::xml_node Root_Element(const pugi::xml_document& doc);

}  // namespace qm::image
