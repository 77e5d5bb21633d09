/*
 * Edits a project's communication parameters in three foldable groups stacked above OK and Cancel.
 * Build creates the controls, then each opening goes through showEvent to FormShow, which reads
 * the file into a ParGenValues, puts that into the controls and clears Is_Change. OK goes the
 * other way: Controllo_Dati checks what Values gathers from the controls, and the file is written
 * under the project lock. Cancel, Escape and the title-bar close meet in May_Discard. The folding
 * code works through groups_, and Move_GroupBoxs has to follow every fold to restack the window.
 */
#include "ui/par_gen_window.h"

#include <QCloseEvent>
#include <QFocusEvent>
#include <QFont>
#include <QKeyEvent>
#include <QMetaObject>
#include <QShowEvent>
#include <string_view>
#include <utility>

#include "core/comm/par_gen_check.h"
#include "core/platform/project_lock.h"
#include "ui/keyboard_access.h"

namespace qm::ui {
namespace {

constexpr int kGroupLeft = 8;
constexpr int kGroupWidth = TFParGen::kClientWidth - 2 * kGroupLeft;
constexpr int kFirstGroupTop = 70;
constexpr int kGroupGap = 6;
constexpr int kGroupBottomMargin = 15;
constexpr int kButtonsGap = 13;
// The 54 is the gap of 13, the button height of 28 and another 13 under the buttons; when one of
// those changes, this has to follow.
constexpr int kWindowBottomMargin = 54;  // below the last group, the buttons included
constexpr int kRowHeight = 22;
constexpr int kButtonWidth = 88;
constexpr int kButtonHeight = 28;

constexpr int kOctetWidth = 40;
constexpr int kDotWidth = 10;

QLabel* Named_Label(QWidget* parent, const char* name) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  return label;
}

// The order of `items` matters: Values and Set_Values exchange the row number itself with
// ParGenValues, so inserting or moving an item changes what a given number selects.
QComboBox* Named_List(QWidget* parent, const char* name, const auto& items) {
  auto* list = new QComboBox(parent);
  list->setObjectName(name);
  for (const char* item : items) list->addItem(QString::fromLatin1(item));
  return list;
}

QLineEdit* Named_Edit(QWidget* parent, const QString& name) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  return edit;
}

QCheckBox* Named_Check_Box(QWidget* parent, const char* name) {
  auto* box = new QCheckBox(parent);
  box->setObjectName(name);
  return box;
}

QToolButton* Named_Tool_Button(QWidget* parent, const char* name, Qt::ArrowType arrow) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setArrowType(arrow);
  button->setAutoRaise(true);
  return button;
}

QPushButton* Named_Button(QWidget* parent, const char* name) {
  auto* button = new QPushButton(parent);
  button->setObjectName(name);
  // Neither button is pressed by Enter: the edits take Enter as an ordinary key.
  button->setAutoDefault(false);
  return button;
}

QGroupBox* Named_Group(QWidget* parent, const char* name) {
  auto* group = new QGroupBox(parent);
  group->setObjectName(name);
  return group;
}

std::array<QLineEdit*, 4> Octet_Edits(QWidget* parent, const char* prefix) {
  std::array<QLineEdit*, 4> edits{};
  for (int i = 0; i < 4; ++i) edits[i] = Named_Edit(parent, QString("%1%2").arg(prefix).arg(i + 1));
  return edits;
}

// The four octet edits of an address side by side with a "." between them.
void Place_Octet_Row(const std::array<QLineEdit*, 4>& edits, int left, int top) {
  // Each step is 50 wide, 40 for the edit and 10 for the dot: from left 16 the edits start at 16,
  // 66, 116 and 166. The dots are kept in no member; as children of the group box they are still
  // found and hidden by Show_Expanded.
  for (int i = 0; i < 4; ++i) {
    const int x = left + i * (kOctetWidth + kDotWidth);
    edits[i]->setGeometry(x, top, kOctetWidth, kRowHeight);
    if (i == 3) continue;
    auto* dot = new QLabel(".", edits[i]->parentWidget());
    dot->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    dot->setGeometry(x + kOctetWidth, top, kDotWidth, kRowHeight - 4);
  }
}

int Bottom_Of(const QWidget* widget) { return widget->y() + widget->height(); }

bool Can_Take_Focus(const QWidget* widget) {
  return widget->isVisible() && widget->isEnabled() && widget->focusPolicy() != Qt::NoFocus;
}

}  // namespace

TFParGen::TFParGen(AppContext& context, QWidget* parent) : FirstShowDialog(parent), context_(context) {
  setObjectName("FParGen");
  Set_Lang();
}

void TFParGen::Build() {
  P_Title = new TitleArea(this);
  L_SW_Code = P_Title->L_SW_Code;
  L_SW_Desc = P_Title->L_Line;
  GB_Serial = Named_Group(this, "GB_Serial");
  L_Serial_Serial = Named_Label(GB_Serial, "L_Serial_Serial");
  CB_Serial_Serial = Named_List(GB_Serial, "CB_Serial_Serial", kSerialLineItems);
  L_Serial_Baud = Named_Label(GB_Serial, "L_Serial_Baud");
  CB_Serial_Baud = Named_List(GB_Serial, "CB_Serial_Baud", kBaudRateItems);
  L_Serial_Parity = Named_Label(GB_Serial, "L_Serial_Parity");
  CB_Serial_Parity = Named_List(GB_Serial, "CB_Serial_Parity", kParityItems);
  L_Serial_ID_Board = Named_Label(GB_Serial, "L_Serial_ID_Board");
  E_Serial_ID_Board = Named_Edit(GB_Serial, "E_Serial_ID_Board");
  Btn_Serial_Collapse = Named_Tool_Button(GB_Serial, "Btn_Serial_Collapse", Qt::UpArrow);
  Btn_Serial_Expande = Named_Tool_Button(GB_Serial, "Btn_Serial_Expande", Qt::DownArrow);
  GB_DALI = Named_Group(this, "GB_DALI");
  L_DALI_Console_Port = Named_Label(GB_DALI, "L_DALI_Console_Port");
  E_DALI_Console_Port = Named_Edit(GB_DALI, "E_DALI_Console_Port");
  CB_DALI_Disable_Scan = Named_Check_Box(GB_DALI, "CB_DALI_Disable_Scan");
  CB_DALI_En_DALI2 = Named_Check_Box(GB_DALI, "CB_DALI_En_DALI2");
  Btn_DALI_Collapse = Named_Tool_Button(GB_DALI, "Btn_DALI_Collapse", Qt::UpArrow);
  Btn_DALI_Expande = Named_Tool_Button(GB_DALI, "Btn_DALI_Expande", Qt::DownArrow);
  GB_Modbus_TCP_Slave = Named_Group(this, "GB_Modbus_TCP_Slave");
  L_ModTCPs_IP = Named_Label(GB_Modbus_TCP_Slave, "L_ModTCPs_IP");
  E_IP = Octet_Edits(GB_Modbus_TCP_Slave, "E_IP");
  L_ModTCPs_SM = Named_Label(GB_Modbus_TCP_Slave, "L_ModTCPs_SM");
  E_SM = Octet_Edits(GB_Modbus_TCP_Slave, "E_SM");
  CB_ModTCPs_EN_GAT = Named_Check_Box(GB_Modbus_TCP_Slave, "CB_ModTCPs_EN_GAT");
  E_GAT = Octet_Edits(GB_Modbus_TCP_Slave, "E_GAT");
  Btn_Modbus_TCP_Slave_Collapse = Named_Tool_Button(GB_Modbus_TCP_Slave, "Btn_Modbus_TCP_Slave_Collapse", Qt::UpArrow);
  Btn_Modbus_TCP_Slave_Expande = Named_Tool_Button(GB_Modbus_TCP_Slave, "Btn_Modbus_TCP_Slave_Expande", Qt::DownArrow);
  Btn_OK = Named_Button(this, "Btn_OK");
  Btn_Cancel = Named_Button(this, "Btn_Cancel");
  // The order here is the order on screen, top to bottom. The last entry of each group must be its
  // lowest control, since Place_Group takes the expanded height from it. The pointer to the
  // visible flag lets the folding code read and write the public member.
  groups_ = {{
      {GB_Serial,
       Btn_Serial_Collapse,
       Btn_Serial_Expande,
       &GB_Serial_Visible,
       E_Serial_ID_Board},
      {GB_DALI,
       Btn_DALI_Collapse,
       Btn_DALI_Expande,
       &GB_DALI_Visible,
       CB_DALI_En_DALI2},
      {GB_Modbus_TCP_Slave,
       Btn_Modbus_TCP_Slave_Collapse,
       Btn_Modbus_TCP_Slave_Expande,
       &GB_Modbus_TCP_Slave_Visible,
       E_GAT[3]},
  }};
  Lay_Out_Controls();
  Connect_Changes();
  // Only the twelve octet edits are filtered; in the board ID and console port edits a "." gets no
  // special treatment.
  for (QLineEdit* edit : Octet_Chain()) edit->installEventFilter(this);
  Collapse_Expand_Creation();
  Move_GroupBoxs();
  Set_Lang();
}

void TFParGen::Lay_Out_Controls() {
  P_Title->setGeometry(0, 0, kClientWidth, kFirstGroupTop - 8);

  // Serial: label on the left, control on the right, one row every 34 pixels.
  const std::pair<QLabel*, QWidget*> serial_rows[] = {{L_Serial_Serial, CB_Serial_Serial},
                                                      {L_Serial_Baud, CB_Serial_Baud},
                                                      {L_Serial_Parity, CB_Serial_Parity},
                                                      {L_Serial_ID_Board, E_Serial_ID_Board}};
  int top = 24;
  for (const auto& [label, control] : serial_rows) {
    label->setGeometry(16, top, 112, kRowHeight);
    control->setGeometry(132, top, 148, kRowHeight);
    label->setBuddy(control);
    top += 34;
  }
  E_Serial_ID_Board->resize(64, kRowHeight);

  L_DALI_Console_Port->setGeometry(16, 24, 150, kRowHeight);
  E_DALI_Console_Port->setGeometry(172, 24, 72, kRowHeight);
  L_DALI_Console_Port->setBuddy(E_DALI_Console_Port);
  CB_DALI_Disable_Scan->setGeometry(16, 58, kGroupWidth - 32, 20);
  CB_DALI_En_DALI2->setGeometry(16, 92, kGroupWidth - 32, 20);

  // Ethernet: each caption above its four octets.
  L_ModTCPs_IP->setGeometry(16, 22, kGroupWidth - 32, 18);
  Place_Octet_Row(E_IP, 16, 42);
  L_ModTCPs_SM->setGeometry(16, 70, kGroupWidth - 32, 18);
  Place_Octet_Row(E_SM, 16, 90);
  CB_ModTCPs_EN_GAT->setGeometry(16, 118, kGroupWidth - 32, 20);
  Place_Octet_Row(E_GAT, 16, 142);

  for (Group& group : groups_) {
    group.box->resize(kGroupWidth, kCollapsedHeight);
    // Collapse and expand share one place at the group's top right.
    for (QToolButton* button : {group.collapse, group.expand}) button->setGeometry(kGroupWidth - 26, 2, 22, 20);
  }
  for (QPushButton* button : {Btn_OK, Btn_Cancel}) button->resize(kButtonWidth, kButtonHeight);

  connect(Btn_OK, &QPushButton::clicked, this, &TFParGen::Btn_OKClick);
  connect(Btn_Cancel, &QPushButton::clicked, this, &TFParGen::Btn_CancelClick);
  for (Group& group : groups_) {
    // `&group` refers to the element of groups_, not to the loop variable, so it stays valid as
    // long as the window does.
    connect(group.collapse, &QToolButton::clicked, this, [this, &group] { Btn_GB_Collapse(group.collapse); });
    connect(group.expand, &QToolButton::clicked, this, [this, &group] { Btn_GB_Expande(group.expand); });
  }
}

// The flag compares nothing: a value changed and then changed back still counts as a change. A new
// control has to be connected here as well, or Cancel drops its changes without asking.
void TFParGen::Connect_Changes() {
  const auto On_Change = [this] { Is_Change = true; };
  for (QComboBox* list : {CB_Serial_Serial, CB_Serial_Baud, CB_Serial_Parity}) {
    connect(list, &QComboBox::currentIndexChanged, this, On_Change);
  }
  for (QLineEdit* edit : Octet_Chain()) connect(edit, &QLineEdit::textChanged, this, On_Change);
  for (QLineEdit* edit : {E_Serial_ID_Board, E_DALI_Console_Port})
    connect(edit, &QLineEdit::textChanged, this, On_Change);
  for (QCheckBox* box : {CB_DALI_Disable_Scan, CB_DALI_En_DALI2, CB_ModTCPs_EN_GAT}) {
    connect(box, &QCheckBox::toggled, this, On_Change);
  }
}

void TFParGen::Collapse_Expand_Creation() {
  for (Group& group : groups_) Show_Expanded(group, true);
}

// A collapsed group hides every control, not only those its height cuts off: the
// keyboard never reaches a field the eye cannot see. The focus on the button pressed
// goes over to the button that takes its place.
void TFParGen::Show_Expanded(Group& group, bool expanded) {
  QToolButton* shown = expanded ? group.collapse : group.expand;
  QToolButton* hidden = expanded ? group.expand : group.collapse;
  // Read before anything is hidden: Qt takes the focus away from a widget that gets hidden, and
  // the answer would then be lost.
  const bool keep_focus = hidden->hasFocus();
  *group.expanded = expanded;
  // Only direct children: the inner widgets of a combo box follow their parent and must not be
  // shown or hidden one by one.
  for (QWidget* control : group.box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (control != shown && control != hidden) control->setVisible(expanded);
  }
  shown->setVisible(true);
  hidden->setVisible(false);
  if (keep_focus) shown->setFocus(Qt::TabFocusReason);
  // Expanding sets no height here; Place_Group works it out, so a caller has to run Move_GroupBoxs
  // after this.
  if (!expanded) group.box->resize(kGroupWidth, kCollapsedHeight);
}

// Matches either button of a group. For a button of no group it returns nullptr, and the two
// handlers then leave the folding as it is and only restack.
TFParGen::Group* TFParGen::Group_Of(QToolButton* button) {
  for (Group& group : groups_) {
    if (group.collapse == button || group.expand == button) return &group;
  }
  return nullptr;
}

void TFParGen::Btn_GB_Collapse(QToolButton* button) {
  if (Group* group = Group_Of(button)) Show_Expanded(*group, false);
  Move_GroupBoxs();
}

void TFParGen::Btn_GB_Expande(QToolButton* button) {
  if (Group* group = Group_Of(button)) Show_Expanded(*group, true);
  Move_GroupBoxs();
}

// Places the group at `top` and returns its bottom edge.
int TFParGen::Place_Group(Group& group, int top) {
  // Bottom_Of is measured inside the group box. The last serial row is at 24 + 3 * 34 = 126 and 22
  // high, so that group gets 126 + 22 + 15 = 163. DALI comes to 92 + 20 + 15 = 127 and Ethernet to
  // 142 + 22 + 15 = 179.
  const int height = *group.expanded ? Bottom_Of(group.last_control) + kGroupBottomMargin : kCollapsedHeight;
  group.box->setGeometry(kGroupLeft, top, kGroupWidth, height);
  return top + height;
}

void TFParGen::Move_GroupBoxs() {
  // Starts one gap above the first group, at 64, so that the gap added in the loop puts that group
  // at 70. With all groups open the tops are 70, 239 and 372, the last bottom edge is 551 and the
  // window is 605 high. With all folded the tops are 70, 102 and 134 and the window is 214 high.
  int bottom = kFirstGroupTop - kGroupGap;
  for (Group& group : groups_) bottom = Place_Group(group, bottom + kGroupGap);
  const int buttons_top = bottom + kButtonsGap;
  // (312 - 176 - 8) / 2 = 64: OK starts at 64 and Cancel at 160, ending at 248 with the same 64
  // left over on its right.
  const int buttons_left = (kClientWidth - 2 * kButtonWidth - 8) / 2;
  Btn_OK->move(buttons_left, buttons_top);
  Btn_Cancel->move(buttons_left + kButtonWidth + 8, buttons_top);
  setFixedSize(kClientWidth, bottom + kWindowBottomMargin);
}

QString TFParGen::Text(int index) const { return QString::fromStdString(context_.State.Strings.Text(index)); }

void TFParGen::Set_Lang() {
  setWindowTitle(Text(400));
  if (!Built()) return;
  L_SW_Desc->setText(Text(401));

  GB_Serial->setTitle(Text(1225));
  L_Serial_Serial->setText(Text(1872));
  CB_Serial_Serial->setToolTip(Text(1873));
  L_Serial_Baud->setText(Text(1226));
  CB_Serial_Baud->setToolTip(Text(1228));
  L_Serial_Parity->setText(Text(1227));
  CB_Serial_Parity->setToolTip(Text(1229));
  L_Serial_ID_Board->setText(Text(1852));
  E_Serial_ID_Board->setToolTip(Text(1853));

  GB_DALI->setTitle(Text(463));
  L_DALI_Console_Port->setText(Text(464));
  E_DALI_Console_Port->setToolTip(Text(465));
  CB_DALI_Disable_Scan->setText(Text(1290));
  CB_DALI_Disable_Scan->setToolTip(Text(1291));
  CB_DALI_En_DALI2->setText(Text(1292));
  CB_DALI_En_DALI2->setToolTip(Text(1293));

  GB_Modbus_TCP_Slave->setTitle(Text(468));
  L_ModTCPs_IP->setText(Text(405));
  L_ModTCPs_SM->setText(Text(406));
  CB_ModTCPs_EN_GAT->setText(Text(407));
  CB_ModTCPs_EN_GAT->setToolTip(Text(435));
  // The text numbers run on per octet: 427 to 430 for E_IP, 431 to 434 for E_SM and 436 to 439 for
  // E_GAT. 435 is skipped because the check box above uses it.
  for (int i = 0; i < 4; ++i) {
    E_IP[i]->setToolTip(Text(427 + i));
    E_SM[i]->setToolTip(Text(431 + i));
    E_GAT[i]->setToolTip(Text(436 + i));
  }

  // Comes after the group titles are set, because the accessible names are built from them;
  // earlier, a change of language would pick up the old titles.
  for (Group& group : groups_) {
    group.collapse->setToolTip(Text(409));
    group.expand->setToolTip(Text(410));
    // Three groups, three "Collapse" buttons: a screen reader says which group each folds.
    group.collapse->setAccessibleName(group.box->title() + ": " + Text(409));
    group.expand->setAccessibleName(group.box->title() + ": " + Text(410));
  }
  Btn_OK->setText(Text(402));
  Btn_OK->setToolTip(Text(425));
  Btn_Cancel->setText(Text(403));
  Btn_Cancel->setToolTip(Text(426));
  Assign_Mnemonics(*this);
  Name_For_Screen_Readers(*this);
}

// Copies the texts as typed, without checking them: an empty edit gives an empty string, and a
// list with nothing selected gives -1. Judging them is left to First_ParGen_Error.
ParGenValues TFParGen::Values() const {
  ParGenValues values;
  for (int i = 0; i < 4; ++i) {
    values.ip[i] = E_IP[i]->text().toStdString();
    values.subnet[i] = E_SM[i]->text().toStdString();
    values.gateway[i] = E_GAT[i]->text().toStdString();
  }
  values.gateway_enabled = CB_ModTCPs_EN_GAT->isChecked();
  values.serial_line = CB_Serial_Serial->currentIndex();
  values.baud_rate = CB_Serial_Baud->currentIndex();
  values.parity = CB_Serial_Parity->currentIndex();
  values.id_board = E_Serial_ID_Board->text().toStdString();
  values.console_port = E_DALI_Console_Port->text().toStdString();
  values.disable_scan = CB_DALI_Disable_Scan->isChecked();
  values.enable_dali2 = CB_DALI_En_DALI2->isChecked();
  return values;
}

void TFParGen::Set_Values(const ParGenValues& values) {
  for (int i = 0; i < 4; ++i) {
    E_IP[i]->setText(QString::fromStdString(values.ip[i]));
    E_SM[i]->setText(QString::fromStdString(values.subnet[i]));
    E_GAT[i]->setText(QString::fromStdString(values.gateway[i]));
  }
  CB_ModTCPs_EN_GAT->setChecked(values.gateway_enabled);
  CB_Serial_Serial->setCurrentIndex(values.serial_line);
  CB_Serial_Baud->setCurrentIndex(values.baud_rate);
  CB_Serial_Parity->setCurrentIndex(values.parity);
  E_Serial_ID_Board->setText(QString::fromStdString(values.id_board));
  E_DALI_Console_Port->setText(QString::fromStdString(values.console_port));
  CB_DALI_Disable_Scan->setChecked(values.disable_scan);
  CB_DALI_En_DALI2->setChecked(values.enable_dali2);
}

// A file that is not well-formed is reported and the window closes again, as the
// DALI Access window does: OK would replace a file the user may still repair with
// the fallbacks shown in its place.
void TFParGen::FormShow() {
  const Result<ParGenFileRead> read = Read_ParGen_For_Window(context_.State.ParGenFile);
  // Replaced at every opening, with null after a failed read, so that a document from an earlier
  // opening is never carried into a later write.
  kept_ = read ? read->kept : nullptr;
  Set_Values(read ? read->values : ParGenValues());
  // Must follow Set_Values, whose setters raise the flag through the signals wired in
  // Connect_Changes.
  Is_Change = false;
  Move_GroupBoxs();
  Focus_First_Field(*this);
  if (!read) {
    context_.Boxes.Error(read.message());
    // Queued because this runs inside showEvent: the window closes from the event loop, not in the
    // middle of being shown. Calling reject directly goes past May_Discard, so no question is
    // asked.
    QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
  }
}

// The values are taken once, and the same object serves the check and Control_Of, which looks
// fields up by their address in it. Only the first failure is reported, so with several wrong
// values each press of OK names one.
bool TFParGen::Controllo_Dati() {
  const ParGenValues values = Values();
  const std::optional<ParGenProblem> failure = First_ParGen_Error(values);
  if (!failure) return true;
  context_.Boxes.Error(context_.State.Strings.Text(failure->text_index));
  if (QWidget* control = Control_Of(values, failure->element)) Show_Control(*control);
  return false;
}

// The control that shows `element` of `values` (read from this window); nullptr for none.
QWidget* TFParGen::Control_Of(const ParGenValues& values, const char* element) const {
  // Pairs the address of each field with its control. ParGen_Element_Of turns an address into an
  // element name, and the first pair whose name equals `element` wins. The check boxes are not in
  // the table, so an element that belongs to one gives nullptr and the focus stays where it is.
  std::vector<std::pair<const void*, QWidget*>> controls = {
      {&values.serial_line, CB_Serial_Serial},  {&values.baud_rate, CB_Serial_Baud},
      {&values.parity, CB_Serial_Parity},       {&values.id_board, E_Serial_ID_Board},
      {&values.console_port, E_DALI_Console_Port}};
  for (size_t i = 0; i < 4; ++i) {
    controls.insert(controls.end(),
                    {{&values.ip[i], E_IP[i]}, {&values.subnet[i], E_SM[i]}, {&values.gateway[i], E_GAT[i]}});
  }
  for (const auto& [field, control] : controls) {
    const char* name = ParGen_Element_Of(values, field);
    if (name && element && std::string_view(name) == element) return control;
  }
  return nullptr;
}

// After a refusal the keyboard is on the value refused, its group unfolded and its text
// selected, so that it is typed again at once.
void TFParGen::Show_Control(QWidget& control) {
  // A control in a folded group is hidden, and Qt gives the keyboard focus only to a visible
  // widget, so the group is unfolded before setFocus.
  for (Group& group : groups_) {
    if (group.box->isAncestorOf(&control) && !*group.expanded) {
      Show_Expanded(group, true);
      Move_GroupBoxs();
    }
  }
  control.setFocus(Qt::OtherFocusReason);
  if (auto* edit = qobject_cast<QLineEdit*>(&control)) edit->selectAll();
}

void TFParGen::Btn_OKClick() {
  if (!Controllo_Dati()) return;
  const std::filesystem::path& file = context_.State.ParGenFile;
  // The lock is a local that lives until the function returns, so it spans the write. When it
  // cannot be had, its status stands in for the write's, and both failures end alike: a message,
  // with the window still open and the values kept for another try.
  const Result<ProjectLock> lock = Lock_Project(file.parent_path(), "quillmere (Set Communication)");
  const Status saved = lock ? Write_ParGen_File(Values(), file, kept_.get()) : lock.status();
  if (!saved) {
    context_.Boxes.Error(saved.message());
    return;
  }
  accept();
}

bool TFParGen::May_Discard() {
  return !Is_Change || context_.Boxes.Ask_Yes_No(context_.State.Strings.Text(424), Answer::No);
}

void TFParGen::Btn_CancelClick() {
  if (May_Discard()) reject();
}

// The user's title-bar close is Cancel: it asks before changes are discarded. The
// program's own close (at its end) closes at once.
void TFParGen::closeEvent(QCloseEvent* event) {
  // The question is the last condition, so it is put only when the user closes a window that is on
  // screen. Ignoring the event keeps the window open.
  if (event->spontaneous() && isVisible() && !May_Discard()) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void TFParGen::showEvent(QShowEvent* event) {
  // A window that comes back from being minimised is not a new opening.
  if (!event->spontaneous()) FormShow();
  QDialog::showEvent(event);
}

void TFParGen::changeEvent(QEvent* event) {
  // A window whose top edge lies above the screen is moved back onto it.
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && frameGeometry().top() < 0) {
    move(x(), 0);
  }
  QDialog::changeEvent(event);
}

void TFParGen::keyPressEvent(QKeyEvent* event) {
  // Escape is the Cancel button: it asks before changes are discarded.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    // QDialog's own handler would reject at once on Escape, so the key must not reach it.
    Btn_CancelClick();
    return;
  }
  QDialog::keyPressEvent(event);
}

// The order is the path of the "." key: E_IP4 leads to E_SM1 and E_SM4 to E_GAT1. The list also
// decides which edits Build gives the event filter, and Connect_Changes goes through it too.
std::array<QLineEdit*, 12> TFParGen::Octet_Chain() const {
  return {E_IP[0], E_IP[1], E_IP[2],  E_IP[3],  E_SM[0],  E_SM[1],
          E_SM[2], E_SM[3], E_GAT[0], E_GAT[1], E_GAT[2], E_GAT[3]};
}

// "." moves to the next octet edit and is never typed; in the last one it does nothing.
void TFParGen::KeyPress_Dot(QLineEdit* edit) {
  const auto chain = Octet_Chain();
  // The bound leaves out E_GAT4, which has no next edit. When the next edit is disabled or folded
  // away the focus stays where it is; no later edit is tried.
  for (size_t i = 0; i + 1 < chain.size(); ++i) {
    if (chain[i] != edit) continue;
    QLineEdit* next = chain[i + 1];
    if (Can_Take_Focus(next)) next->setFocus(Qt::TabFocusReason);
    return;
  }
}

bool TFParGen::eventFilter(QObject* watched, QEvent* event) {
  auto* edit = qobject_cast<QLineEdit*>(watched);
  if (edit == nullptr) return QDialog::eventFilter(watched, event);
  // Tested by text and not by key code, so any key that produces a "." counts. Returning true
  // stops the event before the edit sees it.
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->text() == ".") {
    KeyPress_Dot(edit);
    return true;
  }
  // An octet edit reached by keyboard or program has its text selected, so that the
  // digits typed next replace it; a mouse click places the cursor as usual.
  if (event->type() == QEvent::FocusIn && static_cast<QFocusEvent*>(event)->reason() != Qt::MouseFocusReason) {
    edit->selectAll();
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace qm::ui
