#pragma once

#include <QDialog>
#include <optional>

#include "core/update/device_update.h"
#include "ui/app_context.h"
#include "ui/first_show_dialog.h"
#include "ui/title_area.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace qm::ui {

// The update dialog: the converter's address, what to write and whether to read it back;
// "Execute Update Firmware" checks that the address answers, writes the update description
// and runs the updater. Mode 1 (update over Ethernet) is the only mode of this converter.
// While the update runs, a panel above the buttons shows what it does; once the updater has
// ended, the panel keeps a line that says how.
class TFBoot : public FirstShowDialog {
  Q_OBJECT
 public:
  explicit TFBoot(AppContext& context, QWidget* parent = nullptr);
  // Before the first showing only the caption: the controls take their texts when built.
  void Set_Lang();

  int Form_Type = 1;

  void Btn_UpdateClick();
  // During the reachability check a cancel (Cancel, Escape, the title-bar close) stops the
  // check at its next pause and then closes the dialog; nothing else of the update happens.
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Build() override { FormCreate(); }
  void FormCreate();
  void FormShow();
  void Stack_Panels();
  void Fit_Buttons();
  std::string Host_Text() const;
  std::optional<UpdateRequest> Request_From_Controls() const;
  void Remember_Update(const UpdateRequest& request);
  void Show_Outcome(const DeviceUpdateOutcome& outcome);
  void Show_Last_Update();
  void Set_Controls_Enabled(bool enabled);
  void Show_Progress(const std::string& text, bool busy);
  void Show_Attempt(int attempt);
  void Show_Updater_Time(std::int64_t elapsed_ms);

  class Progress;

  AppContext& context_;
  bool busy_ = false;              // an update runs: a further Execute does nothing
  bool cancel_requested_ = false;  // the user cancelled the running check
  bool progress_shown_ = false;    // P_Progress is part of the dialog
  std::int64_t shown_updater_seconds_ = -1;

  // Built on the first showing (null until then).
  TitleArea* P_Title = nullptr;
  QWidget* P_IP_Address = nullptr;
  QWidget* P_Eth_Search = nullptr;
  QWidget* P_Options = nullptr;
  QWidget* P_Serial = nullptr;
  QWidget* P_Last_Update = nullptr;
  QWidget* P_Progress = nullptr;
  QWidget* P_Button = nullptr;
  QLabel* L_SW_Code = nullptr;
  QLabel* L_SW_Desc = nullptr;
  QLabel* L_IP_Address = nullptr;
  QLineEdit* E_IP[4] = {};
  QLabel* L_Update_Option = nullptr;
  QComboBox* CB_Update_Options = nullptr;
  QCheckBox* CB_Update_Option_Read_Back = nullptr;
  QLabel* L_Last_Update = nullptr;  // the active project's last recorded update
  QLabel* L_Progress = nullptr;
  QProgressBar* PB_Progress = nullptr;
  QPushButton* Btn_Cancel = nullptr;
  QPushButton* Btn_Update = nullptr;
};

}  // namespace qm::ui
