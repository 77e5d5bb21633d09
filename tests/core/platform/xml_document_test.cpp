/*
 * Tests the XML helpers built on pugixml: loading from a buffer, finding nodes and child texts,
 * writing back, and refusing to save what XML cannot hold. Most tests go through Parse, which
 * turns a load failure into a test failure, and then query the tree it returns. The save test
 * first puts known bytes into the target file, so that a refused save can be told from one that
 * wrote something.
 */
#include "core/platform/xml_document.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/base/text.h"
#include "support/file_bytes.h"
#include "support/temp_workspace.h"

namespace qm::xml {
namespace {

// A function that returns a value cannot use ASSERT, so a failed load is recorded and an empty
// document returned; the caller's own checks then run without reading a missing result.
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
  // The first node is the declaration here, so the root has to be found by its name.
  EXPECT_TRUE(Top_Level_Element(with_declaration, "Root"));
}

TEST(XmlDocument, TextIsTakenUntrimmedAndEmptyIsNotMissing) {
  auto doc = Parse("<R><blank> </blank><padded> a b </padded><empty></empty><nested><x/></nested></R>");
  const pugi::xml_node root = First_Top_Level_Node(doc);
  EXPECT_EQ(Child_Text(root, "blank"), " ");
  EXPECT_EQ(Child_Text(root, "padded"), " a b ");
  EXPECT_EQ(Child_Text(root, "empty"), "");
  // An element holding just another element has no text and reads as missing, while
  // <empty></empty> above reads as an empty string.
  EXPECT_EQ(Child_Text(root, "nested"), std::nullopt);
  EXPECT_EQ(Child_Text(root, "missing"), std::nullopt);
}

TEST(XmlDocument, FirstElementOfANameCounts) {
  auto doc = Parse("<R><a>1</a><a>2</a></R>");
  EXPECT_EQ(Child_Text(First_Top_Level_Node(doc), "a"), "1");
}

TEST(XmlDocument, Utf16WithByteOrderMarkIsRead) {
  const std::u16string text = u"\uFEFF<R><v>\u00e8</v></R>";
  // The UTF-16 text is passed as raw bytes, two for each code unit, byte order mark included;
  // U+00E8 then comes back as the UTF-8 bytes C3 A8.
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
  // An empty text gives <b/>, but a single blank is kept as content, which the second parse below
  // confirms.
  EXPECT_EQ(Serialize(doc), "<Root><a>x y</a><b/><c> </c></Root><!--SW_VERSION = 1.105-->");
  auto reread = Parse(Serialize(doc));
  EXPECT_EQ(Child_Text(First_Top_Level_Node(reread), "c"), " ");
}

// pugixml reads a character reference to a control character, and a raw U+FFFF, and
// would write them back into a file that strict XML readers refuse: the save is refused
// naming the place, and the file keeps its bytes. Tab, line ends, DEL, U+FFFD stay writable.
TEST(XmlDocument, ADocumentHoldingACharacterXmlCannotHoldIsNotSaved) {
  // A case without a place is one that must be saved; its character stays 0 and is not compared.
  struct Case {
    const char* xml;
    std::optional<std::string> where;
    char32_t character = 0;
  };
  // The place is a path of element names, with /@Name added for an attribute; a comment beside the
  // root belongs to no element and gives "/".
  const Case cases[] = {
      {"<R><row Mnemonic=\"bell&#7;\"/></R>", "/R/row/@Mnemonic", U'\x07'},
      {"<R><a>ok</a><b><c>x&#x1B;</c></b></R>", "/R/b/c", U'\x1B'},
      {"<R><a>\xEF\xBF\xBF</a></R>", "/R/a", U'\uFFFF'},
      {"<R/><!--\x01-->", "/", U'\x01'},
      {"<R a=\"&#9;&#10;&#13;\"><b>\x7F \xEF\xBF\xBD</b></R>", std::nullopt},
  };
  test::TempWorkspace ws;
  const std::filesystem::path file = ws.Root() / "R.xml";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    const pugi::xml_document doc = Parse(c.xml);
    const std::optional<UnheldPlace> unheld = First_Unheld_Place(doc);
    ASSERT_EQ(unheld.has_value(), c.where.has_value());
    // Written anew for each case, since a successful save replaces the content that the refusal
    // check relies on.
    std::ofstream(file, std::ios::binary) << "old";
    const Status saved = Save_File(doc, file);
    if (!c.where) {
      EXPECT_TRUE(saved.ok()) << saved.message();
      continue;
    }
    EXPECT_EQ(unheld->where, *c.where);
    EXPECT_EQ(unheld->character, c.character);
    EXPECT_NE(saved.message().find(*c.where + " holds " + text::Character_Name(c.character)), std::string::npos)
        << saved.message();
    EXPECT_EQ(test::Read_File(file), "old");
  }
}

}  // namespace
}  // namespace qm::xml
