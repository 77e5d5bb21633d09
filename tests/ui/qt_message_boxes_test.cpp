#include "ui/qt_message_boxes.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "ui/shell_test_support.h"

namespace qm::ui {
namespace {

// Answers the next question with one real key on whatever has the focus in the box,
// and notes the caption of the button the box had preset and whether it had the focus.
struct KeyAnswer {
  explicit KeyAnswer(Qt::Key key)
      : when([this, key](QWidget& box) {
          auto* message = qobject_cast<QMessageBox*>(&box);
          QPushButton* preset = message ? message->defaultButton() : nullptr;
          preset_text = preset ? preset->text().remove('&') : QString();
          preset_focused = preset && box.focusWidget() == preset;
          QTest::keyClick(box.focusWidget() ? box.focusWidget() : &box, key);
        }) {}
  QString preset_text;
  bool preset_focused = false;
  test::WhenModal when;
};

TEST(QtMessageBoxesTest, EnterAndSpaceGiveTheSafeAnswerAndEscapeAnswersNo) {
  test::Test_Application();
  struct Case {
    Answer safe;
    Qt::Key key;
    bool yes;
  };
  for (const Case& c : {Case{Answer::No, Qt::Key_Return, false}, Case{Answer::No, Qt::Key_Space, false},
                        Case{Answer::No, Qt::Key_Escape, false}, Case{Answer::Yes, Qt::Key_Return, true},
                        Case{Answer::Yes, Qt::Key_Space, true}, Case{Answer::Yes, Qt::Key_Escape, false}}) {
    QtMessageBoxes boxes;
    KeyAnswer answer(c.key);
    EXPECT_EQ(boxes.Ask_Yes_No("Discard the changes made in this window?", c.safe), c.yes) << c.key;
    EXPECT_TRUE(answer.preset_focused) << "the focus is on the default button";
    EXPECT_EQ(answer.preset_text, c.safe == Answer::Yes ? "Yes" : "No");
  }
}

// The list sits between the title and the buttons; Enter on a question whose safe
// answer is No answers No.
TEST(QtMessageBoxesTest, AQuestionOverAListShowsTheListAndKeepsItsSafeAnswer) {
  test::Test_Application();
  ListQuestion question;
  question.title = "Problems";
  question.headers = {"", "File", "Row", "Problem"};
  question.rows = {{"Error", "DALI2_Access.xml", "3", "Position is not a number"}};
  question.row_is_error = {true};
  question.question = "Go on despite the errors?";
  question.safe = Answer::No;
  QtMessageBoxes boxes;
  bool list_shown = false;
  test::WhenModal when([&](QWidget& box) {
    auto* list = box.findChild<QTreeWidget*>("LV_Problems");
    auto* buttons = box.findChild<QDialogButtonBox*>();
    list_shown = list && list->isVisible() && list->topLevelItemCount() == 1 &&
                 list->geometry().bottom() < buttons->geometry().top();
    QTest::keyClick(box.focusWidget(), Qt::Key_Enter);
  });
  EXPECT_FALSE(boxes.Ask_Over_List(question));
  EXPECT_TRUE(list_shown);
}

}  // namespace
}  // namespace qm::ui
