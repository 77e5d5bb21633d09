#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include "ui/app_context.h"

namespace qm::ui {

// The About box: the program's identity in fixed texts that no language changes,
// the maker's logo and web address (both open the home page), and OK.
class TFAbout : public QDialog {
  Q_OBJECT
 public:
  explicit TFAbout(AppContext& context, QWidget* parent = nullptr);

  // Puts the fixed texts in place; nothing here comes from the UI string table.
  void Set_Lang();

  // Opens the maker's home page; with no web server configured nothing opens.
  void Label4Click();

  QLabel* const Label1;
  QLabel* const Label2;
  QLabel* const Label6;
  QLabel* const Label9;
  QLabel* const Label3;
  QLabel* const Label10;
  QLabel* const Label8;
  QLabel* const Label12;
  QToolButton* const Image2;
  QLabel* const Label4;
  QPushButton* const Btn_OK;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  AppContext& context_;
};

}  // namespace qm::ui
