/*
 * Tests the way of the ParGen values between the file and the window: reading with fallbacks,
 * building the XML document and saving it. Reading is lenient about single values, which fall back
 * or select nothing, but fails as a whole when the XML is not well formed. Writing has two modes:
 * a fresh document in one exact form, or a rewrite on top of a kept document that preserves what
 * the window does not show. Most tests compare whole ParGenValues objects or exact serialized
 * text, so a change to an unrelated element also fails them.
 */
#include "core/comm/par_gen_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "core/platform/xml_document.h"
#include "support/file_bytes.h"
#include "support/temp_workspace.h"

namespace qm {
namespace {

const std::filesystem::path kData = std::filesystem::path(QM_TEST_DATA_DIR) / "comm";

// Binary mode keeps line ends as given on every platform, and the temporary stream closes at the
// end of the statement, so the bytes can be read at once.
void Write_Bytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

ParGenValues Window_Values_Of(const std::string& xml_text) {
  const Result<pugi::xml_document> doc = xml::Load_Buffer(xml_text);
  // An expectation and not an assertion, because gtest's fatal assertions cannot be used in a
  // function that returns a value. After a parse failure the next line therefore hands back plain
  // fallbacks instead of reading a document that is not there.
  EXPECT_TRUE(doc.ok()) << xml_text;
  return doc ? ParGen_Values_For_Window(*doc) : ParGenValues();
}

// Passes no kept document, so this gives the fresh form of the file.
std::string Serialized(const ParGenValues& values) {
  pugi::xml_document doc;
  Build_ParGen_Document(values, doc);
  return xml::Serialize(doc);
}

// The writer's output is the file's exact form: twenty children in their fixed order
// and the version comment after the root, nothing ahead of the root.
TEST(ParGenFile, FallbacksAreWrittenInTheExactForm) {
  // A byte comparison: a change in order, blanks or line ends breaks it just as a changed value
  // does.
  EXPECT_EQ(Serialized(ParGenValues()), test::Read_File(kData / "ParGen_window_fallbacks.xml"));
}

TEST(ParGenFile, MissingFileGivesEveryFallbackWithoutError) {
  test::TempWorkspace ws;
  // The workspace is new and holds no ParGen.xml. That counts as a successful read with default
  // values, and kept stays empty because there is no document to carry over.
  const Result<ParGenFileRead> read = Read_ParGen_For_Window(ws.Root() / "ParGen.xml");
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read->values, ParGenValues());
  EXPECT_FALSE(read->kept);
}

TEST(ParGenFile, ReadsEveryValueOfAFileAndWritesItBackUnchanged) {
  const Result<ParGenFileRead> read = Read_ParGen_For_Window(kData / "ParGen_every_value_set.xml");
  ASSERT_TRUE(read.ok());
  const ParGenValues& values = read->values;
  ParGenValues expected;
  // Octets are held as the text of the file, not as numbers: blanks, leading zeros, a plus sign
  // and an empty octet all have to come through unchanged.
  expected.ip = {"10", " 1 ", "007", "+5"};
  expected.subnet = {"255", "255", "0", ""};
  expected.gateway_enabled = true;
  // The characters of "<3&" have a meaning in XML, so this octet survives the round trip only if
  // it is escaped on writing and resolved on reading.
  expected.gateway = {"10", "abc", "<3&", "254"};
  // The three lists are held as positions counted from 0, not as the texts that they show.
  expected.serial_line = 1;
  expected.baud_rate = 5;
  expected.parity = 2;
  expected.id_board = "247";
  expected.console_port = "65535";
  expected.disable_scan = true;
  expected.enable_dali2 = true;
  EXPECT_EQ(values, expected);

  // write -> read -> write: the second file is byte for byte the first one.
  test::TempWorkspace ws;
  const auto path = ws.Root() / "ParGen.xml";
  ASSERT_TRUE(Write_ParGen_File(values, path).ok());
  const std::string first = test::Read_File(path);
  const Result<ParGenFileRead> reread = Read_ParGen_For_Window(path);
  ASSERT_TRUE(reread.ok());
  EXPECT_EQ(reread->values, expected);
  // Saves over the file just read, without a kept document, so equal bytes show that the values
  // alone carry all of its content.
  ASSERT_TRUE(Write_ParGen_File(reread->values, path).ok());
  EXPECT_EQ(test::Read_File(path), first);
}

TEST(ParGenFile, NotWellFormedFileFailsWithTheXmlTextAndTakesNoValue) {
  const Result<ParGenFileRead> read = Read_ParGen_For_Window(kData / "ParGen_not_well_formed.xml");
  ASSERT_FALSE(read.ok());
  // The message has to name the file, so that the user can tell which one could not be read.
  EXPECT_THAT(read.message(), testing::HasSubstr("ParGen_not_well_formed.xml"));
}

TEST(ParGenFile, SaveIntoAMissingFolderFailsWithAReasonAndCreatesNothing) {
  test::TempWorkspace ws;
  // The parent folder does not exist. Saving must report that and must not create the folder,
  // which the last expectation checks.
  const auto path = ws.Root() / "no_such_project" / "ParGen.xml";
  const Status status = Write_ParGen_File(ParGenValues(), path);
  ASSERT_FALSE(status.ok());
  EXPECT_FALSE(status.message().empty());
  EXPECT_FALSE(std::filesystem::exists(path.parent_path()));
}

// How single elements of a stored file reach the window; every other value keeps its fallback.
TEST(ParGenFile, WindowFallbacksOfSingleElements) {
  struct Case {
    const char* what;
    std::string xml_text;
    // Applied to default values to build the expected result, so an empty function means that the
    // element changes nothing.
    std::function<void(ParGenValues&)> expect;
  };
  // Three outcomes need telling apart for the lists. A missing or empty element and a text such as
  // "abc" give the fallback; a number outside the list, like 9 or -1, gives kNoSelection; a number
  // with a plus sign is read as that number. Flags are stricter: "1" is checked, while "yes" and "
  // 1" are not.
  const Case cases[] = {
      {"missing serial line shows RS232", "<Par_Gen><SERIAL_PARITY>1</SERIAL_PARITY></Par_Gen>",
       [](ParGenValues& v) { v.parity = 1; }},
      {"empty serial line shows RS232", "<Par_Gen><SERIAL_SERIAL>1</SERIAL_SERIAL><SERIAL_BAUDRATE/></Par_Gen>",
       [](ParGenValues& v) { v.serial_line = 1; }},
      {"gateway flag 'yes' is unchecked", "<Par_Gen><MTCPs_EN_GAT>yes</MTCPs_EN_GAT></Par_Gen>", [](ParGenValues&) {}},
      {"gateway flag '1' is checked", "<Par_Gen><MTCPs_EN_GAT>1</MTCPs_EN_GAT></Par_Gen>",
       [](ParGenValues& v) { v.gateway_enabled = true; }},
      {"flag ' 1' is unchecked", "<Par_Gen><DALI_DISABLE_SCAN> 1</DALI_DISABLE_SCAN></Par_Gen>", [](ParGenValues&) {}},
      {"rate 'abc' selects 115200", "<Par_Gen><SERIAL_BAUDRATE>abc</SERIAL_BAUDRATE></Par_Gen>", [](ParGenValues&) {}},
      {"rate '9' selects nothing", "<Par_Gen><SERIAL_BAUDRATE>9</SERIAL_BAUDRATE></Par_Gen>",
       [](ParGenValues& v) { v.baud_rate = kNoSelection; }},
      {"rate '-1' selects nothing", "<Par_Gen><SERIAL_BAUDRATE>-1</SERIAL_BAUDRATE></Par_Gen>",
       [](ParGenValues& v) { v.baud_rate = kNoSelection; }},
      {"parity '+2' selects EVEN", "<Par_Gen><SERIAL_PARITY>+2</SERIAL_PARITY></Par_Gen>",
       [](ParGenValues& v) { v.parity = 2; }},
      {"serial '2' selects nothing", "<Par_Gen><SERIAL_SERIAL>2</SERIAL_SERIAL></Par_Gen>",
       [](ParGenValues& v) { v.serial_line = kNoSelection; }},
      {"empty octet gives an empty edit", "<Par_Gen><MTCPs_IP1></MTCPs_IP1></Par_Gen>",
       [](ParGenValues& v) { v.ip[0] = ""; }},
      {"blank octet is kept untrimmed", "<Par_Gen><MTCPs_IP1>  </MTCPs_IP1></Par_Gen>",
       [](ParGenValues& v) { v.ip[0] = "  "; }},
      {"the first of two elements counts", "<Par_Gen><MTCPs_IP1>1</MTCPs_IP1><MTCPs_IP1>2</MTCPs_IP1></Par_Gen>",
       [](ParGenValues& v) { v.ip[0] = "1"; }},
      {"order and unknown children do not matter",
       "<Par_Gen><Other>x</Other><DALI_CONSOLE_PORT>5</DALI_CONSOLE_PORT><MTCPs_IP4>4</MTCPs_IP4></Par_Gen>",
       [](ParGenValues& v) {
         v.console_port = "5";
         v.ip[3] = "4";
       }},
      {"the root's name is not compared", "<Other_Root><SERIAL_ID_BOARD>9</SERIAL_ID_BOARD></Other_Root>",
       [](ParGenValues& v) { v.id_board = "9"; }},
      {"an element holding elements is no value", "<Par_Gen><SERIAL_ID_BOARD><x>9</x></SERIAL_ID_BOARD></Par_Gen>",
       [](ParGenValues&) {}},
      {"the first top-level node is the root, a comment ahead hides the values",
       "<!--c--><Par_Gen><SERIAL_ID_BOARD>9</SERIAL_ID_BOARD></Par_Gen>", [](ParGenValues&) {}},
      {"children of the root only", "<Par_Gen><G><SERIAL_ID_BOARD>9</SERIAL_ID_BOARD></G></Par_Gen>",
       [](ParGenValues&) {}},
  };
  for (const Case& c : cases) {
    // Starting from the defaults makes the comparison cover every field, so a value read into the
    // wrong place is caught as well.
    ParGenValues expected;
    c.expect(expected);
    EXPECT_EQ(Window_Values_Of(c.xml_text), expected) << c.what;
  }
}

// The rewrite sets the twenty values in place: other elements, attributes and a
// comment stay; an element the file lacked comes after the one before it in file order.
TEST(ParGenFile, ARewriteKeepsWhatTheWindowDoesNotShow) {
  // The kept document mixes what must survive (an unknown element, a comment, two attributes) with
  // two known values and an older version comment.
  const Result<pugi::xml_document> kept = xml::Load_Buffer(
      "<Par_Gen Site=\"x\"><MODBUS_ID>4</MODBUS_ID><!--note--><MTCPs_IP1 Note=\"old\">10</MTCPs_IP1>"
      "<SERIAL_PARITY>2</SERIAL_PARITY></Par_Gen><!--SW_VERSION = 1.0-->");
  ASSERT_TRUE(kept.ok());
  ParGenValues values = ParGen_Values_For_Window(*kept);
  values.ip[0] = "11";
  pugi::xml_document doc;
  // The kept document supplies the structure and values supplies the contents, so IP1 becomes 11
  // although the file said 10.
  Build_ParGen_Document(values, doc, &*kept);
  const std::string text = xml::Serialize(doc);
  // IP1 takes the new text and keeps its Note attribute. The file had no IP2, so it is inserted
  // directly after IP1 with its fallback, 168.
  EXPECT_TRUE(text.starts_with("<Par_Gen Site=\"x\"><MODBUS_ID>4</MODBUS_ID><!--note--><MTCPs_IP1 Note=\"old\">11"
                               "</MTCPs_IP1><MTCPs_IP2>168</MTCPs_IP2>"))
      << text;
  // Parity was in the file and keeps its 2; the rate and the board ID were not, and are placed
  // before and after it with their fallbacks, 7 and 1.
  EXPECT_THAT(text, testing::HasSubstr("<SERIAL_BAUDRATE>7</SERIAL_BAUDRATE><SERIAL_PARITY>2</SERIAL_PARITY>"
                                       "<SERIAL_ID_BOARD>1</SERIAL_ID_BOARD>"));
  // The end must follow the root directly, so the old comment with 1.0 may neither stay beside the
  // new one nor come after it.
  EXPECT_TRUE(text.ends_with("</Par_Gen><!--SW_VERSION = 1.105-->")) << text;

  // A file that holds the twenty values only comes back as the fresh form.
  const Result<pugi::xml_document> written = xml::Load_Buffer(test::Read_File(kData / "ParGen_every_value_set.xml"));
  ASSERT_TRUE(written.ok());
  // The same doc is built a second time, so this also requires the builder to clear what the first
  // build left in it.
  Build_ParGen_Document(ParGen_Values_For_Window(*written), doc, &*written);
  EXPECT_EQ(xml::Serialize(doc), Serialized(ParGen_Values_For_Window(*written)));
}

TEST(ParGenFile, ListWithoutSelectionIsWrittenAsMinusOne) {
  // Position 9 is past the end of the rate list, so reading yields kNoSelection and writing yields
  // -1. Reading -1 selects nothing again, so the state is stable over a save.
  ParGenValues values = Window_Values_Of("<Par_Gen><SERIAL_BAUDRATE>9</SERIAL_BAUDRATE></Par_Gen>");
  EXPECT_THAT(Serialized(values), testing::HasSubstr("<SERIAL_BAUDRATE>-1</SERIAL_BAUDRATE>"));
  values.parity = 42;  // a position the list does not have is no selection either
  EXPECT_THAT(Serialized(values), testing::HasSubstr("<SERIAL_PARITY>-1</SERIAL_PARITY>"));
}

// With the gateway unused its octets are still stored as typed, and read back.
TEST(ParGenFile, GatewayOctetsSurviveWhileTheGatewayIsUnused) {
  test::TempWorkspace ws;
  const auto path = ws.Root() / "ParGen.xml";
  ParGenValues values;
  // Range checks would refuse these for a gateway in use, yet the write succeeds:
  // Write_ParGen_File stores the octets without judging their range.
  values.gateway = {"abc", "", "300", "-1"};
  ASSERT_TRUE(Write_ParGen_File(values, path).ok());
  const Result<ParGenFileRead> reread = Read_ParGen_For_Window(path);
  ASSERT_TRUE(reread.ok());
  EXPECT_EQ(reread->values, values);
}

TEST(ParGenFile, SavingReplacesAnEarlierFileWhole) {
  test::TempWorkspace ws;
  const auto path = ws.Root() / "ParGen.xml";
  // The old content is long and is not XML. Leftover bytes after the new text would show in the
  // comparison, and a save that needed to parse the old file first would fail.
  Write_Bytes(path, std::string(5000, 'x'));
  ASSERT_TRUE(Write_ParGen_File(ParGenValues(), path).ok());
  EXPECT_EQ(test::Read_File(path), test::Read_File(kData / "ParGen_window_fallbacks.xml"));
}

}  // namespace
}  // namespace qm
