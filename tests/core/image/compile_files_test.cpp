// What the compile does with hostile or broken files in the project: it reads only regular
// files inside the project folder, writes only into the project's own bin folder, and
// changes the three bank files only as a set.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <functional>
#include <string>

#include "core/comm/par_gen_file.h"
#include "core/dali/dali_access.h"
#include "core/i18n/language_file.h"
#include "core/image/compile.h"
#include "core/platform/xml_document.h"
#include "support/file_bytes.h"
#include "support/temp_workspace.h"

namespace qm::image {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

class CompileFilesTest : public testing::Test {
 protected:
  CompileFilesTest() {
    fs::create_directories(project / "bin");
    std::ofstream(project / "ParGen.xml") << "<Par_Gen><MTCPs_IP1>10</MTCPs_IP1></Par_Gen>";
  }
  Status Compile() {
    BankImages images;
    return Compile_Configuration(Project_Files_In(project), images);
  }
  // The three bank files as they stand, in one text.
  std::string Bank_Set() const {
    std::string set;
    for (const char* name : {kBankFileName, kEsp32_1FileName, kEsp32_2FileName}) {
      set += test::Read_File(project / "bin" / name) + "|";
    }
    return set;
  }
  BankImages Images_Of(std::uint8_t fill) const {
    return {std::vector<std::uint8_t>(kBankSize, fill), std::vector<std::uint8_t>(kEsp32_1Size, fill),
            std::vector<std::uint8_t>(kEsp32_2Size, fill)};
  }
  std::size_t Entries_In_Bin() const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(project / "bin"), {}));
  }

  test::TempWorkspace workspace;
  const fs::path project = workspace.Root() / "PROJECTS" / "Hall";
  const fs::path elsewhere = workspace.Root() / "elsewhere";
};

TEST_F(CompileFilesTest, OnlyRegularFilesInsideTheProjectAreRead) {
  const fs::path par_gen = project / "ParGen.xml";
  fs::create_directories(elsewhere);
  std::ofstream(elsewhere / "ParGen.xml") << "<Par_Gen/>";
  std::ofstream(project / "kept.xml") << "<Par_Gen><MTCPs_IP1>11</MTCPs_IP1></Par_Gen>";
  const struct {
    const char* what;
    std::function<void()> arrange;
    const char* cause;  // empty: the compile goes on
  } cases[] = {
      {"a FIFO, which would block for ever", [&] { ASSERT_EQ(::mkfifo(par_gen.c_str(), 0600), 0); }, "FIFO"},
      {"a folder", [&] { fs::create_directory(par_gen); }, "it is a folder, not a file"},
      {"a link that leads nowhere", [&] { fs::create_symlink(project / "gone.xml", par_gen); }, "leads nowhere"},
      {"a link that loops", [&] { fs::create_symlink(par_gen, par_gen); }, "loops"},
      {"a link out of the project", [&] { fs::create_symlink(elsewhere / "ParGen.xml", par_gen); },
       "leads out of its folder"},
      {"a 100 MB file",
       [&] {
         std::ofstream(par_gen).close();
         fs::resize_file(par_gen, 100u << 20);
       },
       "holds more than"},
      {"a link inside the project", [&] { fs::create_symlink("kept.xml", par_gen); }, ""},
      {"no file at all", [] {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(par_gen);
    c.arrange();
    const Status compiled = Compile();
    if (*c.cause == '\0') {
      EXPECT_TRUE(compiled.ok()) << compiled.message();
      continue;
    }
    ASSERT_FALSE(compiled.ok());
    EXPECT_THAT(compiled.message(), HasSubstr(par_gen.string()));
    EXPECT_THAT(compiled.message(), HasSubstr(c.cause));
  }
}

TEST_F(CompileFilesTest, AnUnreadableFileIsNamedWithItsCause) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  fs::permissions(project / "ParGen.xml", fs::perms::none);
  const Status compiled = Compile();
  ASSERT_FALSE(compiled.ok());
  EXPECT_THAT(compiled.message(), HasSubstr("ParGen.xml: Permission denied"));
}

TEST_F(CompileFilesTest, ABinThatLeadsOutOfTheProjectIsRefusedAndOneInsideIsUsed) {
  fs::remove(project / "bin");
  fs::create_directories(elsewhere);
  fs::create_directory_symlink(elsewhere, project / "bin");
  const Status refused = Write_Bank_Files(project, Images_Of(1));
  ASSERT_FALSE(refused.ok());
  EXPECT_THAT(refused.message(), HasSubstr((project / "bin").string()));
  EXPECT_THAT(refused.message(), HasSubstr("leads out of its folder"));
  EXPECT_TRUE(fs::is_empty(elsewhere)) << "nothing written where the link points";

  fs::remove(project / "bin");
  fs::create_directory(project / "output");
  fs::create_directory_symlink("output", project / "bin");
  const Status written = Write_Bank_Files(project, Images_Of(1));
  EXPECT_TRUE(written.ok()) << written.message();
  EXPECT_EQ(fs::file_size(project / "output" / kBankFileName), kBankSize);
}

TEST_F(CompileFilesTest, TheBankFilesChangeOnlyAsASet) {
  ASSERT_TRUE(Write_Bank_Files(project, Images_Of('o')).ok());
  const std::string old_set = Bank_Set();
  for (int failing = 0; failing < 3; ++failing) {
    SCOPED_TRACE("rename " + std::to_string(failing) + " fails");
    int renames = 0;
    const auto rename = [&](const char* from, const char* to) {
      if (renames++ == failing) {
        errno = EIO;
        return -1;
      }
      return Posix_Rename(from, to);
    };
    const Status failed = Write_Bank_Files(project, Images_Of('n'), rename);
    ASSERT_FALSE(failed.ok());
    EXPECT_THAT(failed.message(), HasSubstr("Input/output error"));
    EXPECT_EQ(Bank_Set(), old_set) << "the old set stays whole";
    EXPECT_EQ(Entries_In_Bin(), 3u) << "no temporary and no kept copy is left";
  }

  // A set that never existed: a failure leaves none of it.
  fs::remove_all(project / "bin");
  fs::create_directory(project / "bin");
  int renames = 0;
  const auto third_fails = [&](const char* from, const char* to) {
    if (renames++ == 2) {
      errno = ENOSPC;
      return -1;
    }
    return Posix_Rename(from, to);
  };
  EXPECT_FALSE(Write_Bank_Files(project, Images_Of('n'), third_fails).ok());
  EXPECT_EQ(Entries_In_Bin(), 0u);

  ASSERT_TRUE(Write_Bank_Files(project, Images_Of('n')).ok());
  EXPECT_EQ(Bank_Set(), std::string(kBankSize, 'n') + "|" + std::string(kEsp32_1Size, 'n') + "|" +
                            std::string(kEsp32_2Size, 'n') + "|");
}

TEST_F(CompileFilesTest, StaleTemporariesOfTheBankFilesGoAtTheNextWrite) {
  for (const char* stale : {".bank.bin.tmp-a1b2c3", ".bank_ESP32_2.bin.tmp-zzzzzz", ".bank.bin.old-q1w2e3"}) {
    std::ofstream(project / "bin" / stale) << "left by a crash";
  }
  std::ofstream(project / "bin" / "notes.txt") << "the user's own";
  ASSERT_TRUE(Write_Bank_Files(project, Images_Of(2)).ok());
  EXPECT_EQ(Entries_In_Bin(), 4u);
  EXPECT_TRUE(fs::exists(project / "bin" / "notes.txt"));
}

// The windows and import rewrite project files keeping what they do not show: a
// save without edits of files holding a device's _DIMMING_MODE, rules' Event and
// elements and attributes of other tools compiles to the very same bank files.
TEST(RewriteKeeps, ASaveWithoutEditsCompilesToTheSameBankFiles) {
  test::TempWorkspace workspace;
  const fs::path project = workspace.Root() / "Kept";
  fs::copy(fs::path(QM_TEST_DATA_DIR) / "dali" / "kept_project", project);
  const ProjectFiles files = Project_Files_In(project);
  BankImages before;
  ASSERT_TRUE(Compile_Configuration(files, before));

  UiStrings strings;
  Init_Lang_Table(strings);
  dali::DaliTables tables;
  ASSERT_TRUE(dali::Open_Dali_Tables(tables, files.DaliAccessFile, files.Dali2AccessFile, strings));
  ASSERT_TRUE(dali::Save_Dali_Tables(tables, files.DaliAccessFile, files.Dali2AccessFile));
  ParGenValues values;
  xml::KeptDocument kept;
  ASSERT_TRUE(Read_ParGen_For_Window(files.ParGenFile, values, &kept));
  ASSERT_TRUE(Write_ParGen_File(values, files.ParGenFile, kept.get()));
  EXPECT_THAT(test::Read_File(files.ParGenFile), HasSubstr("<MODBUS_TIMEOUT>300</MODBUS_TIMEOUT>"));

  BankImages after;
  ASSERT_TRUE(Compile_Configuration(files, after));
  EXPECT_EQ(after.Bank, before.Bank);
  EXPECT_EQ(after.Esp32_1, before.Esp32_1);
  EXPECT_EQ(after.Esp32_2, before.Esp32_2);
  // The values only the converter reads are really in the image: without them it differs.
  fs::remove(files.DaliAccessFile);
  BankImages without_devices;
  ASSERT_TRUE(Compile_Configuration(files, without_devices));
  EXPECT_NE(without_devices.Bank, before.Bank);
}

}  // namespace
}  // namespace qm::image
