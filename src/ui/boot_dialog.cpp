#include "ui/boot_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>
#include <initializer_list>
#include <optional>

#include "core/update/update_history.h"
#include "core/update/device_address.h"
#include "ui/address_boxes.h"
#include "ui/keyboard_access.h"

namespace qm::ui {
namespace {

constexpr int kClientWidth = 449;
constexpr int kTitleHeight = 69;
constexpr int kAddressHeight = 49;
constexpr int kOptionsHeight = 72;
constexpr int kButtonHeight = 40;
constexpr int kProgressHeight = 52;
constexpr int kLastUpdateHeight = 26;

constexpr int kCaptionText = 802;
constexpr int kDescriptionText = 803;
constexpr int kAddressLabelText = 806;
constexpr int kOptionLabelText = 814;
constexpr int kFirstOptionText = 815;  // 815 to 817: the three update options
constexpr int kReadBackText = 818;
constexpr int kCancelText = 819;
constexpr int kUpdateText = 820;
constexpr int kFirstAddressHint = 821;  // 821 to 824: hints of E_IP1 to E_IP4
constexpr int kOptionsHint = 832;
constexpr int kReadBackHint = 833;
constexpr int kCancelHint = 834;
constexpr int kUpdateHint = 835;
constexpr int kAttemptText = 2950;
constexpr int kUpdaterRunningText = 2951;

// Drops the user's input to every window of the program while it is installed: clicks and keys
// that reach the program while the updater runs are thrown away, not kept for later.
class InputDiscarder final : public QObject {
 public:
  InputDiscarder() { QCoreApplication::instance()->installEventFilter(this); }
  ~InputDiscarder() override {
    // What the window system delivered last is still dropped.
    QCoreApplication::processEvents();
    QCoreApplication::instance()->removeEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::Wheel:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
      case QEvent::Shortcut:
      case QEvent::TouchBegin:
      case QEvent::TouchUpdate:
      case QEvent::TouchEnd:
      case QEvent::ContextMenu:
        return true;
      // No close is dropped here: a dropped close counts as done for whoever asked, so the
      // program's own closing (at a termination signal) would never end. The busy dialog
      // refuses closes itself, and the other windows are blocked behind it.
      default:
        return false;
    }
  }
};

template <typename PanelWidget = QWidget>
PanelWidget* Panel(QWidget* parent, const char* name, int height) {
  auto* panel = new PanelWidget(parent);
  panel->setObjectName(name);
  panel->setFixedSize(kClientWidth, height);
  return panel;
}

template <typename Widget, typename... Args>
Widget* Place(QWidget* parent, const char* name, QRect geometry, Args&&... args) {
  auto* widget = new Widget(std::forward<Args>(args)..., parent);
  widget->setObjectName(name);
  widget->setGeometry(geometry);
  return widget;
}

bool Can_Take_Focus(const QWidget* widget) {
  return widget->isEnabled() && widget->isVisible() && widget->focusPolicy() != Qt::NoFocus;
}

QString Q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

TFBoot::TFBoot(AppContext& context, QWidget* parent) : FirstShowDialog(parent), context_(context) {
  setObjectName("FBoot");
}

void TFBoot::FormCreate() {
  P_Title = Panel<TitleArea>(this, "P_Title", kTitleHeight);
  P_IP_Address = Panel(this, "P_IP_Address", kAddressHeight);
  P_Eth_Search = Panel(this, "P_Eth_Search", kAddressHeight);
  P_Options = Panel(this, "P_Options", kOptionsHeight);
  P_Serial = Panel(this, "P_Serial", kOptionsHeight);
  P_Last_Update = Panel(this, "P_Last_Update", kLastUpdateHeight);
  P_Progress = Panel(this, "P_Progress", kProgressHeight);
  P_Button = Panel(this, "P_Button", kButtonHeight);

  L_SW_Code = P_Title->L_SW_Code;
  L_SW_Desc = P_Title->L_Line;

  L_IP_Address = Place<QLabel>(P_IP_Address, "L_IP_Address", {12, 3, 152, 43});
  L_IP_Address->setWordWrap(true);
  static const char* kBoxNames[] = {"E_IP1", "E_IP2", "E_IP3", "E_IP4"};
  for (int i = 0; i < 4; ++i) {
    E_IP[i] = Place<QLineEdit>(P_IP_Address, kBoxNames[i], {170 + i * 66, 13, 50, 24}, "0");
    E_IP[i]->setAlignment(Qt::AlignCenter);
    E_IP[i]->installEventFilter(this);
    if (i < 3) Place<QLabel>(P_IP_Address, "L_Dot", {222 + i * 66, 13, 12, 24}, ".")->setAlignment(Qt::AlignCenter);
  }
  new AddressBoxes({E_IP[0], E_IP[1], E_IP[2], E_IP[3]}, this);

  // Two lines, for the languages whose words do not fit one beside the list.
  L_Update_Option = Place<QLabel>(P_Options, "L_Update_Option", {12, 4, 152, 43});
  L_Update_Option->setWordWrap(true);
  CB_Update_Options = Place<QComboBox>(P_Options, "CB_Update_Options", {170, 10, 248, 26});
  CB_Update_Option_Read_Back = Place<QCheckBox>(P_Options, "CB_Update_Option_Read_Back", {170, 42, 248, 22});
  CB_Update_Option_Read_Back->setChecked(true);

  L_Last_Update = Place<QLabel>(P_Last_Update, "L_Last_Update", {12, 2, kClientWidth - 24, 22});

  L_Progress = Place<QLabel>(P_Progress, "L_Progress", {12, 4, kClientWidth - 24, 22});
  PB_Progress = Place<QProgressBar>(P_Progress, "PB_Progress", {12, 30, kClientWidth - 24, 14});
  PB_Progress->setRange(0, 0);  // busy, without a measure of how far
  PB_Progress->setTextVisible(false);

  Btn_Cancel = Place<QPushButton>(P_Button, "Btn_Cancel", {12, 6, 120, 28});
  Btn_Update = Place<QPushButton>(P_Button, "Btn_Update", {kClientWidth - 12 - 200, 6, 200, 28});
  Btn_Update->setAutoDefault(false);
  Btn_Cancel->setAutoDefault(false);
  connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(Btn_Update, &QPushButton::clicked, this, &TFBoot::Btn_UpdateClick);

  QWidget* order[] = {E_IP[0],    E_IP[1],   E_IP[2], E_IP[3], CB_Update_Options, CB_Update_Option_Read_Back,
                      Btn_Cancel, Btn_Update};
  for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
  Stack_Panels();
}

void TFBoot::Set_Lang() {
  const UiStrings& text = context_.State.Strings;
  setWindowTitle(Q(text[kCaptionText]));
  if (!Built()) return;
  L_SW_Desc->setText(Q(text[kDescriptionText]));
  L_IP_Address->setText(Q(text[kAddressLabelText]));
  for (int i = 0; i < 4; ++i) E_IP[i]->setToolTip(Q(text[kFirstAddressHint + i]));
  L_Update_Option->setText(Q(text[kOptionLabelText]));
  CB_Update_Options->clear();
  for (int i = 0; i < 3; ++i) CB_Update_Options->addItem(Q(text[kFirstOptionText + i]));
  CB_Update_Options->setCurrentIndex(0);
  CB_Update_Options->setToolTip(Q(text[kOptionsHint]));
  CB_Update_Option_Read_Back->setText(Q(text[kReadBackText]));
  CB_Update_Option_Read_Back->setToolTip(Q(text[kReadBackHint]));
  Btn_Cancel->setText(Q(text[kCancelText]));
  Btn_Cancel->setToolTip(Q(text[kCancelHint]));
  Btn_Update->setText(Q(text[kUpdateText]));
  Btn_Update->setToolTip(Q(text[kUpdateHint]));
  Assign_Mnemonics(*this);
  Name_For_Screen_Readers(*this);
  Fit_Buttons();
}

// The buttons keep their widths unless a language's text needs more; Cancel stays on
// the left edge, the update button on the right.
void TFBoot::Fit_Buttons() {
  const int cancel = std::max(120, Btn_Cancel->sizeHint().width());
  const int update = std::max(200, Btn_Update->sizeHint().width());
  Btn_Cancel->setGeometry(12, 6, cancel, 28);
  Btn_Update->setGeometry(kClientWidth - 12 - update, 6, update, 28);
}

void TFBoot::showEvent(QShowEvent* event) {
  FormShow();
  QDialog::showEvent(event);
}

// Mode 1 shows the address and the options between the title and the buttons, and the
// progress panel above the buttons once an update has started.
void TFBoot::Stack_Panels() {
  for (QWidget* panel : {P_IP_Address, P_Eth_Search, P_Options, P_Serial, P_Last_Update, P_Progress}) panel->hide();
  // The progress line comes under the buttons: the dialog grows downwards and Cancel
  // stays where the user is about to press it.
  std::vector<QWidget*> shown = {P_Title, P_IP_Address, P_Options, P_Last_Update, P_Button};
  if (progress_shown_) shown.push_back(P_Progress);
  int top = 0;
  for (QWidget* panel : shown) {
    panel->move(0, top);
    panel->show();
    top += panel->height();
  }
  setFixedSize(kClientWidth, top);
}

void TFBoot::FormShow() {
  Set_Lang();
  L_SW_Code->setText(kSoftwareCode);
  progress_shown_ = false;  // the line of an earlier update is not shown again
  Show_Last_Update();
  Stack_Panels();
  std::array<std::string, 4> parts;
  const std::string& last = context_.State.LastIpAddress;
  if (!last.empty() && Split_IP_Address(last, parts)) {
    for (int i = 0; i < 4; ++i) E_IP[i]->setText(Q(parts[static_cast<size_t>(i)]));
  }
  CB_Update_Options->setCurrentIndex(context_.State.LastUpdateOption);
  CB_Update_Option_Read_Back->setChecked(context_.State.LastReadBack);
  // Selected, so that an address typed from here replaces the one shown.
  if (Can_Take_Focus(E_IP[0])) {
    E_IP[0]->setFocus();
    E_IP[0]->selectAll();
  }
}

// A "." in an address box moves on to the next box, with its text selected so that the
// digits typed next replace it, and is never typed; other keys pass.
bool TFBoot::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->text() != ".") {
    return QDialog::eventFilter(watched, event);
  }
  for (int i = 0; i < 3; ++i) {
    if (watched != E_IP[i] || !Can_Take_Focus(E_IP[i + 1])) continue;
    E_IP[i + 1]->setFocus(Qt::TabFocusReason);
    E_IP[i + 1]->selectAll();
  }
  return watched == E_IP[0] || watched == E_IP[1] || watched == E_IP[2] || watched == E_IP[3];
}

// The dialog's side of the running update. The windows are serviced in every pause: in the
// check's, where a cancel stops the check, and in the updater's, where the user's input is
// thrown away (the updater has the device now; nothing typed or clicked may start more).
class TFBoot::Progress final : public UpdateProgress {
 public:
  explicit Progress(TFBoot& dialog) : dialog_(dialog) {}
  void Attempt_Started(int attempt) override { dialog_.Show_Attempt(attempt); }
  bool Check_Pause() override {
    QCoreApplication::processEvents();
    return !dialog_.cancel_requested_;
  }
  void Updater_Pause(std::int64_t elapsed_ms) override {
    if (!discarder_) {
      discarder_.emplace();
      dialog_.Btn_Cancel->setEnabled(false);
    }
    dialog_.Show_Updater_Time(elapsed_ms);
    QCoreApplication::processEvents();
  }

 private:
  TFBoot& dialog_;
  std::optional<InputDiscarder> discarder_;
};

// Everything but Cancel, which stays usable during the check (and is disabled while the
// updater runs, by the progress), and enabled again afterwards.
void TFBoot::Set_Controls_Enabled(bool enabled) {
  const std::initializer_list<QWidget*> controls = {
      E_IP[0], E_IP[1], E_IP[2], E_IP[3], CB_Update_Options, CB_Update_Option_Read_Back, Btn_Update};
  for (QWidget* control : controls) control->setEnabled(enabled);
  Btn_Cancel->setEnabled(true);
}

void TFBoot::Show_Progress(const std::string& text, bool busy) {
  L_Progress->setText(Q(text));
  PB_Progress->setVisible(busy);
  if (!progress_shown_) {
    progress_shown_ = true;
    Stack_Panels();
  }
}

void TFBoot::Show_Attempt(int attempt) {
  Show_Progress(Fill_Numbers(context_.State.Strings[kAttemptText], {attempt}), true);
}

// The time is shown in whole seconds; the label changes once a second.
void TFBoot::Show_Updater_Time(std::int64_t elapsed_ms) {
  const std::int64_t seconds = elapsed_ms / 1000;
  if (seconds == shown_updater_seconds_) return;
  shown_updater_seconds_ = seconds;
  Show_Progress(Fill_Numbers(context_.State.Strings[kUpdaterRunningText], {seconds}), true);
}

std::string TFBoot::Host_Text() const {
  return E_IP[0]->text().toStdString() + "." + E_IP[1]->text().toStdString() + "." + E_IP[2]->text().toStdString() +
         "." + E_IP[3]->text().toStdString();
}

// The request of the controls as they are now; nothing when the boxes hold no address. The
// address is taken once, here, so that nothing typed during the check changes where the
// update goes.
std::optional<UpdateRequest> TFBoot::Request_From_Controls() const {
  const auto address = Numeric_Address(Host_Text());
  if (!address) return std::nullopt;
  const ProgramState& state = context_.State;
  UpdateRequest request;
  request.address = *address;
  request.option = Update_Option_From_Index(CB_Update_Options->currentIndex()).value_or(UpdateOption{});
  request.read_back = CB_Update_Option_Read_Back->isChecked();
  request.exe_dir = state.ExeDir;
  request.master_dir = state.MasterDir;
  request.active_project_dir = state.ActiveProjectDir;
  request.wine = state.WineProgram;
  return request;
}

void TFBoot::Remember_Update(const UpdateRequest& request) {
  ProgramState& state = context_.State;
  state.LastIpAddress = Join_Address(request.address);
  state.LastUpdateOption = static_cast<int>(request.option);
  state.LastReadBack = request.read_back;
}

void TFBoot::Show_Last_Update() {
  L_Last_Update->setText(Q(Last_Update_Line(context_.State.ActiveProjectDir, context_.State.Strings)));
}

void TFBoot::Show_Outcome(const DeviceUpdateOutcome& outcome) {
  if (outcome.Succeeded()) Show_Last_Update();
  const UpdateMessage message = Outcome_Message(outcome, context_.State.Strings);
  switch (message.kind) {
    case UpdateMessage::Kind::Warning:
      context_.Boxes.Warning(message.text);
      break;
    case UpdateMessage::Kind::Error:
      context_.Boxes.Error(message.text);
      break;
    case UpdateMessage::Kind::Result:
      Show_Progress(message.text, false);
      break;
    case UpdateMessage::Kind::None:
      break;
  }
}

void TFBoot::Btn_UpdateClick() {
  // The check services the windows; a second click meanwhile must not start a second update.
  if (busy_) return;
  const std::optional<UpdateRequest> request = Request_From_Controls();
  if (!request) {
    DeviceUpdateOutcome unusable_address;
    unusable_address.kind = DeviceUpdateOutcome::Kind::CheckFailed;
    Show_Outcome(unusable_address);
    // The address is typed again from its first box.
    E_IP[0]->setFocus(Qt::OtherFocusReason);
    E_IP[0]->selectAll();
    return;
  }
  busy_ = true;
  cancel_requested_ = false;
  shown_updater_seconds_ = -1;
  Set_Controls_Enabled(false);
  DeviceUpdateOutcome outcome;
  {
    Progress progress(*this);
    outcome = Run_Device_Update(*request, {context_.Echo, context_.Launcher, context_.Time, progress});
  }
  Set_Controls_Enabled(true);
  busy_ = false;
  progress_shown_ = false;  // a result line brings the panel back
  Stack_Panels();
  if (outcome.kind == DeviceUpdateOutcome::Kind::Cancelled) {
    QDialog::reject();
    return;
  }
  if (outcome.Passed_Check()) Remember_Update(*request);
  Show_Outcome(outcome);
}

void TFBoot::reject() {
  if (busy_) {
    cancel_requested_ = true;
    return;
  }
  QDialog::reject();
}

}  // namespace qm::ui
