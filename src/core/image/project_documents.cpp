/*
 * Leaves the choice of a document's root to the shared XML helper.
 */
#include "core/image/project_documents.h"

#include "core/platform/xml_document.h"

namespace qm::image {

pugi::xml_node Root_Element(const pugi::xml_document& doc) { return xml::First_Top_Level_Node(doc); }

}  // namespace qm::image
