#pragma once

#include <QAbstractButton>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

#include <functional>
#include <string>

#include "ui/app_context.h"
#include "ui/title_area.h"

namespace qm::ui {

class TFNew_Project;
class TFOpenConf;
class TFAbout;
class TFSoftOptions;
class TFParGen;
class TFDALI_Access;
class TFBoot;

// The main window: the wizard rows Begin and Steps 1 to 4, the version-check timer
// and the new-version notice. It is the program's only top-level window; every other
// window is a modal dialog created here and opened from here.
class TFQuillmereFirmWare : public QWidget {
  Q_OBJECT
 public:
  // Interval of the first version check after start, and of every later one, in ms.
  static constexpr int kFirstCheckIntervalMs = 60000;
  static constexpr int kCheckIntervalMs = 7200000;

  // Runs the start-up of the program over the workspace context.State.ExeDir (which
  // the caller sets), then creates the other windows in their fixed order.
  explicit TFQuillmereFirmWare(AppContext& context, QWidget* parent = nullptr);

  // Applies the texts of this window, the active-configuration lines included.
  void Set_Lang();
  // Re-texts every window after the UI string table was rebuilt for another language.
  void Change_Language();
  // Writes the settings file; a failure is shown to the user. False on failure.
  bool Save_Setting();
  // Runs the timer only while the user allows both the Internet and the update check;
  // a running countdown goes on untouched.
  void Arm_Timer_Update();
  // The timer's tick: one version check, then the next one two hours after it ended.
  void Timer_UpdateTimer();

  void Btn_Click(QAbstractButton* button);
  void Create_New_Project();
  void Open_Project();
  void L_VelkorClick();
  // Saves the active project's commissioning report: PDF for a path ending in ".pdf",
  // HTML otherwise. A failure is shown with its reason.
  void Save_Report();
  void LL_UpdateLinkClick(const QString& link);

  TitleArea* const Title;
  QLabel* const L_SW_Code;
  QLabel* const L_SW_Desc;
  QToolButton* const Btn_Info;
  QToolButton* const Btn_Opz;
  QToolButton* const Btn_Close;
  QLabel* const LL_Update;
  QLabel* const L_Begin;
  QFrame* const Shape2;
  QLabel* const L_Name_Conf;
  QLabel* const L_Name_Conf_L2;
  QLabel* const L_Step_1;
  QLabel* const L_Step_2;
  QLabel* const L_Step_3;
  QLabel* const L_Step_4;
  QPushButton* const Btn_New;
  QPushButton* const Btn_Open;
  QPushButton* const Btn_Prm_Gen;
  QPushButton* const Btn_DALI_Access;
  QPushButton* const Btn_CreateBin;
  QLabel* const L_Velkor;
  QFrame* const Shape1;
  QPushButton* const Btn_Report;  // in the band under Shape1: saves the commissioning report
  QTimer* const Timer_Update;

  // Asks where to save the report, starting from `suggested`; an empty path when the user
  // cancels. A file dialog in the program; tests answer themselves.
  std::function<std::string(const std::string& suggested)> Choose_Report_File;

  // The other windows, created at start, alive until this one is destroyed.
  TFNew_Project* FNew_Project = nullptr;
  TFOpenConf* FOpenConf = nullptr;
  TFAbout* FAbout = nullptr;
  TFSoftOptions* FSoftOptions = nullptr;
  TFParGen* FParGen = nullptr;
  TFDALI_Access* FDALI_Access = nullptr;
  TFBoot* FBoot = nullptr;

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Lay_Out();
  void Connect_Buttons();
  void Show_Active_Configuration();
  void Text_Update_Notice();
  void Create_Windows();
  void Show_Options();
  std::string Ask_Report_File(const std::string& suggested);

  AppContext& context_;
};

}  // namespace qm::ui
