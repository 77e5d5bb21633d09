#include "core/platform/xml_document.h"

#include <gtest/gtest.h>

namespace qm::xml {
namespace {

pugi::xml_document Parse(std::string_view text) {
  Result<pugi::xml_document> doc = Load_Buffer(text);
  EXPECT_TRUE(doc.ok()) << text;
  return doc ? std::move(*doc) : pugi::xml_document();
}

TEST(XmlDocument, FirstTopLevelNodeMayBeACommentOrDeclaration) {
  auto with_comment = Parse("<!-- c --><Root/>");
  EXPECT_EQ(First_Top_Level_Node(with_comment).type(), pugi::node_comment);
  auto with_declaration = Parse("<?xml version=\"1.0\"?><Root/>");
  EXPECT_EQ(First_Top_Level_Node(with_declaration).type(), pugi::node_declaration);
  EXPECT_TRUE(Top_Level_Element(with_declaration, "Root"));
}

TEST(XmlDocument, TextIsTakenUntrimmedAndEmptyIsNotMissing) {
  auto doc = Parse("<R><blank> </blank><padded> a b </padded><empty></empty><nested><x/></nested></R>");
  const pugi::xml_node root = First_Top_Level_Node(doc);
  EXPECT_EQ(Child_Text(root, "blank"), " ");
  EXPECT_EQ(Child_Text(root, "padded"), " a b ");
  EXPECT_EQ(Child_Text(root, "empty"), "");
  EXPECT_EQ(Child_Text(root, "nested"), std::nullopt);
  EXPECT_EQ(Child_Text(root, "missing"), std::nullopt);
}

TEST(XmlDocument, FirstElementOfANameCounts) {
  auto doc = Parse("<R><a>1</a><a>2</a></R>");
  EXPECT_EQ(Child_Text(First_Top_Level_Node(doc), "a"), "1");
}

TEST(XmlDocument, Utf16WithByteOrderMarkIsRead) {
  const std::u16string text = u"\uFEFF<R><v>\u00e8</v></R>";
  const auto doc = Parse(std::string_view(reinterpret_cast<const char*>(text.data()), text.size() * 2));
  EXPECT_EQ(Child_Text(First_Top_Level_Node(doc), "v"), "\xc3\xa8");
}

TEST(XmlDocument, MalformedInputCarriesTheParserText) {
  const Result<pugi::xml_document> status = Load_Buffer("<R><a></R>");
  ASSERT_FALSE(status.ok());
  EXPECT_NE(status.message().find("Start-end tags mismatch"), std::string::npos) << status.message();
}

TEST(XmlDocument, SerializeAddsNoDeclarationNorWhitespace) {
  pugi::xml_document doc;
  pugi::xml_node root = doc.append_child("Root");
  Append_Text_Element(root, "a", "x y");
  Append_Text_Element(root, "b", "");
  Append_Text_Element(root, "c", " ");
  Append_Top_Level_Comment(doc, "SW_VERSION = 1.105");
  EXPECT_EQ(Serialize(doc), "<Root><a>x y</a><b/><c> </c></Root><!--SW_VERSION = 1.105-->");
  auto reread = Parse(Serialize(doc));
  EXPECT_EQ(Child_Text(First_Top_Level_Node(reread), "c"), " ");
}

}  // namespace
}  // namespace qm::xml
