#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>
#include <array>
#include <vector>

#include "core/comm/par_gen_file.h"
#include "ui/app_context.h"
#include "ui/first_show_dialog.h"
#include "ui/title_area.h"

namespace qm::ui {

// The Set Communication window: the converter's serial line, its DALI options and its
// Ethernet address, kept in the project's ParGen.xml. Created once and reused; every
// opening reads the file afresh, OK checks and rewrites it whole, Cancel discards.
class TFParGen : public FirstShowDialog {
  Q_OBJECT
 public:
  // Width of the client area; its height follows the groups.
  static constexpr int kClientWidth = 312;
  static constexpr int kCollapsedHeight = 26;

  explicit TFParGen(AppContext& context, QWidget* parent = nullptr);

  // Applies every text of the window from the UI string table.
  void Set_Lang();

  // Fills the controls from the communication parameter file (fallbacks for a missing
  // file or value), clears Is_Change and lays the groups out. Run at every opening.
  void FormShow();
  // Places the groups one under the other, sizes them by their state, puts the buttons
  // under the last one and sizes the window to fit.
  void Move_GroupBoxs();
  // Shows the message of the first failing check; true when every check passes.
  bool Controllo_Dati();
  void Btn_OKClick();
  void Btn_CancelClick();
  void Btn_GB_Collapse(QToolButton* button);
  void Btn_GB_Expande(QToolButton* button);

  // The values of the controls as the file stores them, and the reverse.
  ParGenValues Values() const;
  void Set_Values(const ParGenValues& values);

  // Set by any change of an edit, a list or a check box; cleared by every opening.
  bool Is_Change = false;
  // Expanded state of each group, kept from one opening to the next for the run.
  bool GB_Serial_Visible = true;
  bool GB_DALI_Visible = true;
  bool GB_Modbus_TCP_Slave_Visible = true;

  // Built on the first showing (null until then); before it only the caption exists,
  // and the functions below that work on the controls are for a built window.
  TitleArea* P_Title = nullptr;
  QLabel* L_SW_Code = nullptr;
  QLabel* L_SW_Desc = nullptr;

  QGroupBox* GB_Serial = nullptr;
  QLabel* L_Serial_Serial = nullptr;
  QComboBox* CB_Serial_Serial = nullptr;
  QLabel* L_Serial_Baud = nullptr;
  QComboBox* CB_Serial_Baud = nullptr;
  QLabel* L_Serial_Parity = nullptr;
  QComboBox* CB_Serial_Parity = nullptr;
  QLabel* L_Serial_ID_Board = nullptr;
  QLineEdit* E_Serial_ID_Board = nullptr;
  QToolButton* Btn_Serial_Collapse = nullptr;
  QToolButton* Btn_Serial_Expande = nullptr;

  QGroupBox* GB_DALI = nullptr;
  QLabel* L_DALI_Console_Port = nullptr;
  QLineEdit* E_DALI_Console_Port = nullptr;
  QCheckBox* CB_DALI_Disable_Scan = nullptr;
  QCheckBox* CB_DALI_En_DALI2 = nullptr;
  QToolButton* Btn_DALI_Collapse = nullptr;
  QToolButton* Btn_DALI_Expande = nullptr;

  QGroupBox* GB_Modbus_TCP_Slave = nullptr;
  QLabel* L_ModTCPs_IP = nullptr;
  std::array<QLineEdit*, 4> E_IP{};  // E_IP1 to E_IP4
  QLabel* L_ModTCPs_SM = nullptr;
  std::array<QLineEdit*, 4> E_SM{};  // E_SM1 to E_SM4
  QCheckBox* CB_ModTCPs_EN_GAT = nullptr;
  std::array<QLineEdit*, 4> E_GAT{};  // E_GAT1 to E_GAT4
  QToolButton* Btn_Modbus_TCP_Slave_Collapse = nullptr;
  QToolButton* Btn_Modbus_TCP_Slave_Expande = nullptr;

  QPushButton* Btn_OK = nullptr;
  QPushButton* Btn_Cancel = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // True when nothing changed or the user agrees to lose the changes.
  bool May_Discard();
  // A group whose controls collapsing hides, all but its expand button.
  struct Group {
    QGroupBox* box;
    QToolButton* collapse;
    QToolButton* expand;
    bool* expanded;
    QWidget* last_control;  // the expanded height ends 15 below it
  };

  void Build() override;
  void Lay_Out_Controls();
  void Connect_Changes();
  void Collapse_Expand_Creation();
  void Show_Expanded(Group& group, bool expanded);
  Group* Group_Of(QToolButton* button);
  QWidget* Control_Of(const ParGenValues& values, const char* element) const;
  void Show_Control(QWidget& control);
  int Place_Group(Group& group, int top);
  std::array<QLineEdit*, 12> Octet_Chain() const;
  void KeyPress_Dot(QLineEdit* edit);
  QString Text(int index) const;

  AppContext& context_;
  xml::KeptDocument kept_;  // the file as this opening read it: OK keeps what the window does not show
  std::array<Group, 3> groups_{};
};

}  // namespace qm::ui
