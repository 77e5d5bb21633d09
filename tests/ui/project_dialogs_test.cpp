/*
 * Exercises the dialogs for creating and opening a project against a temporary projects folder.
 * The fixture prepares the application, the English texts and the folder; a test then adds project
 * folders, builds a dialog on the shared context and operates it by click or key. Results are read
 * from the dialog, the recorded message boxes, the file system and the active project held in
 * ui.state. Two parameterized suites cover refused names and the row preselected on opening. Both
 * dialogs are shown repeatedly in some tests, because their contents must be refreshed at each
 * showing and not just at construction.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <filesystem>

#include "core/app/projects.h"
#include "core/i18n/language_file.h"
#include "support/ui_context.h"
#include "ui/keyboard_access.h"
#include "ui/new_project_dialog.h"
#include "ui/open_conf_dialog.h"
#include "ui/shell_test_support.h"

namespace qm::ui {
namespace {

namespace fs = std::filesystem;
using test::RecordingBoxes;

// Gives each test its own context with an existing, empty projects folder.
class ProjectDialogsTest : public ::testing::Test {
 protected:
  // Widgets need a QApplication, so it is obtained here, before a test body builds its first
  // dialog. The texts are loaded here too, so the dialogs find the table filled.
  ProjectDialogsTest() {
    test::Test_Application();
    Init_Lang_Table(ui.state.Strings);
    fs::create_directories(ui.state.ProjectsDir);
  }

  // Creating a folder that already exists is not an error, so a test may call this twice with one
  // name.
  void Make_Project_Folder(const std::string& name) { fs::create_directories(ui.state.ProjectsDir / name); }

  test::UiTestContext ui;
};

// A name the dialog must refuse and the table index of the text it must report. Googletest finds
// PrintTo through the argument's type and prints the case name instead of the raw bytes of the
// struct.
struct RefusedName {
  const char* case_name;
  std::string name;
  int text_index;
  friend void PrintTo(const RefusedName& c, std::ostream* out) { *out << c.case_name; }
};

class NewProjectRefusalTest : public ProjectDialogsTest, public ::testing::WithParamInterface<RefusedName> {};

// A refused name is reported with its text, nothing is created, the dialog stays
// open with the typed name, and no project becomes active.
TEST_P(NewProjectRefusalTest, ReportsAndKeepsDialogOpen) {
  // Present in every case, though only "Existing" collides with it; the folder count before the
  // click is therefore 1.
  Make_Project_Folder("Alpha");
  TFNew_Project dialog(ui.context);
  dialog.show();
  dialog.E_New_Proj->setText(QString::fromStdString(GetParam().name));
  // Counts the direct entries of the projects folder, to be compared after the refusal. A
  // default-constructed iterator marks the end.
  const auto entries_before = std::distance(fs::directory_iterator(ui.state.ProjectsDir), fs::directory_iterator());

  // click() runs the connected handlers before it returns, so the outcome can be checked at once.
  dialog.Btn_OK->click();

  ASSERT_EQ(ui.boxes.shown.size(), 1u);
  EXPECT_EQ(ui.boxes.shown[0].kind, RecordingBoxes::Shown::Kind::Error);
  EXPECT_EQ(ui.boxes.shown[0].text, ui.state.Strings.Text(GetParam().text_index));
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(dialog.E_New_Proj->text().toStdString(), GetParam().name);
  EXPECT_EQ(std::distance(fs::directory_iterator(ui.state.ProjectsDir), fs::directory_iterator()), entries_before);
  EXPECT_FALSE(ui.state.Has_Active_Project());
}

// The last argument builds the test names from case_name, because googletest does not allow
// characters such as the "." and "/" of "../Escape" in them. That name would lead to a sibling of
// the projects folder and gets the same text as ".".
INSTANTIATE_TEST_SUITE_P(Names, NewProjectRefusalTest,
                         ::testing::Values(RefusedName{"Empty", "", kTextProjectNameEmpty},
                                           RefusedName{"Existing", "Alpha", kTextProjectFolderExists},
                                           RefusedName{"ReachesOutside", "../Escape", kTextProjectFolderNotCreated},
                                           RefusedName{"Dot", ".", kTextProjectFolderNotCreated}),
                         [](const auto& info) { return std::string(info.param.case_name); });

// The dialog does not create a missing projects folder on the way; it reports that the project
// folder could not be created.
TEST_F(ProjectDialogsTest, NewProjectWithoutProjectsFolderIsRefused) {
  fs::remove_all(ui.state.ProjectsDir);
  TFNew_Project dialog(ui.context);
  dialog.show();
  dialog.E_New_Proj->setText("Alpha");
  dialog.Btn_OK->click();
  EXPECT_EQ(ui.boxes.Last_Text(), ui.state.Strings.Text(kTextProjectFolderNotCreated));
  EXPECT_TRUE(dialog.isVisible());
}

// OK and the Enter key in the name field both create the folder with its bin folder,
// use the name as typed (blanks kept) and make the project active.
TEST_F(ProjectDialogsTest, NewProjectConfirmedByButtonOrEnter) {
  struct Case {
    std::string name;
    bool by_enter;
  };
  // Both cases share one state, so " Beta " starts with Alpha active and has to replace it. Its
  // blanks must survive in the folder name as well as in the active name.
  for (const Case& c : {Case{"Alpha", false}, Case{" Beta ", true}}) {
    SCOPED_TRACE(c.name);
    TFNew_Project dialog(ui.context);
    dialog.show();
    // Attached before the confirmation so that no signal is missed. A count of exactly 1 also
    // rules out Enter confirming twice, once through the field and once through a default button.
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    dialog.E_New_Proj->setText(QString::fromStdString(c.name));
    if (c.by_enter) {
      QTest::keyClick(dialog.E_New_Proj, Qt::Key_Return);
    } else {
      dialog.Btn_OK->click();
    }
    EXPECT_EQ(accepted.count(), 1);
    EXPECT_TRUE(ui.boxes.shown.empty());
    EXPECT_TRUE(fs::is_directory(ui.state.ProjectsDir / c.name / "bin"));
    EXPECT_EQ(ui.state.ActiveProjectName, c.name);
    EXPECT_EQ(ui.state.ActiveProjectDir, ui.state.ProjectsDir / c.name);
    EXPECT_EQ(ui.state.ParGenFile, ui.state.ProjectsDir / c.name / "ParGen.xml");
  }
}

TEST_F(ProjectDialogsTest, NewProjectFieldIsEmptiedAtEachShowing) {
  TFNew_Project dialog(ui.context);
  dialog.show();
  dialog.E_New_Proj->setText("left over");
  // Hides the dialog without destroying it, so the second show() meets the same field with its old
  // text.
  dialog.reject();
  dialog.show();
  EXPECT_TRUE(dialog.E_New_Proj->text().isEmpty());
}

// A starting state and the folder name expected to be selected; an empty `expected` means that no
// row is selected.
struct Preselection {
  const char* case_name;
  std::string active;  // folder name of the active project; empty for none
  std::vector<std::string> folders;
  std::string expected;
  friend void PrintTo(const Preselection& c, std::ostream* out) { *out << c.case_name; }
};

class OpenConfPreselectionTest : public ProjectDialogsTest, public ::testing::WithParamInterface<Preselection> {};

TEST_P(OpenConfPreselectionTest, PreselectsOnShow) {
  for (const std::string& folder : GetParam().folders) Make_Project_Folder(folder);
  // The state is set directly, without requiring the folder to exist, which is what makes the
  // "ActiveFolderGone" case possible.
  if (!GetParam().active.empty()) {
    ui.state.ActiveProjectName = GetParam().active;
    ui.state.ActiveProjectDir = ui.state.ProjectsDir / GetParam().active;
  }
  TFOpenConf dialog(ui.context);
  dialog.show();

  // The expected rows come from the same listing function, so the test does not depend on a
  // particular sort order.
  const std::vector<std::string> listed = List_Projects(ui.state.ProjectsDir);
  ASSERT_EQ(dialog.ListBox1->count(), static_cast<int>(listed.size()));
  EXPECT_EQ(dialog.Name_Conf, GetParam().expected);
  const int row = dialog.ListBox1->currentRow();
  // currentRow() is -1 when nothing is selected; that is mapped to an empty name before the index
  // is converted to an unsigned type.
  EXPECT_EQ(row < 0 ? std::string() : listed[static_cast<size_t>(row)], GetParam().expected);
}

// In "IgnoringCase" the active name "Alpha" matches the folder "ALPHA", and the folder's spelling
// is the one expected. In "ActiveFolderGone" nothing matches "Gone", so the choice falls back to
// the listed "Beta".
INSTANTIATE_TEST_SUITE_P(Lists, OpenConfPreselectionTest,
                         ::testing::Values(Preselection{"ActiveProject", "Beta", {"Beta"}, "Beta"},
                                           Preselection{"IgnoringCase", "Alpha", {"ALPHA"}, "ALPHA"},
                                           Preselection{"ActiveFolderGone", "Gone", {"Beta"}, "Beta"},
                                           Preselection{"EmptyList", "", {}, ""}),
                         [](const auto& info) { return std::string(info.param.case_name); });

// Three folders make the fallback distinguishable: it has to be row 0 of the listing, not just the
// only row there is.
TEST_F(ProjectDialogsTest, OpenConfWithoutActiveProjectPreselectsFirstListed) {
  for (const char* folder : {"Alpha", "Beta", "Gamma"}) Make_Project_Folder(folder);
  TFOpenConf dialog(ui.context);
  dialog.show();
  EXPECT_EQ(dialog.ListBox1->currentRow(), 0);
  EXPECT_EQ(dialog.Name_Conf, List_Projects(ui.state.ProjectsDir).front());
}

TEST_F(ProjectDialogsTest, EnterInOpenConfOpensTheSelectedProject) {
  for (const char* folder : {"Alpha", "Beta"}) Make_Project_Folder(folder);
  TFOpenConf dialog(ui.context);
  dialog.show();
  // Without an active project row 0 is preselected, so Down moves to row 1 and Return confirms the
  // second listed project.
  QTest::keyClick(dialog.ListBox1, Qt::Key_Down);
  QTest::keyClick(dialog.ListBox1, Qt::Key_Return);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.Name_Conf, List_Projects(ui.state.ProjectsDir)[1]);
}

// The list is read again at every showing; files are not listed; the choice follows
// the selection.
TEST_F(ProjectDialogsTest, OpenConfListIsRebuiltAtEachShowing) {
  Make_Project_Folder("Alpha");
  test::Write_File(ui.state.ProjectsDir / "notes.txt", "not a project");
  TFOpenConf dialog(ui.context);
  dialog.show();
  EXPECT_EQ(dialog.ListBox1->count(), 1);
  dialog.reject();

  // The folders are swapped while the dialog is hidden. The count stays 1, so only the name of the
  // item shows whether the list was read again.
  Make_Project_Folder("Beta");
  fs::remove_all(ui.state.ProjectsDir / "Alpha");
  dialog.show();
  ASSERT_EQ(dialog.ListBox1->count(), 1);
  EXPECT_EQ(dialog.ListBox1->item(0)->text(), "Beta");
  EXPECT_EQ(dialog.Name_Conf, "Beta");

  Make_Project_Folder("Gamma");
  dialog.reject();
  dialog.show();
  const std::vector<std::string> listed = List_Projects(ui.state.ProjectsDir);
  ASSERT_EQ(dialog.ListBox1->count(), 2);
  // Picks the row that is not current. Setting the current row again would emit no change signal,
  // and Name_Conf would prove nothing about following the selection.
  const int other = dialog.ListBox1->currentRow() == 0 ? 1 : 0;
  dialog.ListBox1->setCurrentRow(other);
  EXPECT_EQ(dialog.Name_Conf, listed[static_cast<size_t>(other)]);
}

TEST_F(ProjectDialogsTest, DialogTextsComeFromTheTable) {
  // Set before the dialogs are built and shown. The prefixes "N" and "O" reveal a text taken from
  // the other dialog's range.
  for (int index = 100; index <= 110; ++index) ui.state.Strings.Set(index, "N" + std::to_string(index));
  for (int index = 200; index <= 207; ++index) ui.state.Strings.Set(index, "O" + std::to_string(index));
  TFNew_Project new_project(ui.context);
  TFOpenConf open_conf(ui.context);
  new_project.show();
  open_conf.show();
  // Pairs each displayed text with its expected entry. The software code in both title lines is
  // compared with the constant kSoftwareCode, not with a table entry.
  const std::vector<std::pair<QString, std::string>> shown = {
      {new_project.windowTitle(), "N100"},
      {new_project.Title->L_Line->text(), "N101"},
      {new_project.L_New_Proj->text(), "N102"},
      {qm::ui::Shown_Text(new_project.Btn_OK->text()), "N103"},
      {qm::ui::Shown_Text(new_project.Btn_Cancel->text()), "N104"},
      {new_project.E_New_Proj->toolTip(), "N108"},
      {new_project.Btn_OK->toolTip(), "N109"},
      {new_project.Btn_Cancel->toolTip(), "N110"},
      {open_conf.windowTitle(), "O200"},
      {open_conf.Title->L_Line->text(), "O201"},
      {open_conf.L_List->text(), "O202"},
      {qm::ui::Shown_Text(open_conf.Btn_OK->text()), "O203"},
      {qm::ui::Shown_Text(open_conf.Btn_Cancel->text()), "O204"},
      {open_conf.ListBox1->toolTip(), "O205"},
      {open_conf.Btn_OK->toolTip(), "O206"},
      {open_conf.Btn_Cancel->toolTip(), "O207"},
      {new_project.Title->L_SW_Code->text(), kSoftwareCode},
      {open_conf.Title->L_SW_Code->text(), kSoftwareCode},
  };
  for (const auto& [text, expected] : shown) EXPECT_EQ(text.toStdString(), expected);
}

}  // namespace
}  // namespace qm::ui
