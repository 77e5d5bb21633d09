#include "core/image/project_documents.h"

#include "core/platform/xml_document.h"

namespace qm::image {

pugi::xml_node Root_Element(const pugi::xml_document& doc) {
  for (pugi::xml_node node = xml::First_Top_Level_Node(doc); node; node = node.next_sibling()) {
    if (node.type() == pugi::node_element) return node;
  }
  return {};
}

}  // namespace qm::image
