/*
 * Drives the software options dialog by clicks and keys, and checks what its widgets show as well
 * as what reaches the shared state in `ui.state`. A test first puts language files, flag pictures
 * or option values in place and then shows the dialog, because showing it is what makes it read
 * them; a hide and a show make it read them again. A confirmed language changes the texts at once,
 * while its name and the ticks of the check boxes wait in the dialog until OK stores them and are
 * dropped by Cancel. Message boxes, web requests and opened links go to recorders in `ui`, so the
 * tests set the answers beforehand and look at the questions afterwards.
 */
#include "ui/soft_options_dialog.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTest>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/i18n/language_file.h"
#include "support/ui_context.h"
#include "ui/keyboard_access.h"
#include "ui/qt_translations.h"
#include "ui/shell_test_support.h"

namespace qm::ui {
namespace {

namespace fs = std::filesystem;

// A language file that sets the options dialog's caption, tabs and page texts.
constexpr const char* kItaliano =
    "STR300 = Opzioni Software\n"
    "STR302 = Lingua\n"
    "STR303 = Opzioni di Connessione\n"
    "STR304 = ¶Lingua Selezionata : ¶\n"
    "STR305 = ¶Pagina ¶\n"
    "STR306 = ¶ di ¶\n"
    "STR309 = Abilita la Connessione a Internet\n"
    "STR316 = ¶Vuoi cambiare la lingua da ¶\n"
    "STR317 = ¶ a ¶\n";

// The members are built in the order of their declaration: the application, then the context, then
// the dialog made from it. They go in the reverse order, so the dialog is gone before the context
// it was given. Keep that order when adding members. The constructor's body runs after all of
// them, so the dialog already exists when the text table is filled and the language folder is
// made.
class SoftOptionsTest : public ::testing::Test {
 protected:
  // A language chosen in a test must not leave Qt's texts translated for the next one.
  ~SoftOptionsTest() override { Follow_Language_In_Qt("English"); }
  // The callback plays the part of the program around the dialog: it counts the call and sets the
  // dialog's texts again from the table. Without its `Set_Lang` the caption, tabs and labels would
  // keep the old language after a confirmed change.
  SoftOptionsTest() {
    Init_Lang_Table(ui.state.Strings);
    fs::create_directories(ui.state.LanguageDir);
    dialog.Set_Change_Language([this] {
      ++change_language_calls;
      dialog.Set_Lang();
    });
  }

  // Empty content is enough where a test needs just the name in the list. With content, as in
  // `kItaliano`, the file also sets texts once its language is chosen.
  void Add_Language(const std::string& name, const std::string& content = "") {
    test::Write_File(ui.state.LanguageDir / (name + ".lng"), content);
  }

  // The format is named explicitly, so the picture is a BMP whatever the file name says. A failed
  // `ASSERT_TRUE` leaves this helper but not the test that called it, so the test goes on and may
  // fail a second time over the missing flag.
  void Add_Picture(const std::string& file_name, QColor colour) {
    QImage picture(40, 27, QImage::Format_RGB888);
    picture.fill(colour);
    ASSERT_TRUE(picture.save(QString::fromStdString((ui.state.LanguageDir / file_name).string()), "BMP"));
  }

  // The names on the slots that are showing, in slot order.
  std::vector<std::string> Shown_Names() const {
    // `isHidden` asks whether the slot itself was hidden, so a slot on a tab that is not in front
    // still counts as showing; `isVisible` would miss it. `Shown_Text` takes out the mnemonic's
    // ampersand, so the names compare equal to the file names.
    std::vector<std::string> names;
    for (QToolButton* name : dialog.L_L) {
      if (!name->isHidden()) names.push_back(Shown_Text(name->text()).toStdString());
    }
    return names;
  }

  QApplication& application = test::Test_Application();  // before any widget
  test::UiTestContext ui;
  TFSoftOptions dialog{ui.context};
  int change_language_calls = 0;
};

// The names are added out of order and in mixed case, and are expected sorted without regard to
// case: "epsilon" comes before "Eta" because p sorts before t, and "Zulu" comes last although its
// capital would put it first in a byte-wise sort. Seven names over six slots need two pages, the
// second holding one name.
TEST_F(SoftOptionsTest, SevenLanguagesMakeTwoPagesOfSixAndOne) {
  for (const char* name : {"Zulu", "alpha", "Eta", "Beta", "gamma", "Delta", "epsilon"}) Add_Language(name);
  fs::create_directories(ui.state.LanguageDir / "Folder.lng");  // not a file
  test::Write_File(ui.state.LanguageDir / "Notes.txt", "");
  test::Write_File(ui.state.LanguageDir / "Upper.LNG", "");  // would not be found by its name
  test::Write_File(ui.state.LanguageDir / ".lng", "");       // names no language

  dialog.show();
  EXPECT_EQ(dialog.SL_Languages(), (std::vector<std::string>{"alpha", "Beta", "Delta", "epsilon", "Eta", "gamma", "Zulu"}));
  EXPECT_EQ(Shown_Names(), (std::vector<std::string>{"alpha", "Beta", "Delta", "epsilon", "Eta", "gamma"}));
  EXPECT_EQ(dialog.L_Page_Lang->text(), "Page 1 / 2");
  EXPECT_TRUE(dialog.Btn_Prev->isHidden());
  EXPECT_FALSE(dialog.Btn_Next->isHidden());

  dialog.Btn_Next->click();
  EXPECT_EQ(dialog.Show_Page(), 2);
  EXPECT_EQ(Shown_Names(), (std::vector<std::string>{"Zulu"}));
  // Here `isVisible` is right: the language tab is in front, so a used slot must really be on
  // screen and the slots left over from page 1 must not be.
  EXPECT_TRUE(dialog.L_L[0]->isVisible());
  EXPECT_FALSE(dialog.L_L[1]->isVisible());
  EXPECT_EQ(dialog.L_Page_Lang->text(), "Page 2 / 2");
  EXPECT_FALSE(dialog.Btn_Prev->isHidden());
  EXPECT_TRUE(dialog.Btn_Next->isHidden());

  dialog.Btn_Prev->click();
  EXPECT_EQ(dialog.Show_Page(), 1);
  EXPECT_EQ(Shown_Names().size(), 6u);
}

// The pages by keys, and a letter of its own for every button, check box and page.
TEST_F(SoftOptionsTest, PagesSwitchByKeysAndEveryCaptionHasItsOwnLetter) {
  // `focusWidget()` is null until a window of the application is active, so the test waits for
  // that before it sends keys. The keys go to the focused widget, as real ones would, and must
  // find their way from there to the tabs.
  dialog.show();
  dialog.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(dialog.PC_Options->currentIndex(), 1);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp, Qt::ControlModifier);
  EXPECT_EQ(dialog.PC_Options->currentIndex(), 0);
  QStringList captions;
  // `findChildren` also returns the buttons on tabs that are not in front, so the letters must
  // differ across the whole dialog and not just within a page. Buttons that belong to the tab bar
  // itself are left out; the tabs' captions are added separately below.
  for (const QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
    if (!button->text().isEmpty() && !qobject_cast<QTabBar*>(button->parentWidget())) captions.append(button->text());
  }
  for (int page = 0; page < dialog.PC_Options->count(); ++page) captions.append(dialog.PC_Options->tabText(page));
  std::set<QChar> letters;
  for (const QString& caption : captions) {
    // The letter is the character after the ampersand: in a caption like "E&xit" the match is at 1
    // and the letter at 2. A caption without a letter gives -1 and stops the test before it is
    // used as an index. Lower case makes "&N" and "&n" count as the same letter, and `insert`
    // reports false for one already taken.
    const qsizetype at = caption.indexOf(QRegularExpression("&[^&]"));
    ASSERT_GE(at, 0) << caption.toStdString();
    EXPECT_TRUE(letters.insert(caption[at + 1].toLower()).second) << caption.toStdString();
  }
}

// The language names are buttons too: each has an Alt letter of its own, and Alt with the
// letter of "Italiano" asks about the change as a click does. Before, the names were set
// after the letters had been given and had none.
TEST_F(SoftOptionsTest, EveryLanguageNameHasItsOwnLetterAndAltChoosesIt) {
  Add_Language("Deutsch");
  Add_Language("Italiano", kItaliano);
  dialog.show();
  dialog.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  std::set<QChar> letters;
  for (const QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
    if (button->text().isEmpty() || qobject_cast<QTabBar*>(button->parentWidget())) continue;
    const QChar letter = test::Mnemonic_Of(button->text());
    EXPECT_FALSE(letter.isNull()) << button->text().toStdString();
    EXPECT_TRUE(letters.insert(letter).second) << "used twice: " << button->text().toStdString();
  }
  // "Deutsch" sorts before "Italiano", so Italiano stands in slot 1.
  EXPECT_EQ(Shown_Text(dialog.L_L[1]->text()).toStdString(), "Italiano");
  const QChar italiano = test::Mnemonic_Of(dialog.L_L[1]->text());
  // The key is worked out from the letter, since the dialog decides which letter each name gets:
  // for 't' the offset is 19, and `Key_A` + 19 is `Key_T`. The sum holds for a to z alone, hence
  // the assertion before it.
  ASSERT_TRUE(italiano >= 'a' && italiano <= 'z') << dialog.L_L[1]->text().toStdString();
  QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(Qt::Key_A + (italiano.unicode() - 'a')),
                  Qt::AltModifier);
  // A mnemonic shows its click for a moment before the button acts.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !ui.boxes.shown.empty(); }));
  EXPECT_EQ(ui.boxes.Last_Text(), "Do you want to change the Language from English to Italiano?");
}

// Without files the page count is 0 but the page number stays 1, which gives "Page 1 / 0". As 1 is
// not the last page, Next is showing, and clicking it must leave the dialog on page 1.
TEST_F(SoftOptionsTest, NoLanguageFilesShowPageOneOfNone) {
  dialog.show();
  EXPECT_EQ(dialog.L_Page_Lang->text(), "Page 1 / 0");
  EXPECT_TRUE(Shown_Names().empty());
  EXPECT_TRUE(dialog.Btn_Prev->isHidden());
  EXPECT_FALSE(dialog.Btn_Next->isHidden());
  dialog.Btn_Next->click();
  EXPECT_EQ(dialog.Show_Page(), 1);
  EXPECT_EQ(dialog.L_Sel_Lang->text(), "Selected Language : English");
}

// Each case paints the language's own flag red and the default one blue, so the colour tells which
// file was used. An invalid colour in the table means that the picture's slot must be hidden while
// the name still shows.
TEST_F(SoftOptionsTest, FlagIsTheLanguagesOwnPictureElseTheDefaultElseNone) {
  const struct {
    const char* name;
    bool own;
    bool fallback;
    QColor shown;  // invalid: no picture
  } cases[] = {
      {"own over default", true, true, Qt::red},
      {"only own", true, false, Qt::red},
      {"default", false, true, Qt::blue},
      {"neither", false, false, QColor()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The folder is emptied for each case, or the red flag of an earlier one would still be found
    // in the "default" and "neither" cases. The dialog reads the folder again when it is hidden
    // and shown.
    fs::remove_all(ui.state.LanguageDir);
    fs::create_directories(ui.state.LanguageDir);
    Add_Language("Italiano");
    if (c.own) Add_Picture("Italiano.bmp", Qt::red);
    if (c.fallback) Add_Picture("DefaultFlag.bmp", Qt::blue);
    dialog.hide();
    dialog.show();
    EXPECT_FALSE(dialog.L_L[0]->isHidden());
    ASSERT_EQ(dialog.I_L[0]->isHidden(), !c.shown.isValid());
    if (c.shown.isValid()) {
      // The icon is asked for at the size of the 40 by 27 picture, and the pixel is taken from its
      // middle, away from any edge that scaling could blend.
      const QImage flag = dialog.I_L[0]->icon().pixmap(40, 27).toImage();
      EXPECT_EQ(flag.pixelColor(20, 13), c.shown);
    }
  }
}

// Two names are kept apart here: the dialog's `Language_In_Use`, which changes with the confirmed
// question, and `ui.state.LanguageName`, which follows on OK.
TEST_F(SoftOptionsTest, ConfirmedLanguageRetextsAtOnceAndIsStoredOnlyOnOk) {
  Add_Language("Deutsch");
  Add_Language("Italiano", kItaliano);
  // The answer has to be in place before the click, because the question is asked and answered
  // within it.
  ui.boxes.answers = {true};
  dialog.show();
  ASSERT_EQ(Shown_Names(), (std::vector<std::string>{"Deutsch", "Italiano"}));

  dialog.L_L[1]->click();
  EXPECT_EQ(ui.boxes.Last_Text(), "Do you want to change the Language from English to Italiano?");
  EXPECT_EQ(change_language_calls, 1);
  EXPECT_EQ(dialog.Language_In_Use(), "Italiano");
  EXPECT_EQ(ui.state.LanguageName, "English");
  EXPECT_EQ(dialog.windowTitle(), "Opzioni Software");
  EXPECT_EQ(qm::ui::Shown_Text(dialog.PC_Options->tabText(0)), "Lingua");
  EXPECT_EQ(qm::ui::Shown_Text(dialog.PC_Options->tabText(1)), "Opzioni di Connessione");
  EXPECT_EQ(qm::ui::Shown_Text(dialog.CB_En_Con->text()), "Abilita la Connessione a Internet");
  // The pilcrows in the file mark where a text ends, so the blank before the second one survives
  // and the name can be joined on. In the same way "Pagina ", 1, " di " and 1 make the page label.
  EXPECT_EQ(dialog.L_Sel_Lang->text(), "Lingua Selezionata : Italiano");
  EXPECT_EQ(dialog.L_Page_Lang->text(), "Pagina 1 di 1");

  // The next question is asked in the new language, from the language now in use.
  ui.boxes.answers = {false};
  // The refused question must leave everything as it was: the count of calls stays at 1 and
  // Italiano stays in use, which is what OK then stores.
  dialog.L_L[0]->click();
  EXPECT_EQ(ui.boxes.Last_Text(), "Vuoi cambiare la lingua da Italiano a Deutsch?");
  EXPECT_EQ(change_language_calls, 1);
  EXPECT_EQ(dialog.Language_In_Use(), "Italiano");

  dialog.Btn_OK->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(ui.state.LanguageName, "Italiano");
}

// The texts of Qt's own windows (the standard buttons of a question, the file dialog)
// follow the chosen language as the program's texts do.
TEST_F(SoftOptionsTest, QtsOwnTextsFollowTheChosenLanguage) {
  Add_Language("Deutsch");
  Add_Language("Italiano", kItaliano);
  // The windows are made anew at each call, since their buttons get their texts when they are
  // created. Qt's own file dialog is asked for because a native one has no `QDialogButtonBox` to
  // find. If none is found, the text is empty and the comparison fails instead of a null pointer
  // being followed.
  const auto yes_and_cancel = [] {
    QMessageBox box(QMessageBox::Question, "", "", QMessageBox::Yes | QMessageBox::No);
    QFileDialog files;
    files.setOption(QFileDialog::DontUseNativeDialog);
    const QDialogButtonBox* buttons = files.findChild<QDialogButtonBox*>();
    return std::pair{box.button(QMessageBox::Yes)->text(),
                     buttons ? buttons->button(QDialogButtonBox::Cancel)->text() : QString()};
  };
  const auto english = yes_and_cancel();
  EXPECT_EQ(english, (std::pair<QString, QString>("&Yes", "Cancel")));
  dialog.show();
  const struct {
    int slot;
    std::pair<QString, QString> texts;
  } cases[] = {{1, {"&Sì", "Annulla"}}, {0, {"&Ja", "Abbrechen"}}};
  // Italian is followed directly by German, so the second change has to replace a translation that
  // is already installed. Going back to English afterwards must bring back the texts seen at the
  // start.
  for (const auto& c : cases) {
    ui.boxes.answers = {true};
    dialog.L_L[static_cast<std::size_t>(c.slot)]->click();
    EXPECT_EQ(yes_and_cancel(), c.texts) << dialog.Language_In_Use();
  }
  Follow_Language_In_Qt("English");
  EXPECT_EQ(yes_and_cancel(), english);
}

// Cancel takes back the name but not the table: index 300 stays Italian while the stored language
// is English. That is why the label after the next showing joins an Italian text with the name
// "English".
TEST_F(SoftOptionsTest, CancelKeepsTheNewTextsButNotTheStoredLanguage) {
  Add_Language("Italiano", kItaliano);
  ui.boxes.answers = {true};
  dialog.show();
  dialog.L_L[0]->click();
  dialog.Btn_Cancel->click();
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_EQ(ui.state.LanguageName, "English");
  EXPECT_EQ(ui.state.Strings.Text(300), "Opzioni Software");
  EXPECT_EQ(dialog.windowTitle(), "Opzioni Software");

  // Shown again, the dialog starts from the stored language.
  dialog.show();
  EXPECT_EQ(dialog.Language_In_Use(), "English");
  EXPECT_EQ(dialog.L_Sel_Lang->text(), "Lingua Selezionata : English");
}

// The file is removed after the dialog has listed it, so the slot can still be clicked. The change
// then goes through with the built-in English texts and "Italiano" in use; the stored name stays
// "Deutsch" because OK was not pressed.
TEST_F(SoftOptionsTest, AChosenLanguageWhoseFileVanishedGivesEnglishTextsAndKeepsTheStoredName) {
  ui.state.LanguageName = "Deutsch";
  Add_Language("Deutsch");
  Add_Language("Italiano", kItaliano);
  ui.boxes.answers = {true};
  dialog.show();
  fs::remove(ui.state.LanguageDir / "Italiano.lng");
  dialog.L_L[1]->click();
  EXPECT_EQ(dialog.windowTitle(), "Software Options");
  EXPECT_EQ(ui.state.LanguageName, "Deutsch");
  EXPECT_EQ(dialog.Language_In_Use(), "Italiano");
}

// The update box can be ticked whenever internet is on, whatever its own state, while the button
// for a check at once needs both ticks. A tick of the update box is shown even when the box is
// disabled.
TEST_F(SoftOptionsTest, UpdateCheckBoxEnabling) {
  const struct {
    bool internet, update;
    bool update_enabled, check_enabled;
  } cases[] = {
      {false, false, false, false},
      {false, true, false, false},
      {true, false, true, false},
      {true, true, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "internet " << c.internet << ", update " << c.update);
    ui.state.EnableInternet = c.internet;
    ui.state.EnableUpdate = c.update;
    dialog.hide();
    dialog.show();
    EXPECT_EQ(dialog.CB_En_Con->isChecked(), c.internet);
    EXPECT_EQ(dialog.CB_Update->isChecked(), c.update);
    EXPECT_EQ(dialog.CB_Update->isEnabled(), c.update_enabled);
    EXPECT_EQ(dialog.Btn_Check_Update->isEnabled(), c.check_enabled);
  }
}

TEST_F(SoftOptionsTest, ClearingInternetKeepsTheUpdateTickAndOkStoresBoth) {
  ui.state.EnableInternet = true;
  ui.state.EnableUpdate = true;
  dialog.show();
  // Three clicks leave internet off. The second one shows why the update tick is kept: the check
  // button comes back without the user ticking the update box again.
  dialog.CB_En_Con->click();
  EXPECT_FALSE(dialog.CB_Update->isEnabled());
  EXPECT_TRUE(dialog.CB_Update->isChecked());
  EXPECT_FALSE(dialog.Btn_Check_Update->isEnabled());
  dialog.CB_En_Con->click();
  EXPECT_TRUE(dialog.Btn_Check_Update->isEnabled());
  dialog.CB_En_Con->click();

  dialog.CB_Soft_Set_Jump_Table->click();
  dialog.CB_DoubleClick_Auto_Size->click();
  dialog.Btn_OK->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_FALSE(ui.state.EnableInternet);
  EXPECT_TRUE(ui.state.EnableUpdate);
  EXPECT_TRUE(ui.state.EnableJumpFieldTables);
  EXPECT_TRUE(ui.state.DoubleClickAutoSize);
}

TEST_F(SoftOptionsTest, CancelChangesNoOption) {
  dialog.show();
  // The internet box comes first for a reason: `click()` does nothing on a disabled button, and
  // the update box is disabled until internet is ticked. In another order the update option would
  // never change, and the test would prove nothing about it.
  for (QCheckBox* box :
       {dialog.CB_En_Con, dialog.CB_Update, dialog.CB_Soft_Set_Jump_Table, dialog.CB_DoubleClick_Auto_Size}) {
    box->click();
  }
  dialog.Btn_Cancel->click();
  EXPECT_FALSE(ui.state.EnableInternet);
  EXPECT_FALSE(ui.state.EnableUpdate);
  EXPECT_FALSE(ui.state.EnableJumpFieldTables);
  EXPECT_FALSE(ui.state.DoubleClickAutoSize);
}

// The two replies lie on either side of what counts as new: 1.106 is offered as an update and
// 1.105 is not.
TEST_F(SoftOptionsTest, CheckAtOnceShowsALinkToTheDownloadPageOrNoUpdate) {
  ui.state.MakerWebServer = "http://127.0.0.1";
  ui.state.EnableInternet = true;
  ui.state.EnableUpdate = true;
  dialog.show();
  EXPECT_TRUE(dialog.LL_Check_Update->isHidden());

  ui.http.body = "VER. 1.106";
  dialog.Btn_Check_Update->click();
  EXPECT_FALSE(dialog.LL_Check_Update->isHidden());
  // The link needs rich text to be clickable; the other results are set as plain text, so the
  // format has to change back and is checked for both outcomes.
  EXPECT_EQ(dialog.LL_Check_Update->textFormat(), Qt::RichText);
  EXPECT_EQ(dialog.LL_Check_Update->text(),
            "<a href=\"http://127.0.0.1/Home/download/download.asp#RH40516\">"
            "New Version Available. Click Here for more Details</a>");
  // The signal is emitted directly, since the place of the link inside the drawn text is not known
  // to the test.
  emit dialog.LL_Check_Update->linkActivated("http://127.0.0.1/Home/download/download.asp#RH40516");
  EXPECT_EQ(ui.browser.opened, (std::vector<std::string>{"http://127.0.0.1/Home/download/download.asp#RH40516"}));

  ui.http.body = "VER. 1.105";
  dialog.Btn_Check_Update->click();
  EXPECT_EQ(dialog.LL_Check_Update->textFormat(), Qt::PlainText);
  EXPECT_EQ(dialog.LL_Check_Update->text(), "No Update Available");
  EXPECT_EQ(ui.http.requests.size(), 2u);

  // A language change re-texts the result that is showing.
  ui.state.Strings.Set(315, "Nessun aggiornamento disponibile");
  dialog.Set_Lang();
  EXPECT_EQ(dialog.LL_Check_Update->text(), "Nessun aggiornamento disponibile");

  // Each showing starts without the result of an earlier check.
  dialog.hide();
  dialog.show();
  EXPECT_TRUE(dialog.LL_Check_Update->isHidden());
  EXPECT_EQ(dialog.PC_Options->currentWidget(), dialog.TS_Language);
}

// Without a web server to ask or a web client to ask with, a check at once says that it could
// not check, never "No Update Available", and sends nothing.
TEST_F(SoftOptionsTest, ACheckThatCannotBeMadeSaysSoInsteadOfNoUpdate) {
  ui.state.EnableInternet = true;
  ui.state.EnableUpdate = true;
  // This reply would count as a new version, so a check that was made in spite of the missing
  // server or client would show the link and not the expected sentence.
  ui.http.body = "VER. 9.999";
  const struct {
    const char* web_server;
    bool web_client;
    int text;
  } cases[] = {{"http://127.0.0.1", false, 3950}, {"", true, 3951}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ui.state.MakerWebServer = c.web_server;
    ui.http.available = c.web_client;
    dialog.show();
    // The result's label can be visible, and the button can take a mouse click, only with their
    // own tab in front; showing the dialog brings up the language tab.
    dialog.PC_Options->setCurrentWidget(dialog.TS_Con_Options);
    const int width = dialog.width();
    QTest::mouseClick(dialog.Btn_Check_Update, Qt::LeftButton);
    // The layout adapts to the new sentence when its events are handled, so the width and height
    // are measured after that.
    QApplication::processEvents();
    EXPECT_TRUE(dialog.LL_Check_Update->isVisible());
    EXPECT_EQ(dialog.width(), width) << "the sentence wraps instead of widening the dialog";
    QLabel& result = *dialog.LL_Check_Update;
    EXPECT_GE(result.height(), result.heightForWidth(result.width())) << "every line of it is shown";
    EXPECT_EQ(dialog.LL_Check_Update->textFormat(), Qt::PlainText);
    EXPECT_EQ(dialog.LL_Check_Update->text().toStdString(), ui.state.Strings.Text(c.text));
    // `rfind` with position 0 can match at the start alone, which makes this a test of the prefix.
    EXPECT_EQ(dialog.LL_Check_Update->text().toStdString().rfind("Could not check for updates: ", 0), 0u);
    dialog.hide();
  }
  EXPECT_TRUE(ui.http.requests.empty());
}

TEST_F(SoftOptionsTest, SetLangAppliesEveryTextOfTheTable) {
  // Each index gets a text that names it, so a control that takes its text from the wrong index
  // shows the wrong number.
  for (int index = 300; index <= 321; ++index) ui.state.Strings.Set(index, "T" + std::to_string(index));
  dialog.show();
  dialog.Set_Lang();
  EXPECT_EQ(dialog.windowTitle(), "T300");
  EXPECT_EQ(dialog.Title->L_Line->text(), "T301");
  EXPECT_EQ(qm::ui::Shown_Text(dialog.PC_Options->tabText(0)), "T302");
  EXPECT_EQ(qm::ui::Shown_Text(dialog.PC_Options->tabText(1)), "T303");
  EXPECT_EQ(qm::ui::Shown_Text(dialog.PC_Options->tabText(2)), "T319");
  EXPECT_EQ(dialog.L_Sel_Lang->text().toStdString(), "T304" + ui.state.LanguageName);
  // T305, page 1, T306 and page count 0, as the folder has no languages.
  EXPECT_EQ(dialog.L_Page_Lang->text(), "T3051T3060");
  EXPECT_EQ(qm::ui::Shown_Text(dialog.Btn_Prev->text()), "T307");
  EXPECT_EQ(qm::ui::Shown_Text(dialog.Btn_Next->text()), "T308");
  EXPECT_EQ(qm::ui::Shown_Text(dialog.CB_En_Con->text()), "T309");
  EXPECT_EQ(qm::ui::Shown_Text(dialog.CB_Update->text()), "T310");
  EXPECT_EQ(qm::ui::Shown_Text(dialog.Btn_Check_Update->text()), "T311");
  EXPECT_EQ(qm::ui::Shown_Text(dialog.Btn_OK->text()), "T312");
  EXPECT_EQ(qm::ui::Shown_Text(dialog.Btn_Cancel->text()), "T313");
  EXPECT_EQ(qm::ui::Shown_Text(dialog.CB_Soft_Set_Jump_Table->text()), "T320");
  EXPECT_EQ(qm::ui::Shown_Text(dialog.CB_DoubleClick_Auto_Size->text()), "T321");
  // The code in the title does not come from the table, so it stays the same while all the texts
  // around it change.
  EXPECT_EQ(dialog.Title->L_SW_Code->text(), "RX40516");
}

}  // namespace
}  // namespace qm::ui
