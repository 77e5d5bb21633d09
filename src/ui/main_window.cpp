/*
 * Builds and drives the main window: one click handler routes the buttons to modal dialogs, to the
 * device update or to the report. The constructor lays out and connects the widgets, starts up the
 * shared ProgramState, arms the version timer, sets the texts and creates the dialogs, in that
 * order. The dialogs and this window work on the same state through the AppContext, so after a
 * project is created or opened the window reads its lines from there again. Settings are written
 * when the options are accepted and when the window closes.
 */
#include "ui/main_window.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include <chrono>

#include "core/app/projects.h"
#include "core/app/settings.h"
#include "core/app/startup.h"
#include "core/app/version_check.h"
#include "core/platform/atomic_file.h"
#include "core/report/report_document.h"
#include "core/report/report_html.h"
#include "core/update/update_history.h"
#include "ui/about_dialog.h"
#include "ui/boot_dialog.h"
#include "ui/dali_access_window.h"
#include "ui/keyboard_access.h"
#include "ui/new_project_dialog.h"
#include "ui/open_conf_dialog.h"
#include "ui/painted_icon.h"
#include "ui/par_gen_window.h"
#include "ui/qt_translations.h"
#include "ui/handover_dialog.h"
#include "ui/report_pdf.h"
#include "ui/soft_options_dialog.h"
#include "ui/ui_text.h"
#include "ui/update_device.h"

namespace qm::ui {

namespace {

// Geometry of the client area, in pixels.
constexpr int kClientWidth = 694;
constexpr int kTitleHeight = 78;
constexpr int kFirstRowTop = 90;  // top of the Begin row
// Leaves 44 - 36 = 8 pixels between two rows.
constexpr int kRowPitch = 44;
constexpr int kRowHeight = 36;
constexpr int kLabelLeft = 10;
constexpr int kLabelWidth = 90;
constexpr int kButtonLeft = 110;
constexpr int kButtonWidth = 200;
constexpr int kButtonGap = 10;
constexpr int kSeparatorBelowLastRow = 51;  // from the top of Btn_CreateBin to Shape1
constexpr int kBottomBelowLastRow = 152;    // from the top of Btn_CreateBin to the bottom edge
constexpr int kReportBelowLastRow = 67;     // from the top of Btn_CreateBin to Btn_Report, under Shape1
constexpr int kPictureButtonSize = 34;

// UI texts of the report button.
constexpr int kReportButtonText = 3153;
constexpr int kReportButtonHint = 3154;
constexpr int kHtmlFilterText = 3155;
constexpr int kPdfFilterText = 3156;
constexpr int kReportNotSavedText = 3157;
constexpr int kHandoverNotSavedText = 3732;

// Rows count from 0 for Begin, so step 4 starts at 90 + 4 * 44 = 266, and the window is 266 + 152
// = 418 pixels high.
constexpr int Row_Top(int row) { return kFirstRowTop + row * kRowPitch; }
constexpr int kLastRowTop = Row_Top(4);

enum class Picture { Info, Options, Close };

// The pictures of the top-right buttons, drawn for each size and screen in the
// palette's button text colour.
constexpr qreal kPictureSize = 24;

// The shapes are written for a 24 by 24 square, matching kPictureSize; another size there needs
// other coordinates here.
void Draw_Picture(Picture picture, QPainter& painter, const QPalette& palette) {
  const QColor ink = palette.color(QPalette::ButtonText);
  painter.setPen(QPen(ink, 2.2, Qt::SolidLine, Qt::RoundCap));
  switch (picture) {
    case Picture::Info:
      painter.drawEllipse(QRectF(2, 2, 20, 20));
      painter.drawLine(QPointF(12, 10.5), QPointF(12, 17));
      // Set after the ring is drawn, so that it fills the dot of the "i" and not the ring.
      painter.setBrush(ink);
      painter.drawEllipse(QPointF(12, 6.8), 0.8, 0.8);
      break;
    case Picture::Options:
      // A gear: a ring with eight teeth.
      for (int tooth = 0; tooth < 8; ++tooth) {
        // Each tooth is the same upright stroke in a turned coordinate system. Without save and
        // restore the shifts to the centre and the turns would add up from tooth to tooth.
        painter.save();
        painter.translate(12, 12);
        painter.rotate(45.0 * tooth);
        painter.drawLine(QPointF(0, -7), QPointF(0, -10.5));
        painter.restore();
      }
      painter.drawEllipse(QPointF(12, 12), 6.5, 6.5);
      painter.drawEllipse(QPointF(12, 12), 2.5, 2.5);
      break;
    case Picture::Close:
      painter.setPen(QPen(ink, 2.6, Qt::SolidLine, Qt::RoundCap));
      painter.drawLine(QPointF(5, 5), QPointF(19, 19));
      painter.drawLine(QPointF(19, 5), QPointF(5, 19));
      break;
  }
}

// A colour between two others: `share` of `to`, the rest of `from`.
QColor Blend(const QColor& from, const QColor& to, double share) {
  // Works per channel: from 0.2 to 0.7 with a share of 0.3 gives 0.2 + 0.5 * 0.3 = 0.35. A share
  // between 0 and 1 keeps the result between the two colours. Alpha is not blended; the result is
  // opaque.
  return QColor::fromRgbF(static_cast<float>(from.redF() + (to.redF() - from.redF()) * share),
                          static_cast<float>(from.greenF() + (to.greenF() - from.greenF()) * share),
                          static_cast<float>(from.blueF() + (to.blueF() - from.blueF()) * share));
}

// A flat picture button that lights up under the mouse.
QToolButton* Make_Picture_Button(QWidget* parent, const char* name, Picture picture) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  // The picture is captured by value, so the drawing code stays valid after this function has
  // returned.
  button->setIcon(Painted_Icon([picture](QPainter& painter, const QPalette& palette) {
    Draw_Picture(picture, painter, palette);
  }, QSizeF(kPictureSize, kPictureSize)));
  button->setIconSize(QSize(kPictureSize, kPictureSize));
  button->setAutoRaise(true);
  button->setCursor(Qt::PointingHandCursor);
  // A flat button draws its panel only under the mouse, in the button colour: here a
  // light touch of the highlight.
  QPalette hot_track = button->palette();
  hot_track.setColor(QPalette::Button, Blend(hot_track.color(QPalette::Button), hot_track.color(QPalette::Highlight), 0.3));
  button->setPalette(hot_track);
  return button;
}

QLabel* Make_Row_Label(QWidget* parent, const char* name, int row) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  QFont bold = label->font();
  bold.setBold(true);
  bold.setPointSizeF(bold.pointSizeF() * 1.15);
  label->setFont(bold);
  label->setGeometry(kLabelLeft, Row_Top(row), kLabelWidth, kRowHeight);
  label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  return label;
}

QPushButton* Make_Step_Button(QWidget* parent, const char* name, int row, int column) {
  auto* button = new QPushButton(parent);
  button->setObjectName(name);
  // Column 1 starts at 110 + 1 * (200 + 10) = 320 and ends at 520, within the window's 694 pixels.
  button->setGeometry(kButtonLeft + column * (kButtonWidth + kButtonGap), Row_Top(row), kButtonWidth, kRowHeight);
  return button;
}

QLabel* Make_Grey_Line(QWidget* parent, const char* name) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  QPalette grey = label->palette();
  // The grey is the palette's own placeholder colour, copied once when the label is made.
  grey.setColor(QPalette::WindowText, grey.color(QPalette::PlaceholderText));
  label->setPalette(grey);
  return label;
}

// A project whose folder has gone since it was opened is no valid project either.
bool Active_Project_Present(const ProgramState& state) {
  // With an error code is_directory answers false instead of throwing, so a folder that cannot be
  // examined counts as no project.
  std::error_code ec;
  return state.Has_Active_Project() && std::filesystem::is_directory(state.ActiveProjectDir, ec);
}

}  // namespace

// Members are initialised in the order the class declares them, whatever the order of this list.
// Title must come before L_SW_Code and L_SW_Desc, which point to labels inside it, and Shape2
// before the two lines placed in it. The order of creation is also the order in which Tab visits
// the controls, as no other is set here.
TFQuillmereFirmWare::TFQuillmereFirmWare(AppContext& context, QWidget* parent)
    : QWidget(parent),
      Title(new TitleArea(this)),
      L_SW_Code(Title->L_SW_Code),
      L_SW_Desc(Title->L_Line),
      Btn_Info(Make_Picture_Button(this, "Btn_Info", Picture::Info)),
      Btn_Opz(Make_Picture_Button(this, "Btn_Opz", Picture::Options)),
      Btn_Close(Make_Picture_Button(this, "Btn_Close", Picture::Close)),
      LL_Update(new QLabel(this)),
      L_Begin(Make_Row_Label(this, "L_Begin", 0)),
      Shape2(new QFrame(this)),
      L_Name_Conf(Make_Grey_Line(Shape2, "L_Name_Conf")),
      L_Name_Conf_L2(Make_Grey_Line(Shape2, "L_Name_Conf_L2")),
      L_Step_1(Make_Row_Label(this, "L_Step_1", 1)),
      L_Step_2(Make_Row_Label(this, "L_Step_2", 2)),
      L_Step_3(Make_Row_Label(this, "L_Step_3", 3)),
      L_Step_4(Make_Row_Label(this, "L_Step_4", 4)),
      Btn_New(Make_Step_Button(this, "Btn_New", 1, 0)),
      Btn_Open(Make_Step_Button(this, "Btn_Open", 1, 1)),
      Btn_Prm_Gen(Make_Step_Button(this, "Btn_Prm_Gen", 2, 0)),
      Btn_DALI_Access(Make_Step_Button(this, "Btn_DALI_Access", 3, 0)),
      Btn_CreateBin(Make_Step_Button(this, "Btn_CreateBin", 4, 0)),
      L_Velkor(new QLabel(this)),
      Shape1(new QFrame(this)),
      Btn_Report(new QPushButton(this)),
      Timer_Update(new QTimer(this)),
      context_(context) {
  Lay_Out();
  Connect_Buttons();
  Choose_Report_File = [this](const std::string& suggested) { return Ask_Report_File(suggested); };

  ProgramState& state = context_.State;
  const std::filesystem::path workspace = state.ExeDir;
  // Comes before the Qt language, the timer and the texts, which are all taken from the state. The
  // workspace is passed as a copy, so it stays the same even if the start-up writes to the state.
  Start_Up(state, workspace);
  Follow_Language_In_Qt(state.LanguageName);

  Timer_Update->setObjectName("Timer_Update");
  // Holds for the first countdown alone; Timer_UpdateTimer changes the interval to
  // kCheckIntervalMs after its check.
  Timer_Update->setInterval(kFirstCheckIntervalMs);
  // Exact intervals: a coarse timer may move a two-hour countdown by minutes.
  Timer_Update->setTimerType(Qt::PreciseTimer);
  connect(Timer_Update, &QTimer::timeout, this, &TFQuillmereFirmWare::Timer_UpdateTimer);
  Arm_Timer_Update();

  setWindowTitle(QString::fromUtf8(kWindowTitle));
  L_SW_Desc->setText(QString::fromUtf8(kSoftwareDescription));
  Set_Lang();
  Create_Windows();
}

void TFQuillmereFirmWare::Lay_Out() {
  setObjectName("TFQuillmereFirmWare");
  setFixedSize(kClientWidth, kLastRowTop + kBottomBelowLastRow);
  // Qt gives a null screen when there is none, and the window is then not moved. The size is fixed
  // before this because rect() must already have its final centre.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->availableGeometry().center() - rect().center());
  }

  Title->setGeometry(0, 0, kClientWidth, kTitleHeight);
  int right = kClientWidth - 8;
  // Placed from the right edge inwards: starting at 694 - 8 = 686, Btn_Close gets 652, Btn_Opz 616
  // and Btn_Info 580. raise() keeps them above the title area, which spans the same strip.
  for (QToolButton* button : {Btn_Close, Btn_Opz, Btn_Info}) {
    right -= kPictureButtonSize;
    button->setGeometry(right, 8, kPictureButtonSize, kPictureButtonSize);
    button->raise();
    right -= 2;
  }

  LL_Update->setObjectName("LL_Update");
  LL_Update->setGeometry(kClientWidth / 2, 50, kClientWidth / 2 - 10, 22);
  LL_Update->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  LL_Update->setTextFormat(Qt::RichText);
  LL_Update->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  // With this off the label emits linkActivated instead of opening the address itself, and
  // LL_UpdateLinkClick passes it to the browser service.
  LL_Update->setOpenExternalLinks(false);
  LL_Update->hide();
  LL_Update->raise();

  Shape2->setObjectName("Shape2");
  Shape2->setFrameShape(QFrame::Box);
  QPalette frame = Shape2->palette();
  frame.setColor(QPalette::WindowText, frame.color(QPalette::Mid));
  Shape2->setPalette(frame);
  Shape2->setGeometry(kButtonLeft, Row_Top(0) - 2, kClientWidth - 10 - kButtonLeft, kRowHeight + 4);
  // The two lines fill 2 to 20 and 20 to 38 of a frame that is 36 + 4 = 40 pixels high.
  L_Name_Conf->setGeometry(6, 2, Shape2->width() - 12, 18);
  L_Name_Conf_L2->setGeometry(6, 20, Shape2->width() - 12, 18);

  L_Velkor->setObjectName("L_Velkor");
  L_Velkor->setText("Velkor");
  L_Velkor->setGeometry(kClientWidth - 10 - 150, L_Step_4->y(), 150, kRowHeight);
  L_Velkor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  L_Velkor->setCursor(Qt::PointingHandCursor);
  QFont maker = L_Velkor->font();
  maker.setBold(true);
  maker.setUnderline(true);
  L_Velkor->setFont(maker);
  QPalette link = L_Velkor->palette();
  link.setColor(QPalette::WindowText, link.color(QPalette::Link));
  L_Velkor->setPalette(link);
  // A QLabel has no signal for a click on plain text, so eventFilter watches its mouse events.
  L_Velkor->installEventFilter(this);

  Shape1->setObjectName("Shape1");
  Shape1->setFrameShape(QFrame::HLine);
  Shape1->setFrameShadow(QFrame::Plain);
  Shape1->setLineWidth(1);
  Shape1->setGeometry(10, kLastRowTop + kSeparatorBelowLastRow, kClientWidth - 20, 1);

  Btn_Report->setObjectName("Btn_Report");
  // Reaches from 266 + 67 = 333 to 369, between the line at 317 and the bottom edge at 418.
  Btn_Report->setGeometry(kButtonLeft, kLastRowTop + kReportBelowLastRow, kButtonWidth, kRowHeight);
}

void TFQuillmereFirmWare::Connect_Buttons() {
  // The element type is spelled out because the list mixes QPushButton and QToolButton pointers,
  // from which the compiler could not deduce one.
  for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{
           Btn_New, Btn_Open, Btn_Close, Btn_Info, Btn_Opz, Btn_Prm_Gen, Btn_DALI_Access, Btn_CreateBin, Btn_Report}) {
    connect(button, &QAbstractButton::clicked, this, [this, button] { Btn_Click(button); });
  }
  connect(LL_Update, &QLabel::linkActivated, this, &TFQuillmereFirmWare::LL_UpdateLinkClick);
}

void TFQuillmereFirmWare::Create_Windows() {
  // This window is the parent of each dialog, so Qt deletes them with it and no code here has to.
  FNew_Project = new TFNew_Project(context_, this);
  FOpenConf = new TFOpenConf(context_, this);
  FAbout = new TFAbout(context_, this);
  FSoftOptions = new TFSoftOptions(context_, this);
  FSoftOptions->Set_Change_Language([this] { Change_Language(); });
  FParGen = new TFParGen(context_, this);
  FDALI_Access = new TFDALI_Access(context_, this);
  FBoot = new TFBoot(context_, this);
}

void TFQuillmereFirmWare::Set_Lang() {
  const ProgramState& state = context_.State;
  L_Begin->setText(Ui_Text(state, 0));
  L_Step_1->setText(Ui_Text(state, 1));
  L_Step_2->setText(Ui_Text(state, 2));
  L_Step_3->setText(Ui_Text(state, 3));
  L_Step_4->setText(Ui_Text(state, 4));
  Btn_Info->setToolTip(Ui_Text(state, 12));
  Btn_Opz->setToolTip(Ui_Text(state, 13));
  Btn_Close->setToolTip(Ui_Text(state, 14));
  Btn_New->setText(Ui_Text(state, 15));
  Btn_Open->setText(Ui_Text(state, 16));
  Btn_CreateBin->setText(Ui_Text(state, 17));
  Btn_Prm_Gen->setText(Ui_Text(state, 20));
  Btn_DALI_Access->setText(Ui_Text(state, 21));
  Btn_New->setToolTip(Ui_Text(state, 22));
  Btn_Open->setToolTip(Ui_Text(state, 23));
  Btn_Prm_Gen->setToolTip(Ui_Text(state, 24));
  Btn_DALI_Access->setToolTip(Ui_Text(state, 25));
  Btn_CreateBin->setToolTip(Ui_Text(state, 26));
  Btn_Report->setText(Ui_Text(state, kReportButtonText));
  Btn_Report->setToolTip(Ui_Text(state, kReportButtonHint));
  // isHidden() asks about the label itself, where isVisible() would also be false while the window
  // is not on screen. A hidden notice can be skipped, because Timer_UpdateTimer builds its text
  // before showing it.
  if (!LL_Update->isHidden()) Text_Update_Notice();
  Show_Active_Configuration();
  // These two come last: setText replaces the text that carried the earlier mnemonic, and the
  // names are taken from the hints just set.
  Assign_Mnemonics(*this);
  Name_For_Screen_Readers(*this);
}

// The link is built only for a notice that is shown: a rich-text label is costly to
// set up, and most runs never show it.
void TFQuillmereFirmWare::Text_Update_Notice() {
  const ProgramState& state = context_.State;
  LL_Update->setText(Link_Html(QString::fromStdString(Download_Page_Address(state)), Ui_Text(state, 19)));
}

void TFQuillmereFirmWare::Show_Active_Configuration() {
  const ProgramState& state = context_.State;
  if (state.Has_Active_Project()) {
    L_Name_Conf->setText(Ui_Text(state, 11));
    // The project name is shown as it is; the other lines set here come from the string table, so
    // Set_Lang has to run this method too.
    L_Name_Conf_L2->setText(QString::fromStdString(state.ActiveProjectName));
  } else {
    L_Name_Conf->setText(Ui_Text(state, 9));
    L_Name_Conf_L2->setText(Ui_Text(state, 10));
  }
}

// The dialogs are called without a null check, so this must not run before Create_Windows has.
void TFQuillmereFirmWare::Change_Language() {
  Set_Lang();
  FNew_Project->Set_Lang();
  FOpenConf->Set_Lang();
  FSoftOptions->Set_Lang();
  FBoot->Set_Lang();
  FParGen->Set_Lang();
  FDALI_Access->Set_Lang();
}

bool TFQuillmereFirmWare::Save_Setting() {
  // Without qm:: the name would find this member, which takes no argument, and the call would not
  // compile.
  const Status saved = qm::Save_Setting(context_.State);
  if (!saved) context_.Boxes.Error(saved.message());
  return saved.ok();
}

void TFQuillmereFirmWare::Arm_Timer_Update() {
  if (!Version_Check_Enabled(context_.State)) {
    Timer_Update->stop();
  } else if (!Timer_Update->isActive()) {
    // Reached by a stopped timer only: start() on a running one would begin the countdown anew,
    // and each accepted options dialog would push the check back. The interval is the one last
    // set, so a timer enabled before its first tick waits one minute, and one enabled again later
    // two hours.
    Timer_Update->start();
  }
}

void TFQuillmereFirmWare::Timer_UpdateTimer() {
  // Stopped during the check, so that its duration is not part of the countdown: after a check of
  // 30 seconds the next tick comes 2 hours and 30 seconds after this one.
  Timer_Update->stop();
  if (Check_Version(context_.State, context_.Http) == VersionCheck::NewerVersion) {
    Text_Update_Notice();
    LL_Update->show();
  } else {
    // Every result other than NewerVersion takes away the notice an earlier check may have shown.
    LL_Update->hide();
  }
  Timer_Update->setInterval(kCheckIntervalMs);
  Timer_Update->start();
}

// The order of the tests matters. The buttons for new, open, close, info and options work without
// a project; the test for a present project stands before the other four. A new button that needs
// a project belongs after that test, one that does not before it.
void TFQuillmereFirmWare::Btn_Click(QAbstractButton* button) {
  if (button == Btn_New) {
    Create_New_Project();
  } else if (button == Btn_Open) {
    Open_Project();
  } else if (button == Btn_Close) {
    // close() sends a close event, so the settings are saved in closeEvent just as when the window
    // is closed by its frame.
    close();
  } else if (button == Btn_Info) {
    FAbout->exec();
  } else if (button == Btn_Opz) {
    Show_Options();
  } else if (!Active_Project_Present(context_.State)) {
    context_.Boxes.Error(context_.State.Strings.Text(18));
  } else if (button == Btn_Prm_Gen) {
    FParGen->exec();
  } else if (button == Btn_DALI_Access) {
    FDALI_Access->exec();
  } else if (button == Btn_CreateBin) {
    Update_Device(context_, *FBoot);
  } else if (button == Btn_Report) {
    Save_Report();
  }
}

void TFQuillmereFirmWare::Show_Options() {
  if (FSoftOptions->exec() != QDialog::Accepted) return;
  // The result is not needed: a failure has been shown by then, and the options in memory apply in
  // this run, so the timer follows them either way.
  Save_Setting();
  Arm_Timer_Update();
}

void TFQuillmereFirmWare::Create_New_Project() {
  // By the time the dialog is accepted its OK handler has created the project, so the lines only
  // have to be read again.
  if (FNew_Project->exec() == QDialog::Accepted) Show_Active_Configuration();
}

void TFQuillmereFirmWare::Open_Project() {
  if (FOpenConf->exec() != QDialog::Accepted) return;
  // Unlike the dialog for a new project, this one hands back a name, and the project is opened
  // here.
  qm::Open_Project(context_.State, FOpenConf->Name_Conf);
  Show_Active_Configuration();
}

// The handover details first (kept in the project when they changed), then the file.
void TFQuillmereFirmWare::Save_Report() {
  const ProgramState& state = context_.State;
  // Read first, as the dialog starts from these values and the comparison below needs them. If
  // they cannot be read, the report ends before anything is written.
  const Result<report::HandoverFields> stored = report::Read_Handover_Fields(state.ActiveProjectDir);
  if (!stored) {
    context_.Boxes.Error(state.Strings[kReportNotSavedText] + "\n" + stored.message());
    return;
  }
  HandoverDialog details(state, *stored, this);
  if (details.exec() != QDialog::Accepted) return;
  const report::HandoverFields fields = details.Fields();
  // Unchanged details cause no write to the project. Changed ones are stored before the file is
  // asked for, so they are kept even when the user then cancels the file dialog.
  if (fields != *stored) {
    if (Status kept = report::Write_Handover_Fields(state.ActiveProjectDir, fields); !kept) {
      context_.Boxes.Error(state.Strings[kHandoverNotSavedText] + "\n" + kept.message());
      return;
    }
  }
  // For a project named Hall the suggestion is Hall_report.html in the project's folder.
  const std::string path =
      Choose_Report_File((state.ActiveProjectDir / (state.ActiveProjectName + "_report.html")).string());
  if (path.empty()) return;
  const std::string date = Local_Date_Text(std::chrono::system_clock::now());
  const Result<report::ReportDocument> document =
      report::Report_Of_Project(state.ActiveProjectDir, state.Strings, date, &fields);
  // Starts as the status of the document: if that could not be built, neither branch below runs
  // and its own message is shown. Otherwise the status of the write takes its place.
  Status saved = document.status();
  // The ending alone decides the format, in any letter case: Hall.PDF becomes a PDF, while
  // Hall.txt gets HTML.
  if (document && QString::fromStdString(path).endsWith(".pdf", Qt::CaseInsensitive)) {
    saved = Write_Report_Pdf(*document, path);
  } else if (document) {
    saved = Write_File_Atomically(path, report::Render_Html(*document));
  }
  if (!saved) context_.Boxes.Error(state.Strings[kReportNotSavedText] + "\n" + saved.message());
}

// A name typed without an extension takes the one of the kind chosen in the dialog, so
// that the file it asks about before replacing one is the file written, of that kind.
std::string TFQuillmereFirmWare::Ask_Report_File(const std::string& suggested) {
  const ProgramState& state = context_.State;
  const QString pdf = Ui_Text(state, kPdfFilterText);
  QFileDialog dialog(this, Ui_Text(state, kReportButtonText), QString::fromStdString(suggested));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilters({Ui_Text(state, kHtmlFilterText), pdf});
  // Fits the HTML filter, which is first in the list and so the one selected at the start.
  dialog.setDefaultSuffix("html");
  // Keeps the suffix in step with the filter: with the PDF filter, Hall becomes Hall.pdf. A name
  // that has an extension keeps it, and Save_Report goes by that. The captured references stay
  // valid because the dialog runs and ends within this function.
  connect(&dialog, &QFileDialog::filterSelected, &dialog,
          [&dialog, &pdf](const QString& filter) { dialog.setDefaultSuffix(filter == pdf ? "pdf" : "html"); });
  // value(0) gives an empty string for an empty list, which the caller treats like a cancelled
  // dialog.
  return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0).toStdString() : std::string();
}

void TFQuillmereFirmWare::L_VelkorClick() { context_.Web_Browser.Open_Url(Home_Page_Address(context_.State)); }

void TFQuillmereFirmWare::LL_UpdateLinkClick(const QString& link) { context_.Web_Browser.Open_Url(link.toStdString()); }

void TFQuillmereFirmWare::closeEvent(QCloseEvent* event) {
  // The program ends even when the settings could not be written: the user has been told why.
  Save_Setting();
  event->accept();
}

bool TFQuillmereFirmWare::eventFilter(QObject* watched, QEvent* event) {
  // The type is tested before the cast, and && stops at the first false part, so only a mouse
  // release is ever read as a QMouseEvent.
  if (watched == L_Velkor && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    L_VelkorClick();
    // Ends the event here; the label itself does not get this release.
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace qm::ui
