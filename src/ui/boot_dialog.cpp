#include "ui/boot_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <initializer_list>

#include "core/update/device_address.h"

namespace qm::ui {
namespace {

constexpr int kClientWidth = 449;
constexpr int kTitleHeight = 69;
constexpr int kAddressHeight = 49;
constexpr int kOptionsHeight = 72;
constexpr int kButtonHeight = 40;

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

  L_Update_Option = Place<QLabel>(P_Options, "L_Update_Option", {12, 12, 150, 22});
  CB_Update_Options = Place<QComboBox>(P_Options, "CB_Update_Options", {170, 10, 248, 26});
  CB_Update_Option_Read_Back = Place<QCheckBox>(P_Options, "CB_Update_Option_Read_Back", {170, 42, 248, 22});
  CB_Update_Option_Read_Back->setChecked(true);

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
}

void TFBoot::showEvent(QShowEvent* event) {
  FormShow();
  QDialog::showEvent(event);
}

// Mode 1 shows the address and the options between the title and the buttons.
void TFBoot::Stack_Panels() {
  for (QWidget* panel : {P_IP_Address, P_Eth_Search, P_Options, P_Serial}) panel->hide();
  int top = 0;
  for (QWidget* panel : std::initializer_list<QWidget*>{P_Title, P_IP_Address, P_Options, P_Button}) {
    panel->move(0, top);
    panel->show();
    top += panel->height();
  }
  setFixedSize(kClientWidth, top);
}

void TFBoot::FormShow() {
  Set_Lang();
  L_SW_Code->setText(kSoftwareCode);
  Stack_Panels();
  std::array<std::string, 4> parts;
  const std::string& last = context_.State.LastIpAddress;
  if (!last.empty() && Split_IP_Address(last, parts)) {
    for (int i = 0; i < 4; ++i) E_IP[i]->setText(Q(parts[static_cast<size_t>(i)]));
  }
  CB_Update_Options->setCurrentIndex(context_.State.LastUpdateOption);
  CB_Update_Option_Read_Back->setChecked(context_.State.LastReadBack);
  if (Can_Take_Focus(E_IP[0])) E_IP[0]->setFocus();
}

// A "." in an address box moves on to the next box and is never typed; other keys pass.
bool TFBoot::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->text() != ".") {
    return QDialog::eventFilter(watched, event);
  }
  for (int i = 0; i < 3; ++i) {
    if (watched == E_IP[i] && Can_Take_Focus(E_IP[i + 1])) E_IP[i + 1]->setFocus();
  }
  return watched == E_IP[0] || watched == E_IP[1] || watched == E_IP[2] || watched == E_IP[3];
}

// The dialog's side of the running update: the windows are serviced in the check's pauses,
// where a cancel stops the check.
class TFBoot::Progress final : public UpdateProgress {
 public:
  explicit Progress(TFBoot& dialog) : dialog_(dialog) {}
  void Attempt_Started(int) override {}
  bool Check_Pause() override {
    QCoreApplication::processEvents();
    return !dialog_.cancel_requested_;
  }
  void Updater_Pause(std::int64_t) override {}

 private:
  TFBoot& dialog_;
};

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
  return request;
}

void TFBoot::Remember_Update(const UpdateRequest& request) {
  ProgramState& state = context_.State;
  state.LastIpAddress = Join_Address(request.address);
  state.LastUpdateOption = static_cast<int>(request.option);
  state.LastReadBack = request.read_back;
}

void TFBoot::Show_Outcome(const DeviceUpdateOutcome& outcome) {
  const UpdateMessage message = Outcome_Message(outcome, context_.State.Strings);
  switch (message.kind) {
    case UpdateMessage::Kind::Warning:
      context_.Boxes.Warning(message.text);
      break;
    case UpdateMessage::Kind::Error:
      context_.Boxes.Error(message.text);
      break;
    case UpdateMessage::Kind::None:
    case UpdateMessage::Kind::Result:
      break;
  }
}

void TFBoot::Btn_UpdateClick() {
  // The check services the windows; a second click meanwhile must not start a second update.
  if (busy_) return;
  const std::optional<UpdateRequest> request = Request_From_Controls();
  if (!request) {
    Show_Outcome(DeviceUpdateOutcome{});
    return;
  }
  busy_ = true;
  cancel_requested_ = false;
  Progress progress(*this);
  const DeviceUpdateOutcome outcome =
      Run_Device_Update(*request, {context_.Echo, context_.Launcher, context_.Time, progress});
  busy_ = false;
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
