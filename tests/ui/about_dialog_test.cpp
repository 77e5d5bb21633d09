/*
 * Drives the about dialog over a context of doubles and checks its fixed texts, its link to the
 * home page and what is left when no web server is set. Each test prepares the state first and
 * then builds and shows the dialog; addresses that the dialog opens end up in the recording
 * browser.
 */
#include "ui/about_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/i18n/language_file.h"
#include "support/ui_context.h"
#include "ui/keyboard_access.h"
#include "ui/shell_test_support.h"

namespace qm::ui {
namespace {

class AboutTest : public ::testing::Test {
 protected:
  AboutTest() {
    // The application must exist before a test builds its first widget.
    test::Test_Application();
    Init_Lang_Table(ui.state.Strings);
  }

  test::UiTestContext ui;
};

TEST_F(AboutTest, ShowsTheFixedIdentityTextsWhateverTheLanguage) {
  // With these entries overwritten, a label that took its text from the language table would read
  // "translated" and fail below.
  for (int index = 0; index < UiStrings::Lang_Str_Count; ++index) ui.state.Strings.Set(index, "translated");
  TFAbout about(ui.context);
  about.show();
  const std::vector<std::pair<QLabel*, const char*>> expected = {
      {about.Label1, "Software Quillmere "}, {about.Label2, "DALI / Serial - Converter"},
      {about.Label6, "Software Code : "},    {about.Label9, "RX40516"},
      {about.Label3, "Version :"},           {about.Label10, "1.105"},
      {about.Label8, "Document Code :"},     {about.Label12, "RM40516"},
  };
  for (const auto& [label, text] : expected) EXPECT_EQ(label->text().toStdString(), text);
  EXPECT_EQ(qm::ui::Shown_Text(about.Btn_OK->text()), "OK");
  about.Btn_OK->click();
  EXPECT_EQ(about.result(), QDialog::Accepted);
}

TEST_F(AboutTest, LogoAndWebAddressOpenTheHomePage) {
  ui.state.MakerWebServer = "https://maker.test";
  TFAbout about(ui.context);
  about.show();
  EXPECT_FALSE(about.Label4->isHidden());
  EXPECT_EQ(about.Label4->text(), "<a href=\"https://maker.test\">https://maker.test</a>");
  about.Image2->click();
  // The signal is emitted directly in place of a click on the link. Logo and link must each open
  // the same address, hence two equal entries.
  emit about.Label4->linkActivated("https://maker.test");
  EXPECT_EQ(ui.browser.opened, (std::vector<std::string>{"https://maker.test/HOME/default.asp?frompg=RX40516",
                                                         "https://maker.test/HOME/default.asp?frompg=RX40516"}));
  EXPECT_FALSE(about.Image2->icon().isNull());
}

TEST_F(AboutTest, WithoutAWebServerThereIsNoAddressAndNothingOpens) {
  ui.state.MakerWebServer.clear();
  TFAbout about(ui.context);
  about.show();
  EXPECT_TRUE(about.Label4->isHidden());
  about.Image2->click();
  EXPECT_TRUE(ui.browser.opened.empty());
}

}  // namespace
}  // namespace qm::ui
