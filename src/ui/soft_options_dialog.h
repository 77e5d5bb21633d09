#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/app/version_check.h"
#include "ui/app_context.h"
#include "ui/first_show_dialog.h"
#include "ui/title_area.h"

namespace qm::ui {

// The options dialog: the user-interface language (the language files of
// LanguageDir, six to a page), the Internet use and the periodic version check with
// a check at once, and two behaviours of the tables.
//
// With the main window:
// - Set_Change_Language takes the main window's Change_Language, which re-texts every
//   window, this one included. A confirmed language choice rebuilds the UI string
//   table and runs it at once. Without one, only this dialog is re-texted.
// - OK stores LanguageName and the four options in the program state and closes with
//   Accepted; the main window then runs Save_Setting and runs Timer_Update exactly when
//   Version_Check_Enabled(state) holds. Cancel (or closing the window) changes no
//   option; a language chosen on the visit stays in force for the texts of this run.
class TFSoftOptions : public FirstShowDialog {
  Q_OBJECT
 public:
  static constexpr int kSlotsPerPage = 6;

  explicit TFSoftOptions(AppContext& context, QWidget* parent = nullptr);

  void Set_Change_Language(std::function<void()> change_language);

  void Set_Lang();

  // Rebuilds SL_Languages from LanguageDir and shows page 1.
  void Create_Lang_List();
  // Shows page Num_Page (from 1) of the language list.
  void Update_Lang_Page(int Num_Page);
  // CB_Update is usable only with CB_En_Con ticked, Btn_Check_Update only with both.
  void Update_CheckBox();

  const std::vector<std::string>& SL_Languages() const { return sl_languages_; }
  int Show_Page() const { return show_page_; }
  const std::string& Language_In_Use() const { return language_in_use_; }

  // Built on the first showing (null until then); before it only the caption exists,
  // and the functions above that work on the controls are for a built dialog.
  TitleArea* Title = nullptr;
  QTabWidget* PC_Options = nullptr;
  QWidget* TS_Language = nullptr;
  QWidget* TS_Con_Options = nullptr;
  QWidget* TS_Soft_Settings = nullptr;
  QLabel* L_Sel_Lang = nullptr;
  // Slot k of the page (0 to 5): its flag picture and its language name, both clickable.
  std::array<QToolButton*, kSlotsPerPage> I_L{};
  std::array<QToolButton*, kSlotsPerPage> L_L{};
  QLabel* L_Page_Lang = nullptr;
  QPushButton* Btn_Prev = nullptr;
  QPushButton* Btn_Next = nullptr;
  QCheckBox* CB_En_Con = nullptr;
  QCheckBox* CB_Update = nullptr;
  QPushButton* Btn_Check_Update = nullptr;
  QLabel* LL_Check_Update = nullptr;
  QCheckBox* CB_Soft_Set_Jump_Table = nullptr;
  QCheckBox* CB_DoubleClick_Auto_Size = nullptr;
  QPushButton* Btn_OK = nullptr;
  QPushButton* Btn_Cancel = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Build() override;
  QWidget* Lay_Out_Language_Tab();
  QWidget* Lay_Out_Connection_Tab();
  QWidget* Lay_Out_Settings_Tab();
  void Connect_Controls();
  void FormShow();
  void Show_Page_Texts();
  void Show_Slot(int slot, const std::string& name);
  void LangClick(int slot);
  void Btn_NextClick(bool forward);
  void Btn_Check_UpdateClick();
  // Puts the result of the last check of this showing, if any, into LL_Check_Update.
  void Show_Check_Result();
  void LL_Check_UpdateLinkClick(const QString& link);
  void Btn_OKClick();
  int Page_Count() const;

  AppContext& context_;
  std::function<void()> change_language_;
  std::vector<std::string> sl_languages_;
  int show_page_ = 1;
  std::string language_in_use_;
  std::optional<VersionCheck> version_check_;  // result of the check at once, until the next showing
};

}  // namespace qm::ui
