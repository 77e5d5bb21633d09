// What the compile does with hostile or broken files in the project: it reads only regular
// files inside the project folder, writes only into the project's own bin folder, and
// changes the three bank files only as a set.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#ifndef _WIN32
#include <sys/wait.h>
#endif

#include <csignal>

#include <cerrno>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <optional>
#include <string>
#include <thread>

#include "core/comm/par_gen_file.h"
#include "core/dali/dali_access.h"
#include "core/i18n/language_file.h"
#include "core/image/compile.h"
#include "core/platform/xml_document.h"
#include "support/file_bytes.h"
#ifndef _WIN32
#include "support/mount_namespace.h"
#endif
#include "support/posix_only.h"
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
  Status Compile() { return Compile_Configuration(Project_Files_In(project)).status(); }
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
  std::string New_Set() const {
    return std::string(kBankSize, 'n') + "|" + std::string(kEsp32_1Size, 'n') + "|" + std::string(kEsp32_2Size, 'n') +
           "|";
  }
  std::set<std::string> Project_Entries() const {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(project)) names.insert(entry.path().filename().string());
    return names;
  }
  // The folder's identity (Windows reports no inode: there the times alone tell).
  static ino_t Inode_Of(const fs::path& path) {
    struct stat status {};
    ::stat(path.string().c_str(), &status);
    return status.st_ino;
  }
  std::size_t Entries_In_Bin() const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(project / "bin"), {}));
  }

  test::TempWorkspace workspace;
  const fs::path project = workspace.Root() / "PROJECTS" / "Hall";
  const fs::path elsewhere = workspace.Root() / "elsewhere";
};

TEST_F(CompileFilesTest, OnlyRegularFilesInsideTheProjectAreRead) {
  QM_POSIX_ONLY("symbolic links, which std::filesystem makes none of on Windows");
  const fs::path par_gen = project / "ParGen.xml";
  fs::create_directories(elsewhere);
  std::ofstream(elsewhere / "ParGen.xml") << "<Par_Gen/>";
  std::ofstream(project / "kept.xml") << "<Par_Gen><MTCPs_IP1>11</MTCPs_IP1></Par_Gen>";
  const struct {
    const char* what;
    std::function<void()> arrange;
    const char* cause;  // empty: the compile goes on
  } cases[] = {
#ifndef _WIN32
      {"a FIFO, which would block for ever", [&] { ASSERT_EQ(::mkfifo(par_gen.c_str(), 0600), 0); }, "FIFO"},
#endif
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
  QM_POSIX_ONLY("file modes that refuse reading");
#ifndef _WIN32
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  fs::permissions(project / "ParGen.xml", fs::perms::none);
  const Status compiled = Compile();
  ASSERT_FALSE(compiled.ok());
  EXPECT_THAT(compiled.message(), HasSubstr("ParGen.xml: Permission denied"));
#endif
}

TEST_F(CompileFilesTest, ABinThatLeadsOutOfTheProjectIsRefusedAndOneInsideIsUsed) {
  QM_POSIX_ONLY("symbolic links, which std::filesystem makes none of on Windows");
  fs::remove(project / "bin");
  fs::create_directories(elsewhere);
  fs::create_directory_symlink(elsewhere, project / "bin");
  const auto refused = Write_Bank_Files(project, Images_Of(1));
  ASSERT_FALSE(refused.ok());
  EXPECT_THAT(refused.message(), HasSubstr((project / "bin").string()));
  EXPECT_THAT(refused.message(), HasSubstr("leads out of its folder"));
  EXPECT_TRUE(fs::is_empty(elsewhere)) << "nothing written where the link points";

  fs::remove(project / "bin");
  fs::create_directory(project / "output");
  fs::create_directory_symlink("output", project / "bin");
  const auto written = Write_Bank_Files(project, Images_Of(1));
  EXPECT_TRUE(written.ok()) << written.message();
  EXPECT_EQ(fs::file_size(project / "output" / kBankFileName), kBankSize);
}

TEST_F(CompileFilesTest, TheBankFilesChangeOnlyAsASet) {
  std::ofstream(project / "bin" / "notes.txt") << "the user's own";
  fs::permissions(project / "bin", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  ASSERT_TRUE(Write_Bank_Files(project, Images_Of('o')).ok());
  const std::string old_set = Bank_Set();

  const auto exchange_fails = [](const char*, const char*) {
    errno = EIO;
    return -1;
  };
  const auto failed = Write_Bank_Files(project, Images_Of('n'), exchange_fails);
  ASSERT_FALSE(failed.ok());
  EXPECT_THAT(failed.message(), HasSubstr("Input/output error"));
  EXPECT_EQ(Bank_Set(), old_set) << "the old set stays whole";
  EXPECT_EQ(Entries_In_Bin(), 4u);
  EXPECT_EQ(Project_Entries(), (std::set<std::string>{"ParGen.xml", "bin"})) << "no new folder is left";

  // A file system that cannot exchange folders: bin is set aside and the new one takes its place.
  const auto cannot_exchange = [](const char*, const char*) {
    errno = EINVAL;
    return -1;
  };
  const auto renamed = Write_Bank_Files(project, Images_Of('n'), cannot_exchange);
  ASSERT_TRUE(renamed.ok()) << renamed.message();
  EXPECT_EQ(Bank_Set(), New_Set());
  EXPECT_EQ(test::Read_File(project / "bin" / "notes.txt"), "the user's own");
#ifndef _WIN32
  EXPECT_EQ(fs::status(project / "bin").permissions() & fs::perms::all,
            fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec) << "bin keeps its mode";
#endif
  EXPECT_EQ(Project_Entries(), (std::set<std::string>{"ParGen.xml", "bin"}));
}

TEST_F(CompileFilesTest, ABinSetAsideByACrashComesBackAtTheNextWrite) {
  ASSERT_TRUE(Write_Bank_Files(project, Images_Of('o')).ok());
  // What a kill between the two renames leaves: the old bin aside, the new copy whole, no bin.
  fs::rename(project / "bin", project / ".bin.old-a1b2c3");
  fs::create_directory(project / ".bin.set-d4e5f6");
  std::ofstream(project / ".bin.set-d4e5f6" / kBankFileName) << "half";
  const auto written = Write_Bank_Files(project, Images_Of('n'));
  ASSERT_TRUE(written.ok()) << written.message();
  EXPECT_EQ(Bank_Set(), New_Set());
  EXPECT_EQ(Project_Entries(), (std::set<std::string>{"ParGen.xml", "bin"}));
}

TEST_F(CompileFilesTest, UnchangedBankFilesAreNotRewritten) {
  ASSERT_EQ(*Write_Bank_Files(project, Images_Of('o')), SetWrite::Written);
  const fs::file_time_type before = fs::last_write_time(project / "bin" / kBankFileName);
  const auto inode_before = Inode_Of(project / "bin");
  EXPECT_EQ(*Write_Bank_Files(project, Images_Of('o')), SetWrite::Unchanged);
  EXPECT_EQ(fs::last_write_time(project / "bin" / kBankFileName), before);
  EXPECT_EQ(Inode_Of(project / "bin"), inode_before);

  std::ofstream(project / "bin" / kEsp32_2FileName, std::ios::app) << "x";
  EXPECT_EQ(*Write_Bank_Files(project, Images_Of('o')), SetWrite::Written) << "one file differs: all three anew";
}

// A bank file that differs from its new bytes in any way, however little, has the whole set
// written anew, whole.
TEST_F(CompileFilesTest, ABankFileOfOtherBytesHasTheSetWritten) {
  const auto rewrite = [](const fs::path& path, const std::function<void(std::string&)>& change) {
    std::string bytes = test::Read_File(path);
    change(bytes);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  };
  const struct {
    const char* what;
    const char* file;
    std::function<void(std::string&)> change;  // none: the file is removed
  } cases[] = {
      {"the last byte other", kEsp32_2FileName, [](std::string& bytes) { bytes.back() = 'x'; }},
      {"the first byte other", kBankFileName, [](std::string& bytes) { bytes.front() = 'x'; }},
      {"one byte short", kEsp32_1FileName, [](std::string& bytes) { bytes.pop_back(); }},
      {"one byte more", kBankFileName, [](std::string& bytes) { bytes += 'o'; }},
      {"empty", kEsp32_2FileName, [](std::string& bytes) { bytes.clear(); }},
      {"missing", kEsp32_1FileName, nullptr},
  };
  const std::string old_set =
      std::string(kBankSize, 'o') + "|" + std::string(kEsp32_1Size, 'o') + "|" + std::string(kEsp32_2Size, 'o') + "|";
  for (const auto& c : cases) {
    ASSERT_TRUE(Write_Bank_Files(project, Images_Of('o')).ok());
    if (c.change) {
      rewrite(project / "bin" / c.file, c.change);
    } else {
      fs::remove(project / "bin" / c.file);
    }
    const auto written = Write_Bank_Files(project, Images_Of('o'));
    ASSERT_TRUE(written.ok()) << c.what << ": " << written.message();
    EXPECT_EQ(*written, SetWrite::Written) << c.what;
    EXPECT_EQ(Bank_Set(), old_set) << c.what;
  }
}

TEST_F(CompileFilesTest, AFolderInsideBinIsRefusedBeforeAnythingIsWritten) {
  ASSERT_TRUE(Write_Bank_Files(project, Images_Of('o')).ok());
  fs::create_directory(project / "bin" / "old");
  const auto refused = Write_Bank_Files(project, Images_Of('n'));
  ASSERT_FALSE(refused.ok());
  EXPECT_THAT(refused.message(), HasSubstr("the folder old"));
  EXPECT_EQ(Bank_Set(), std::string(kBankSize, 'o') + "|" + std::string(kEsp32_1Size, 'o') + "|" +
                            std::string(kEsp32_2Size, 'o') + "|");
  EXPECT_EQ(Project_Entries(), (std::set<std::string>{"ParGen.xml", "bin"}));
}

// A folder where a bank file belongs is refused as any folder in bin is: it stays with what
// it holds, and no copy of bin is left beside it.
TEST_F(CompileFilesTest, AFolderInThePlaceOfABankFileIsRefusedAndStays) {
  fs::create_directory(project / "bin" / kBankFileName);
  std::ofstream(project / "bin" / kBankFileName / "notes.txt") << "the user's own";
  for (int write = 0; write < 2; ++write) {
    const auto refused = Write_Bank_Files(project, Images_Of('n'));
    ASSERT_FALSE(refused.ok());
    EXPECT_THAT(refused.message(), HasSubstr(std::string("the folder ") + kBankFileName));
    EXPECT_EQ(test::Read_File(project / "bin" / kBankFileName / "notes.txt"), "the user's own");
    EXPECT_EQ(Project_Entries(), (std::set<std::string>{"ParGen.xml", "bin"})) << "write " << write;
  }
}

#ifndef _WIN32
// Writes of the set from 'o' to 'n' and back, each killed at a random moment within its
// usual length; every set read after a kill is whole, and the next write clears the rest.
std::string Kill_Writes_At_Random(const fs::path& project, int runs) {
  const auto images_of = [](std::uint8_t fill) {
    return BankImages{std::vector<std::uint8_t>(kBankSize, fill), std::vector<std::uint8_t>(kEsp32_1Size, fill),
                      std::vector<std::uint8_t>(kEsp32_2Size, fill)};
  };
  const auto set_of = [](std::uint8_t fill) {
    return std::string(kBankSize, fill) + std::string(kEsp32_1Size, fill) + std::string(kEsp32_2Size, fill);
  };
  const auto read_set = [&] {
    std::string set;
    for (const char* name : {kBankFileName, kEsp32_1FileName, kEsp32_2FileName}) {
      set += test::Read_File(project / "bin" / name);
    }
    return set;
  };
  fs::create_directories(project / "bin");
  if (!Write_Bank_Files(project, images_of('o'))) return "the first write failed";
  // Each write runs in a child of its own; under a sanitizer the fork alone can outlast the write.
  const auto start_writer = [&](std::uint8_t fill) {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(Write_Bank_Files(project, images_of(fill)).ok() ? 0 : 1);
    return child;
  };
  // The usual length of a write as the kills below meet it, from its fork to its end.
  const auto start = std::chrono::steady_clock::now();
  for (std::uint8_t fill : {'n', 'o', 'n', 'o'}) {
    const pid_t child = start_writer(fill);
    if (child < 0) return "no fork";
    ::waitpid(child, nullptr, 0);
  }
  const auto length = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start) / 4;
  std::mt19937 random(40516);
  int completed = 0, interrupted = 0;
  // The reach of the kills follows the writes as the machine's load changes their length: a
  // write that completed draws it in, an interrupted one lets it out, so both stay frequent.
  double reach = static_cast<double>(length.count()) * 5 / 4 + 1;
  for (int run = 0; run < runs; ++run) {
    const std::uint8_t target = run % 2 == 0 ? 'n' : 'o';
    const pid_t child = start_writer(target);
    if (child < 0) return "no fork";
    std::this_thread::sleep_for(std::chrono::microseconds(random() % (static_cast<std::uint64_t>(reach) + 1)));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    const std::string seen = read_set();
    if (seen != set_of('o') && seen != set_of('n')) return "run " + std::to_string(run) + ": a mixed or missing set";
    const bool write_completed = seen == set_of(target);
    (write_completed ? completed : interrupted)++;
    reach *= write_completed ? 0.97 : 1.03;
    if (!Write_Bank_Files(project, images_of(target))) return "run " + std::to_string(run) + ": the next write failed";
    if (std::distance(fs::directory_iterator(project.parent_path()), {}) != 1 ||
        std::distance(fs::directory_iterator(project), {}) != 1) {
      return "run " + std::to_string(run) + ": the next write left a copy of bin behind";
    }
  }
  // Kills that all came too early or too late would prove nothing.
  if (completed < runs / 20 || interrupted < runs / 20) {
    return std::to_string(completed) + " writes completed and " + std::to_string(interrupted) + " interrupted";
  }
  return "";
}

#endif

TEST(BankSetUnderKills, AKillAtAnyMomentLeavesAWholeSet) {
  QM_POSIX_ONLY("fork, SIGKILL and a private tmpfs");
#ifndef _WIN32
  test::TempWorkspace workspace;
  const fs::path mount = workspace.Root() / "memory";
  fs::create_directories(mount);
  const fs::path project = mount / "Hall";
  // On a memory file system the thousand writes take a second; a kill leaves there what it leaves on disk.
  std::optional<std::string> faults = test::Run_In_Private_Tmpfs(mount, [&] { return Kill_Writes_At_Random(project, 1000); });
  if (!faults) faults = Kill_Writes_At_Random(project, 1000);
  EXPECT_EQ(*faults, "");
#endif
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
  const Result<BankImages> before_compiled = Compile_Configuration(files);
  ASSERT_TRUE(before_compiled.ok()) << before_compiled.message();
  const BankImages& before = *before_compiled;

  UiStrings strings;
  Init_Lang_Table(strings);
  dali::DaliTables tables;
  ASSERT_TRUE(dali::Open_Dali_Tables(tables, files.DaliAccessFile, files.Dali2AccessFile, strings));
  ASSERT_TRUE(dali::Save_Dali_Tables(tables, files.DaliAccessFile, files.Dali2AccessFile));
  const Result<ParGenFileRead> communication = Read_ParGen_For_Window(files.ParGenFile);
  ASSERT_TRUE(communication.ok());
  ASSERT_TRUE(Write_ParGen_File(communication->values, files.ParGenFile, communication->kept.get()));
  EXPECT_THAT(test::Read_File(files.ParGenFile), HasSubstr("<MODBUS_TIMEOUT>300</MODBUS_TIMEOUT>"));

  const Result<BankImages> after_compiled = Compile_Configuration(files);
  ASSERT_TRUE(after_compiled.ok()) << after_compiled.message();
  const BankImages& after = *after_compiled;
  EXPECT_EQ(after.Bank, before.Bank);
  EXPECT_EQ(after.Esp32_1, before.Esp32_1);
  EXPECT_EQ(after.Esp32_2, before.Esp32_2);
  // The values only the converter reads are really in the image: without them it differs.
  fs::remove(files.DaliAccessFile);
  const Result<BankImages> without_devices_compiled = Compile_Configuration(files);
  ASSERT_TRUE(without_devices_compiled.ok()) << without_devices_compiled.message();
  const BankImages& without_devices = *without_devices_compiled;
  EXPECT_NE(without_devices.Bank, before.Bank);
}

}  // namespace
}  // namespace qm::image
