#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include "ui/app_context.h"
#include "ui/first_show_dialog.h"

namespace qm::ui {

// The About box: the program's identity in fixed texts that no language changes,
// the maker's logo and web address (both open the home page), and OK.
class TFAbout : public FirstShowDialog {
  Q_OBJECT
 public:
  explicit TFAbout(AppContext& context, QWidget* parent = nullptr);

  // Puts the fixed texts in place; nothing here comes from the UI string table.
  void Set_Lang();

  // Opens the maker's home page; with no web server configured nothing opens.
  void Label4Click();

  // Built on the first showing (null until then): the logo and the rich-text address
  // are drawn and laid out only for a box that is opened.
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label6 = nullptr;
  QLabel* Label9 = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* Label10 = nullptr;
  QLabel* Label8 = nullptr;
  QLabel* Label12 = nullptr;
  QToolButton* Image2 = nullptr;
  QLabel* Label4 = nullptr;
  QPushButton* Btn_OK = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Build() override;

  AppContext& context_;
};

}  // namespace qm::ui
