#include "ui/main_window.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <charconv>
#include <csignal>
#include <filesystem>
#include <memory>
#include <pugixml.hpp>
#include <sstream>
#include <thread>

#include "core/app/projects.h"
#include "core/app/settings.h"
#include "core/app/startup.h"
#include "core/app/version_check.h"
#include "core/i18n/language_file.h"
#include "core/report/handover_fields.h"
#include "support/full_project.h"
#include "support/scoped_locale.h"
#include "support/ui_context.h"
#include "ui/about_dialog.h"
#include "ui/boot_dialog.h"
#include "ui/dali_access_window.h"
#include "ui/handover_dialog.h"
#include "ui/keyboard_access.h"
#include "ui/new_project_dialog.h"
#include "ui/open_conf_dialog.h"
#include "ui/message_box_test_support.h"
#include "ui/par_gen_window.h"
#include "ui/qt_message_boxes.h"
#include "ui/shell_test_support.h"
#include "ui/soft_options_dialog.h"
#include "core/platform/termination_requests.h"
#include "ui/termination_signals.h"

namespace qm::ui {
namespace {

namespace fs = std::filesystem;
using test::WhenModal;

// Any loopback address will do: the fake HTTP client never sends anything.
constexpr const char* kTestWebServer = "http://127.0.0.1:8080";

const char* kBothChecksAllowed =
    "<Conf_Settings><lastinternet><enable_internet>1</enable_internet><enable_update>1</enable_update>"
    "</lastinternet></Conf_Settings>";

class MainWindowTest : public ::testing::Test {
 protected:
  MainWindowTest() {
    test::Test_Application();
    ui.state.MakerWebServer = kTestWebServer;
  }

  TFQuillmereFirmWare& Start() {
    window = std::make_unique<TFQuillmereFirmWare>(ui.context);
    window->show();
    return *window;
  }

  fs::path Settings_File() const { return ui.workspace.Root() / "Quillmere.xml"; }

  // Clicks `button`; whatever modal window it opens is closed without confirming.
  QWidget* Click_And_Dismiss(QAbstractButton* button) {
    WhenModal dismiss([](QWidget& modal) { static_cast<QDialog&>(modal).done(QDialog::Rejected); });
    button->click();
    return dismiss.Seen();
  }

  // Clicks the report button and writes the report with the handover details as they stand.
  void Click_Report() {
    bool asked = false;
    WhenModal write([&](QWidget& modal) {
      auto* details = dynamic_cast<HandoverDialog*>(&modal);
      ASSERT_TRUE(details) << "the handover details come first";
      asked = true;
      details->Btn_OK->click();
    });
    window->Btn_Report->click();
    EXPECT_TRUE(asked) << "the handover details come first";
  }

  // Clicks Btn_New and confirms `name` in the new-project dialog.
  void Create_Project_Through_Dialog(const std::string& name) {
    WhenModal confirm([&](QWidget&) {
      window->FNew_Project->E_New_Proj->setText(QString::fromStdString(name));
      window->FNew_Project->Btn_OK->click();
    });
    window->Btn_New->click();
    ASSERT_EQ(confirm.Seen(), window->FNew_Project);
  }

  test::UiTestContext ui;
  std::unique_ptr<TFQuillmereFirmWare> window;
};

TEST_F(MainWindowTest, FirstStartInEmptyWorkspace) {
  TFQuillmereFirmWare& w = Start();
  for (const char* folder : {"MASTER", "PROJECTS", "LANGUAGE"})
    EXPECT_TRUE(fs::is_directory(ui.workspace.Root() / folder));
  EXPECT_EQ(w.windowTitle().toStdString(), kWindowTitle);
  EXPECT_EQ(w.L_SW_Code->text().toStdString(), kSoftwareCode);
  EXPECT_EQ(w.L_SW_Desc->text().toStdString(), kSoftwareDescription);
  EXPECT_EQ(w.L_Name_Conf->text().toStdString(), "None Configuration Opened ");
  EXPECT_EQ(w.L_Name_Conf_L2->text().toStdString(), "Use Step1 to open or create new configuration");
  EXPECT_FALSE(w.LL_Update->isVisible());
  EXPECT_FALSE(w.Timer_Update->isActive());
  EXPECT_TRUE(ui.boxes.shown.empty());
}

// The other windows exist from the start, created in their fixed order.
TEST_F(MainWindowTest, CreatesTheOtherWindowsInOrder) {
  TFQuillmereFirmWare& w = Start();
  std::vector<QDialog*> dialogs;
  for (QObject* child : w.children()) {
    if (auto* dialog = qobject_cast<QDialog*>(child)) dialogs.push_back(dialog);
  }
  const std::vector<QDialog*> expected = {w.FNew_Project, w.FOpenConf,    w.FAbout, w.FSoftOptions,
                                          w.FParGen,      w.FDALI_Access, w.FBoot};
  EXPECT_EQ(dialogs, expected);
  for (QDialog* dialog : dialogs) EXPECT_FALSE(dialog->isVisible());
}

TEST_F(MainWindowTest, LayOut) {
  TFQuillmereFirmWare& w = Start();
  const int last_row_top = w.Btn_CreateBin->y();
  EXPECT_EQ(w.size(), QSize(694, last_row_top + 152));
  EXPECT_EQ(w.minimumSize(), w.maximumSize());
  EXPECT_EQ(w.Shape1->geometry(), QRect(10, last_row_top + 51, 674, 1));
  const std::vector<QWidget*> rows = {w.L_Begin, w.L_Step_1, w.L_Step_2, w.L_Step_3, w.L_Step_4};
  for (size_t row = 1; row < rows.size(); ++row) EXPECT_EQ(rows[row]->y() - rows[row - 1]->y(), 44);
  EXPECT_EQ(w.L_Step_4->y(), last_row_top);
  EXPECT_EQ(w.L_Velkor->y(), w.L_Step_4->y());
  EXPECT_EQ(w.Btn_New->y(), w.Btn_Open->y());
  EXPECT_LT(w.Btn_New->geometry().right(), w.Btn_Open->x());
  for (QWidget* button : {w.Btn_Info, w.Btn_Opz, w.Btn_Close}) {
    EXPECT_TRUE(w.rect().contains(button->geometry()));
    EXPECT_GT(button->x(), w.width() / 2);
  }
}

// The report button sits in the band under the line; nothing laid out before it moves.
TEST_F(MainWindowTest, ReportButtonLiesUnderTheLine) {
  TFQuillmereFirmWare& w = Start();
  EXPECT_GT(w.Btn_Report->y(), w.Shape1->y());
  EXPECT_TRUE(w.rect().contains(w.Btn_Report->geometry()));
  for (QWidget* other : std::initializer_list<QWidget*>{w.Btn_CreateBin, w.L_Velkor, w.Shape1, w.L_Step_4}) {
    EXPECT_FALSE(w.Btn_Report->geometry().intersects(other->geometry())) << other->objectName().toStdString();
  }
  EXPECT_EQ(qm::ui::Shown_Text(w.Btn_Report->text()), "Commissioning Report");
}

TEST_F(MainWindowTest, ReportButtonSavesHtmlOrPdfOfTheActiveProject) {
  TFQuillmereFirmWare& w = Start();
  std::vector<std::string> suggested;
  std::string answer;
  w.Choose_Report_File = [&](const std::string& path) {
    suggested.push_back(path);
    return answer;
  };
  Click_And_Dismiss(w.Btn_Report);
  EXPECT_EQ(ui.boxes.Last_Text(), "Error! Project not Valid");
  EXPECT_TRUE(suggested.empty());

  Create_Project_Through_Dialog("Alpha");
  ui.boxes.shown.clear();
  const fs::path html = ui.workspace.Root() / "alpha.html";
  const fs::path pdf = ui.workspace.Root() / "alpha.pdf";
  for (const fs::path& path : {html, pdf}) {
    answer = path.string();
    Click_Report();
  }
  ASSERT_EQ(suggested.size(), 2U);
  EXPECT_EQ(suggested[0], (ui.state.ProjectsDir / "Alpha" / "Alpha_report.html").string());
  EXPECT_TRUE(ui.boxes.shown.empty()) << ui.boxes.Last_Text();
  EXPECT_NE(test::Read_File(html).find("<h1>Commissioning Report</h1>"), std::string::npos);
  EXPECT_EQ(test::Read_File(pdf).rfind("%PDF-", 0), 0U);

  answer = "";  // cancelled: nothing happens
  Click_Report();
  EXPECT_TRUE(ui.boxes.shown.empty());
  answer = (ui.workspace.Root() / "no such folder" / "alpha.html").string();
  Click_Report();
  ASSERT_EQ(ui.boxes.shown.size(), 1U);
  EXPECT_EQ(ui.boxes.shown[0].text.rfind("The report could not be saved:\n", 0), 0U) << ui.boxes.shown[0].text;
}

// The report button asks for the handover details, typed with the keyboard, keeps them in
// the project's Report.xml and puts them in the report; Escape writes nothing.
TEST_F(MainWindowTest, ReportAsksTheHandoverDetailsAndKeepsThemInTheProject) {
  TFQuillmereFirmWare& w = Start();
  Create_Project_Through_Dialog("Alpha");
  const fs::path project = ui.state.ProjectsDir / "Alpha";
  const fs::path html = ui.workspace.Root() / "alpha.html";
  int asked = 0;
  w.Choose_Report_File = [&](const std::string&) {
    ++asked;
    return html.string();
  };
  bool typed = false;
  WhenModal type([&](QWidget& modal) {
    typed = true;
    auto& details = dynamic_cast<HandoverDialog&>(modal);
    QTest::keyClicks(details.E_Fields[report::kSite], "Hall 7");
    QTest::keyClicks(details.E_Notes, "first line");
    QTest::keyClick(details.E_Notes, Qt::Key_Return);
    QTest::keyClicks(details.E_Notes, "second line");
    QTest::keyClicks(details.E_Fields[report::kInstaller], "A. Installer");
    QTest::keyClick(details.E_Fields[report::kInstaller], Qt::Key_Return);
  });
  w.Btn_Report->click();
  ASSERT_TRUE(typed);
  EXPECT_EQ(asked, 1);
  Result<report::HandoverFields> kept = report::Read_Handover_Fields(project);
  ASSERT_TRUE(kept.ok()) << kept.message();
  EXPECT_EQ(kept->values[report::kSite], "Hall 7");
  EXPECT_EQ(kept->values[report::kInstaller], "A. Installer");
  EXPECT_EQ(kept->values[report::kNotes], "first line\nsecond line");
  EXPECT_NE(test::Read_File(html).find("<th>Site</th><td>Hall 7</td>"), std::string::npos);

  WhenModal escape([](QWidget& modal) {
    auto& details = dynamic_cast<HandoverDialog&>(modal);
    EXPECT_EQ(details.E_Fields[report::kSite]->text(), "Hall 7") << "the kept details are shown";
    QTest::keyClicks(details.E_Fields[report::kSite], " east");
    QTest::keyClick(&details, Qt::Key_Escape);
  });
  w.Btn_Report->click();
  EXPECT_EQ(asked, 1) << "no file is asked for";
  kept = report::Read_Handover_Fields(project);
  ASSERT_TRUE(kept.ok()) << kept.message();
  EXPECT_EQ(kept->values[report::kSite], "Hall 7");
  EXPECT_TRUE(ui.boxes.shown.empty()) << ui.boxes.Last_Text();
}

// The handover details from the keyboard alone: each button has an Alt letter of its own
// in every shipped language; Cancel's letter writes nothing, Write Report's writes the report.
TEST_F(MainWindowTest, HandoverDetailsAreAnsweredByTheAltLettersOfTheirButtons) {
  TFQuillmereFirmWare& w = Start();
  Create_Project_Through_Dialog("Alpha");
  const fs::path html = ui.workspace.Root() / "alpha.html";
  int asked = 0;
  w.Choose_Report_File = [&](const std::string&) {
    ++asked;
    return html.string();
  };
  struct Case {
    const char* language;
    QPushButton* HandoverDialog::*button;
    int files_asked;
  };
  const Case cases[] = {{"English", &HandoverDialog::Btn_Cancel, 0},
                        {"English", &HandoverDialog::Btn_OK, 1},
                        {"Italiano", &HandoverDialog::Btn_Cancel, 1},
                        {"Italiano", &HandoverDialog::Btn_OK, 2},
                        {"Deutsch", &HandoverDialog::Btn_OK, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.language) + " " + (c.files_asked == asked ? "cancel" : "write"));
    Init_Lang_Table(ui.state.Strings);
    if (std::string(c.language) != "English") {
      const fs::path file = fs::path(QM_BIN_DIR) / "LANGUAGE" / (std::string(c.language) + ".lng");
      ASSERT_TRUE(Read_Lang_File(ui.state.Strings, file));
    }
    bool pressed = false;
    WhenModal press([&](QWidget& modal) {
      auto& details = dynamic_cast<HandoverDialog&>(modal);
      const QChar ok = test::Mnemonic_Of(details.Btn_OK->text());
      const QChar cancel = test::Mnemonic_Of(details.Btn_Cancel->text());
      EXPECT_FALSE(ok.isNull()) << details.Btn_OK->text().toStdString();
      EXPECT_FALSE(cancel.isNull()) << details.Btn_Cancel->text().toStdString();
      EXPECT_NE(ok, cancel);
      const QChar letter = test::Mnemonic_Of((details.*c.button)->text());
      EXPECT_TRUE(QTest::qWaitForWindowActive(&details));
      if (letter >= 'a' && letter <= 'z' && QApplication::focusWidget()) {
        QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(Qt::Key_A + (letter.unicode() - 'a')),
                        Qt::AltModifier);
        pressed = true;
      }
      // A mnemonic shows its click for a moment before the button acts.
      if (!QTest::qWaitFor([&] { return !details.isVisible(); })) details.reject();
    });
    w.Btn_Report->click();
    ASSERT_TRUE(pressed);
    EXPECT_EQ(asked, c.files_asked);
  }
  EXPECT_TRUE(fs::is_regular_file(html));
}

// The real save dialog of the report: a name typed without an extension takes the kind
// chosen, so "site" with the PDF kind is site.pdf holding a PDF. Before, it was a file
// "site" holding HTML.
TEST_F(MainWindowTest, AReportNameTypedWithoutExtensionTakesTheKindChosen) {
  TFQuillmereFirmWare& w = Start();
  Create_Project_Through_Dialog("Alpha");
  bool typed = false;
  QTimer file_dialog;
  file_dialog.setInterval(5);
  QObject::connect(&file_dialog, &QTimer::timeout, &file_dialog, [&] {
    if (auto* details = qobject_cast<HandoverDialog*>(QApplication::activeModalWidget())) {
      details->Btn_OK->click();
      return;
    }
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    file_dialog.stop();
    auto* kinds = dialog->findChild<QComboBox*>("fileTypeCombo");
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    if (kinds && name) {
      typed = true;
      kinds->setFocus();
      QTest::keyClick(kinds, Qt::Key_Down);
      name->setFocus();
      name->selectAll();
      QTest::keyClicks(name, "site");  // in the project folder, where the dialog opens
      QTest::keyClick(name, Qt::Key_Return);
    }
    if (dialog->isVisible()) dialog->reject();
  });
  file_dialog.start();
  QTest::mouseClick(w.Btn_Report, Qt::LeftButton);
  EXPECT_TRUE(typed);
  EXPECT_FALSE(fs::exists(ui.state.ActiveProjectDir / "site"));
  EXPECT_EQ(test::Read_File(ui.state.ActiveProjectDir / "site.pdf").substr(0, 5), "%PDF-");
  EXPECT_TRUE(ui.boxes.shown.empty()) << ui.boxes.Last_Text();
}

// The numbers of the picture, one by one: what its attributes hold besides words.
std::vector<std::string> Picture_Numbers(const pugi::xml_node& svg) {
  std::vector<std::string> numbers;
  for (const pugi::xpath_node& node : svg.select_nodes(".//@*")) {
    const std::string name = node.attribute().name();
    if (name == "class" || name == "xmlns") continue;
    std::string value = node.attribute().value();
    for (char& c : value) {
      if (c == 'M' || c == 'C') c = ' ';
    }
    std::istringstream words(value);
    for (std::string word; words >> word;) {
      if (word.ends_with("pt")) word.resize(word.size() - 2);  // a piece's width and height
      numbers.push_back(word);
    }
  }
  return numbers;
}

bool Is_Plain_Number(const std::string& text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

// The windowed program runs in the user's locale; the report it saves must not follow it.
TEST_F(MainWindowTest, ReportSavedUnderACommaLocaleIsWellFormedWithPlainNumbers) {
  ASSERT_TRUE(test::Write_Full_Project(ui.state.ProjectsDir / "Full"));
  TFQuillmereFirmWare& w = Start();
  qm::Open_Project(ui.state, "Full");
  fs::path target;
  w.Choose_Report_File = [&](const std::string&) { return target.string(); };
  target = ui.workspace.Root() / "c.html";
  {
    test::ScopedLocale c_locale("C.UTF-8");
    Click_Report();
  }
  const std::string reference = test::Read_File(target);
  for (const char* name : test::kCommaLocales) {
    SCOPED_TRACE(name);
    test::ScopedLocale locale(name);
    if (!locale.Active()) GTEST_SKIP() << test::Locale_Missing(name);
    target = ui.workspace.Root() / (std::string(name) + ".html");
    Click_Report();
    const std::string html = test::Read_File(target);
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_string(html.c_str(), pugi::parse_default | pugi::parse_doctype);
    ASSERT_TRUE(parsed) << parsed.description() << " at " << parsed.offset;
    std::vector<std::string> numbers;
    for (const pugi::xpath_node& piece : doc.select_nodes("//*[local-name()='svg']")) {
      const std::vector<std::string> of_piece = Picture_Numbers(piece.node());
      numbers.insert(numbers.end(), of_piece.begin(), of_piece.end());
    }
    EXPECT_GT(numbers.size(), 5000U);
    for (const std::string& number : numbers) ASSERT_TRUE(Is_Plain_Number(number)) << number;
    EXPECT_TRUE(html == reference) << "differs from the report saved under C.UTF-8";
  }
  EXPECT_TRUE(ui.boxes.shown.empty()) << ui.boxes.Last_Text();
}

// Every text of the window follows the language; the caption, the code and the
// description do not. Also the dialogs take the new texts.
TEST_F(MainWindowTest, ChangeLanguageRetextsAllWindows) {
  TFQuillmereFirmWare& w = Start();
  ui.http.body = "VER. 1.106";
  w.Timer_UpdateTimer();
  std::string language;
  for (int index : {0, 1, 2, 3, 4, 9, 10, 11, 12, 13, 14, 15, 16, 17, 19, 20, 21, 22, 23, 24, 25, 26, 100, 200}) {
    language += "STR" + std::to_string(index) + " = T" + std::to_string(index) + "\n";
  }
  test::Write_File(ui.state.LanguageDir / "Testese.lng", language);
  ui.state.LanguageName = "Testese";
  Load_Language(ui.state);
  w.Change_Language();

  const auto T = [](int index) { return "T" + std::to_string(index); };
  const std::vector<std::pair<QString, std::string>> shown = {
      {w.L_Begin->text(), T(0)},
      {w.L_Step_1->text(), T(1)},
      {w.L_Step_2->text(), T(2)},
      {w.L_Step_3->text(), T(3)},
      {w.L_Step_4->text(), T(4)},
      {w.L_Name_Conf->text(), T(9)},
      {w.L_Name_Conf_L2->text(), T(10)},
      {w.Btn_Info->toolTip(), T(12)},
      {w.Btn_Opz->toolTip(), T(13)},
      {w.Btn_Close->toolTip(), T(14)},
      {qm::ui::Shown_Text(w.Btn_New->text()), T(15)},
      {qm::ui::Shown_Text(w.Btn_Open->text()), T(16)},
      {qm::ui::Shown_Text(w.Btn_CreateBin->text()), T(17)},
      {qm::ui::Shown_Text(w.Btn_Prm_Gen->text()), T(20)},
      {qm::ui::Shown_Text(w.Btn_DALI_Access->text()), T(21)},
      {w.Btn_New->toolTip(), T(22)},
      {w.Btn_Open->toolTip(), T(23)},
      {w.Btn_Prm_Gen->toolTip(), T(24)},
      {w.Btn_DALI_Access->toolTip(), T(25)},
      {w.Btn_CreateBin->toolTip(), T(26)},
      {w.FNew_Project->windowTitle(), T(100)},
      {w.FOpenConf->windowTitle(), T(200)},
      {w.windowTitle(), kWindowTitle},
      {w.L_SW_Code->text(), kSoftwareCode},
      {w.L_SW_Desc->text(), kSoftwareDescription},
  };
  for (const auto& [text, expected] : shown) EXPECT_EQ(text.toStdString(), expected);
  EXPECT_TRUE(w.LL_Update->text().contains("T19"));

  ui.state.ActiveProjectName = "Alpha";
  ui.state.ActiveProjectDir = ui.state.ProjectsDir / "Alpha";
  w.Set_Lang();
  EXPECT_EQ(w.L_Name_Conf->text().toStdString(), T(11));
  EXPECT_EQ(w.L_Name_Conf_L2->text().toStdString(), "Alpha");
}

// A language chosen in the options dialog re-texts the main window at once.
TEST_F(MainWindowTest, LanguageChosenInOptionsRetextsMainWindow) {
  fs::create_directories(ui.workspace.Root() / "LANGUAGE");
  test::Write_File(ui.workspace.Root() / "LANGUAGE" / "Testese.lng", "STR0 = T0\nSTR100 = T100\n");
  TFQuillmereFirmWare& w = Start();
  ui.boxes.answers.push_back(true);
  WhenModal choose([&](QWidget&) {
    w.FSoftOptions->L_L[0]->click();
    w.FSoftOptions->done(QDialog::Rejected);
  });
  w.Btn_Opz->click();
  ASSERT_EQ(choose.Seen(), w.FSoftOptions);
  EXPECT_EQ(w.L_Begin->text().toStdString(), "T0");
  EXPECT_EQ(w.FNew_Project->windowTitle().toStdString(), "T100");
  EXPECT_EQ(w.windowTitle().toStdString(), kWindowTitle);
}

TEST_F(MainWindowTest, StepOneCreatesAndOpensProjects) {
  TFQuillmereFirmWare& w = Start();
  Create_Project_Through_Dialog("Alpha");
  EXPECT_TRUE(fs::is_directory(ui.state.ProjectsDir / "Alpha" / "bin"));
  EXPECT_EQ(w.L_Name_Conf->text().toStdString(), "Opened Configuration of the Converter : ");
  EXPECT_EQ(w.L_Name_Conf_L2->text().toStdString(), "Alpha");
  Create_Project_Through_Dialog("Beta");
  EXPECT_EQ(w.L_Name_Conf_L2->text().toStdString(), "Beta");

  // The open dialog preselects the active project; confirming it unchanged keeps it.
  std::string preselected;
  {
    WhenModal confirm([&](QWidget&) {
      preselected = w.FOpenConf->Name_Conf;
      w.FOpenConf->Btn_OK->click();
    });
    w.Btn_Open->click();
  }
  EXPECT_EQ(preselected, "Beta");
  EXPECT_EQ(ui.state.ActiveProjectDir, ui.state.ProjectsDir / "Beta");

  // Picking the other one opens it; cancelling leaves the active project alone.
  {
    WhenModal pick([&](QWidget&) {
      const auto alpha = w.FOpenConf->ListBox1->findItems("Alpha", Qt::MatchExactly);
      ASSERT_EQ(alpha.size(), 1);
      w.FOpenConf->ListBox1->setCurrentItem(alpha.front());
      w.FOpenConf->Btn_OK->click();
    });
    w.Btn_Open->click();
  }
  EXPECT_EQ(ui.state.ActiveProjectName, "Alpha");
  EXPECT_EQ(ui.state.DaliAccessFile, ui.state.ProjectsDir / "Alpha" / "DALI_Access.xml");
  EXPECT_EQ(w.L_Name_Conf_L2->text().toStdString(), "Alpha");
  EXPECT_EQ(Click_And_Dismiss(w.Btn_Open), w.FOpenConf);
  EXPECT_EQ(ui.state.ActiveProjectName, "Alpha");
  EXPECT_TRUE(ui.boxes.shown.empty());
}

TEST_F(MainWindowTest, OpeningFromEmptyListLeavesNoProjectActive) {
  TFQuillmereFirmWare& w = Start();
  ui.state.ActiveProjectName = "Gone";
  ui.state.ActiveProjectDir = ui.state.ProjectsDir / "Gone";
  WhenModal confirm([&](QWidget&) { w.FOpenConf->Btn_OK->click(); });
  w.Btn_Open->click();
  EXPECT_FALSE(ui.state.Has_Active_Project());
  EXPECT_TRUE(ui.state.ParGenFile.empty());
  EXPECT_EQ(w.L_Name_Conf->text().toStdString(), "None Configuration Opened ");
  EXPECT_EQ(w.L_Name_Conf_L2->text().toStdString(), "Use Step1 to open or create new configuration");
}

// Without an active project Steps 2 to 4 show UI text 18 and nothing else.
// Each of Steps 2 to 4 and the report, clicked, shows "Error! Project not Valid" alone.
void Expect_Steps_Refused(TFQuillmereFirmWare& w, test::UiTestContext& ui) {
  for (QAbstractButton* step : std::initializer_list<QAbstractButton*>{w.Btn_Prm_Gen, w.Btn_DALI_Access,
                                                                       w.Btn_CreateBin, w.Btn_Report}) {
    SCOPED_TRACE(step->objectName().toStdString());
    ui.boxes.shown.clear();
    WhenModal dismiss([](QWidget& modal) { static_cast<QDialog&>(modal).done(QDialog::Rejected); });
    QTest::mouseClick(step, Qt::LeftButton);
    EXPECT_EQ(dismiss.Seen(), nullptr);
    ASSERT_EQ(ui.boxes.shown.size(), 1u);
    EXPECT_EQ(ui.boxes.shown[0].kind, test::RecordingBoxes::Shown::Kind::Error);
    EXPECT_EQ(ui.boxes.shown[0].text, "Error! Project not Valid");
  }
  EXPECT_TRUE(ui.launcher.started.empty());
  EXPECT_TRUE(ui.echo.hosts.empty());
}

TEST_F(MainWindowTest, StepsTwoToFourRefuseWithoutProject) { Expect_Steps_Refused(Start(), ui); }

// A project folder deleted while the project is open is no project: before, Set Communication
// and DALI Access opened on empty values and only OK failed (English words in every
// language), Step 4 compiled nothing with a message of its own. The name stays, so that
// restoring the folder makes the project usable again.
TEST_F(MainWindowTest, StepsRefuseAProjectWhoseFolderWasDeletedWhileOpen) {
  TFQuillmereFirmWare& w = Start();
  Create_Project_Through_Dialog("Alpha");
  fs::remove_all(ui.state.ActiveProjectDir);
  Expect_Steps_Refused(w, ui);
  EXPECT_EQ(w.L_Name_Conf_L2->text().toStdString(), "Alpha");
  fs::create_directories(ui.state.ActiveProjectDir / "bin");
  EXPECT_EQ(Click_And_Dismiss(w.Btn_Prm_Gen), w.FParGen);
}

// A stored project whose folder is gone leaves no project active; its name is kept
// and written back at the end.
TEST_F(MainWindowTest, StoredProjectWithoutFolderIsNotActive) {
  test::Write_File(Settings_File(),
                   "<Conf_Settings><lastproj><projectname>Gone</projectname></lastproj></Conf_Settings>");
  TFQuillmereFirmWare& w = Start();
  EXPECT_FALSE(ui.state.Has_Active_Project());
  Click_And_Dismiss(w.Btn_Prm_Gen);
  EXPECT_EQ(ui.boxes.Last_Text(), "Error! Project not Valid");
  w.close();
  EXPECT_NE(test::Read_File(Settings_File()).find("<projectname>Gone</projectname>"), std::string::npos);
}

TEST_F(MainWindowTest, ButtonsOpenTheirWindows) {
  fs::create_directories(ui.workspace.Root() / "PROJECTS" / "Alpha");
  test::Write_File(Settings_File(),
                   "<Conf_Settings><lastproj><projectname>Alpha</projectname></lastproj></Conf_Settings>");
  TFQuillmereFirmWare& w = Start();
  ASSERT_TRUE(ui.state.Has_Active_Project());
  EXPECT_EQ(w.L_Name_Conf_L2->text().toStdString(), "Alpha");
  const std::vector<std::pair<QAbstractButton*, QDialog*>> cases = {{w.Btn_Info, w.FAbout},
                                                                    {w.Btn_Opz, w.FSoftOptions},
                                                                    {w.Btn_Prm_Gen, w.FParGen},
                                                                    {w.Btn_DALI_Access, w.FDALI_Access}};
  for (const auto& [button, dialog] : cases) {
    SCOPED_TRACE(button->objectName().toStdString());
    EXPECT_EQ(Click_And_Dismiss(button), dialog);
  }
  EXPECT_TRUE(w.isVisible());
}

// A project file that is a symbolic link out of the project is read by no window, as the
// compiler reads none: its window would show the target's values and its OK would copy
// them into the project in place of the link. The window says so and closes; the link
// and its target stay as they were, whatever is clicked.
TEST_F(MainWindowTest, ProjectFileLinkingOutOfTheProjectIsNotOpenedByItsWindow) {
  struct Case {
    const char* file;
    QPushButton* const TFQuillmereFirmWare::*button;
  };
  const Case cases[] = {{"ParGen.xml", &TFQuillmereFirmWare::Btn_Prm_Gen},
                        {"DALI_Access.xml", &TFQuillmereFirmWare::Btn_DALI_Access},
                        {"DALI2_Access.xml", &TFQuillmereFirmWare::Btn_DALI_Access}};
  TFQuillmereFirmWare& w = Start();
  Create_Project_Through_Dialog("Alpha");
  const fs::path outside = ui.workspace.Root() / "elsewhere.xml";
  const std::string kept = "<Elsewhere><MTCPs_IP1>10</MTCPs_IP1></Elsewhere>";
  test::Write_File(outside, kept);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const fs::path link = ui.state.ActiveProjectDir / c.file;
    fs::create_symlink(outside, link);
    ui.boxes.shown.clear();
    // Should the window stay open, its OK is pressed as a user would.
    WhenModal confirm([](QWidget& modal) {
      if (auto* ok = modal.findChild<QPushButton*>("Btn_OK")) QTest::mouseClick(ok, Qt::LeftButton);
    });
    QTest::mouseClick(w.*c.button, Qt::LeftButton);
    ASSERT_EQ(ui.boxes.shown.size(), 1u);
    EXPECT_EQ(ui.boxes.shown[0].kind, test::RecordingBoxes::Shown::Kind::Error);
    EXPECT_NE(ui.boxes.shown[0].text.find(link.string() + " is a symbolic link that leads out of"), std::string::npos)
        << ui.boxes.shown[0].text;
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(test::Read_File(outside), kept);
    fs::remove(link);
  }
}

// The engineer's walk through the steps with the real message boxes: a value that a window
// refuses has the keyboard once the message is answered, its text selected (its group
// unfolded), so that what is typed next replaces it. Before, the keyboard stayed on the
// button pressed.
TEST_F(MainWindowTest, ARefusedValueHasTheKeyboardOnceTheRealMessageIsAnswered) {
  QtMessageBoxes boxes;
  AppContext context{ui.state, boxes, ui.browser, ui.http, ui.echo, ui.launcher, ui.clock};
  fs::create_directories(ui.workspace.Root() / "PROJECTS" / "Alpha" / "bin");
  test::Write_File(Settings_File(),
                   "<Conf_Settings><lastproj><projectname>Alpha</projectname></lastproj></Conf_Settings>");
  TFQuillmereFirmWare w(context);
  w.show();
  ASSERT_TRUE(ui.state.Has_Active_Project());
  const auto select_and_type = [](QLineEdit* edit, const QString& text) {
    edit->setFocus(Qt::TabFocusReason);
    edit->selectAll();
    QTest::keyClicks(edit, text);
  };
  struct Case {
    const char* what;
    QPushButton* const TFQuillmereFirmWare::*step;
    std::function<void(QDialog&)> refuse;  // types a value and presses the button that refuses it
    std::function<QLineEdit*(QDialog&)> refused;
    QString refused_text;
  };
  const Case cases[] = {
      {"new project name", &TFQuillmereFirmWare::Btn_New,
       [&](QDialog& d) {
         auto& dialog = dynamic_cast<TFNew_Project&>(d);
         select_and_type(dialog.E_New_Proj, "../Escape");
         QTest::mouseClick(dialog.Btn_OK, Qt::LeftButton);
       },
       [](QDialog& d) { return dynamic_cast<TFNew_Project&>(d).E_New_Proj; }, "../Escape"},
      {"Set Communication address in a folded group", &TFQuillmereFirmWare::Btn_Prm_Gen,
       [&](QDialog& d) {
         auto& window = dynamic_cast<TFParGen&>(d);
         select_and_type(window.E_IP[1], "300");
         QTest::mouseClick(window.Btn_Modbus_TCP_Slave_Collapse, Qt::LeftButton);
         ASSERT_FALSE(window.E_IP[1]->isVisible());
         QTest::mouseClick(window.Btn_OK, Qt::LeftButton);
       },
       [](QDialog& d) { return dynamic_cast<TFParGen&>(d).E_IP[1]; }, "300"},
      {"Set Communication ID board", &TFQuillmereFirmWare::Btn_Prm_Gen,
       [&](QDialog& d) {
         auto& window = dynamic_cast<TFParGen&>(d);
         select_and_type(window.E_Serial_ID_Board, "0");
         QTest::mouseClick(window.Btn_OK, Qt::LeftButton);
       },
       [](QDialog& d) { return dynamic_cast<TFParGen&>(d).E_Serial_ID_Board; }, "0"},
      // A loopback address missing its last part: nothing is sent.
      {"update address", &TFQuillmereFirmWare::Btn_CreateBin,
       [&](QDialog& d) {
         const QString parts[] = {"127", "0", "0", ""};
         for (int i = 0; i < 4; ++i) {
           auto* box = d.findChild<QLineEdit*>("E_IP" + QString::number(i + 1));
           box->setFocus(Qt::TabFocusReason);
           box->selectAll();
           if (parts[i].isEmpty()) QTest::keyClick(box, Qt::Key_Delete);
           QTest::keyClicks(box, parts[i]);
         }
         QTest::mouseClick(d.findChild<QPushButton*>("Btn_Update"), Qt::LeftButton);
       },
       [](QDialog& d) { return d.findChild<QLineEdit*>("E_IP1"); }, "127"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bool walked = false;
    WhenModal walk([&](QWidget& modal) {
      auto& dialog = static_cast<QDialog&>(modal);
      {
        test::EnterOnNextMessage enter;
        c.refuse(dialog);
        EXPECT_FALSE(enter.Text().empty()) << "a message";
      }
      // The window system gives the keyboard back to the window under the box, and the
      // window to the widget it last focused.
      // The refused text is selected, so that what is typed next replaces it. (Looked at
      // before the window is active again: the offscreen platform's late activation events
      // sometimes drop a line edit's selection under load, which a desktop never does.)
      QLineEdit* refused = c.refused(dialog);
      const QWidget* focused = dialog.focusWidget();
      EXPECT_EQ(focused, refused) << (focused ? focused->objectName().toStdString() : "no widget");
      EXPECT_EQ(refused->selectedText(), c.refused_text);
      dialog.activateWindow();
      EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
      EXPECT_TRUE(refused->isVisible());
      EXPECT_EQ(QApplication::focusWidget(), refused);
      walked = true;
      dialog.done(QDialog::Rejected);
    });
    QTest::mouseClick(w.*c.step, Qt::LeftButton);
    EXPECT_TRUE(walked);
  }
  EXPECT_TRUE(ui.echo.hosts.empty());
  EXPECT_TRUE(ui.launcher.started.empty());
}

// Step 4 writes the bank files of a new project, even when the update dialog is then
// closed without updating; nothing is sent and nothing is started.
TEST_F(MainWindowTest, StepFourWritesBankFilesThenShowsUpdateDialog) {
  TFQuillmereFirmWare& w = Start();
  Create_Project_Through_Dialog("Alpha");
  EXPECT_EQ(Click_And_Dismiss(w.Btn_CreateBin), w.FBoot);
  for (const char* bank : {"bank.bin", "bank_ESP32_1.bin", "bank_ESP32_2.bin"}) {
    EXPECT_TRUE(fs::is_regular_file(ui.state.ProjectsDir / "Alpha" / "bin" / bank)) << bank;
  }
  EXPECT_TRUE(ui.echo.hosts.empty());
  EXPECT_TRUE(ui.launcher.started.empty());
}

TEST_F(MainWindowTest, MakerLinksOpenTheirAddresses) {
  TFQuillmereFirmWare& w = Start();
  QTest::mouseClick(w.L_Velkor, Qt::LeftButton);
  ASSERT_EQ(ui.browser.opened.size(), 1u);
  EXPECT_EQ(ui.browser.opened[0], "http://127.0.0.1:8080/HOME/default.asp?frompg=RX40516");
  ui.http.body = "VER. 1.106";
  w.Timer_UpdateTimer();
  EXPECT_TRUE(w.LL_Update->text().contains("http://127.0.0.1:8080/Home/download/download.asp#RH40516"));
  w.LL_UpdateLinkClick(QString::fromStdString(Download_Page_Address(ui.state)));
  EXPECT_EQ(ui.browser.opened.back(), "http://127.0.0.1:8080/Home/download/download.asp#RH40516");
}

// The notice of a newer version from the keyboard alone: Tab reaches the notice and its link,
// Enter opens the download page. Before, only the mouse could follow it.
TEST_F(MainWindowTest, TheNewVersionNoticeIsFollowedByTabAndEnter) {
  TFQuillmereFirmWare& w = Start();
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  ui.http.body = "VER. 1.106";
  w.Timer_UpdateTimer();
  QApplication::processEvents();
  ASSERT_TRUE(w.LL_Update->isVisible());
  for (int press = 0; press < 20 && QApplication::focusWidget() != w.LL_Update; ++press) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
  ASSERT_EQ(QApplication::focusWidget(), w.LL_Update);
  // The next Tab puts the keyboard on the notice's link, as in any label with links.
  QTest::keyClick(w.LL_Update, Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), w.LL_Update);
  QTest::keyClick(w.LL_Update, Qt::Key_Return);
  ASSERT_EQ(ui.browser.opened.size(), 1u);
  EXPECT_EQ(ui.browser.opened[0], "http://127.0.0.1:8080/Home/download/download.asp#RH40516");
}

TEST_F(MainWindowTest, TimerStaysOffUnlessBothOptionsAreSet) {
  struct Case {
    const char* internet;
    const char* update;
    bool runs;
  };
  for (const Case& c : {Case{"1", "1", true}, Case{"0", "1", false}, Case{"1", "0", false}, Case{"true", "1", false}}) {
    SCOPED_TRACE(std::string(c.internet) + "/" + c.update);
    test::Write_File(Settings_File(), std::string("<Conf_Settings><lastinternet><enable_internet>") + c.internet +
                                          "</enable_internet><enable_update>" + c.update +
                                          "</enable_update></lastinternet></Conf_Settings>");
    TFQuillmereFirmWare& w = Start();
    EXPECT_EQ(w.Timer_Update->isActive(), c.runs);
    EXPECT_EQ(w.Timer_Update->interval(), TFQuillmereFirmWare::kFirstCheckIntervalMs);
  }
}

// Each tick checks once, shows or hides the notice, and waits two hours for the next.
TEST_F(MainWindowTest, TimerTicksCheckAndRearmForTwoHours) {
  test::Write_File(Settings_File(), kBothChecksAllowed);
  TFQuillmereFirmWare& w = Start();
  ASSERT_TRUE(w.Timer_Update->isActive());
  EXPECT_EQ(w.Timer_Update->interval(), 60000);
  EXPECT_TRUE(ui.http.requests.empty());

  struct Tick {
    std::optional<std::string> answer;
    bool notice;
  };
  for (const Tick& tick : {Tick{"VER. 1.106", true}, Tick{"VER. 1.105", false}, Tick{"ver. 2.000", true},
                           Tick{std::nullopt, false}, Tick{"VER. 0.000", false}}) {
    SCOPED_TRACE(tick.answer.value_or("(no answer)"));
    ui.http.body = tick.answer;
    const size_t requests = ui.http.requests.size();
    w.Timer_UpdateTimer();
    EXPECT_EQ(ui.http.requests.size(), requests + 1);
    EXPECT_EQ(w.LL_Update->isVisible(), tick.notice);
    EXPECT_TRUE(w.Timer_Update->isActive());
    EXPECT_EQ(w.Timer_Update->interval(), 7200000);
  }
  EXPECT_EQ(ui.http.requests.back(), "http://127.0.0.1:8080/home/download/GetversionSW.asp?nomesw=RX40516");
}

// Confirming the options saves the settings and re-arms the timer: a running
// countdown goes on, switching the check off stops it and leaves the notice shown.
TEST_F(MainWindowTest, OptionsConfirmedSaveAndSetTheTimer) {
  test::Write_File(Settings_File(), kBothChecksAllowed);
  TFQuillmereFirmWare& w = Start();
  ui.http.body = "VER. 1.106";
  w.Timer_UpdateTimer();
  ASSERT_TRUE(w.LL_Update->isVisible());
  std::this_thread::sleep_for(std::chrono::milliseconds(30));

  const auto confirm_options = [&](bool enable_update) {
    WhenModal confirm([&](QWidget&) {
      ui.state.EnableUpdate = enable_update;
      w.FSoftOptions->done(QDialog::Accepted);
    });
    w.Btn_Opz->click();
    ASSERT_EQ(confirm.Seen(), w.FSoftOptions);
  };
  confirm_options(true);
  EXPECT_TRUE(w.Timer_Update->isActive());
  EXPECT_LE(w.Timer_Update->remainingTime(), 7200000 - 30);

  confirm_options(false);
  EXPECT_FALSE(w.Timer_Update->isActive());
  EXPECT_TRUE(w.LL_Update->isVisible());
  EXPECT_NE(test::Read_File(Settings_File()).find("<enable_update>0</enable_update>"), std::string::npos);

  // Switched on again, the next check waits the periodic interval, not the first one.
  confirm_options(true);
  EXPECT_EQ(w.Timer_Update->interval(), 7200000);
}

TEST_F(MainWindowTest, CancelledOptionsSaveNothing) {
  TFQuillmereFirmWare& w = Start();
  EXPECT_EQ(Click_And_Dismiss(w.Btn_Opz), w.FSoftOptions);
  EXPECT_FALSE(fs::exists(Settings_File()));
}

TEST_F(MainWindowTest, ClosingSavesTheSettings) {
  TFQuillmereFirmWare& w = Start();
  Create_Project_Through_Dialog("Alpha");
  ui.state.LastIpAddress = "127.0.0.9";
  w.Btn_Close->click();
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(test::Read_File(Settings_File()), Setting_Document_Text(ui.state));
  EXPECT_NE(test::Read_File(Settings_File()).find("<projectname>Alpha</projectname>"), std::string::npos);
  EXPECT_TRUE(ui.boxes.shown.empty());
}

// A settings file that cannot be replaced is reported with the system's reason; the
// window still closes.
TEST_F(MainWindowTest, FailedSaveOnClosingIsReported) {
  TFQuillmereFirmWare& w = Start();
  fs::create_directories(Settings_File() / "blocker");
  w.close();
  EXPECT_FALSE(w.isVisible());
  ASSERT_EQ(ui.boxes.shown.size(), 1u);
  EXPECT_EQ(ui.boxes.shown[0].kind, test::RecordingBoxes::Shown::Kind::Error);
  EXPECT_FALSE(ui.boxes.shown[0].text.empty());
}

// SIGTERM closes the open dialog and then the window, which saves the settings.
TEST_F(MainWindowTest, TerminationSignalClosesTheNormalWay) {
  ASSERT_TRUE(Install_Termination_Requests());
  TFQuillmereFirmWare& w = Start();
  TerminationWatcher watcher(w);
  bool dialog_closed = false;
  {
    WhenModal signal_while_open([](QWidget&) { std::raise(SIGTERM); });
    w.Btn_Open->click();
    dialog_closed = !w.FOpenConf->isVisible();
  }
  EXPECT_TRUE(dialog_closed);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !w.isVisible(); }, 5000));
  EXPECT_TRUE(fs::exists(Settings_File()));
  std::signal(SIGTERM, SIG_DFL);
  std::signal(SIGINT, SIG_DFL);
}

}  // namespace
}  // namespace qm::ui
