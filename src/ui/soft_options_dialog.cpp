/*
 * Runs the options dialog over a working copy of the settings: FormShow loads the controls from
 * the program state at each showing, and Btn_OKClick writes the choices back. The language is
 * handled apart, as LangClick loads its string table at once while the stored name waits for OK.
 * Language names are paged through a fixed set of slots, so the slot, show_page_ and sl_languages_
 * together tell which language a click means. The controls exist only once Build has run, which
 * Set_Lang checks.
 */
#include "ui/soft_options_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QPixmap>
#include <QShowEvent>
#include <QVBoxLayout>
#include <filesystem>

#include "core/app/startup.h"
#include "core/app/version_check.h"
#include "core/i18n/language_file.h"
#include "ui/dialog_buttons.h"
#include "ui/keyboard_access.h"
#include "ui/qt_translations.h"
#include "ui/ui_text.h"

namespace qm::ui {

namespace {

const QSize kFlagSize(40, 27);

// The flag of a language: its own picture, else the common fallback; null when
// neither file exists or can be read as a picture.
QPixmap Flag_Picture(const std::filesystem::path& language_dir, const std::string& name) {
  // A missing or unreadable file gives a null pixmap rather than an error, so the loop moves on
  // from the language's own picture to the fallback.
  for (const std::string& file : {name + ".bmp", std::string("DefaultFlag.bmp")}) {
    QPixmap picture(QString::fromStdString((language_dir / file).string()));
    if (!picture.isNull()) return picture;
  }
  return {};
}

// A hidden slot or paging button keeps its room, so that the others keep their places.
void Keep_Place_When_Hidden(QWidget& widget) {
  // sizePolicy() returns a copy, so the changed policy has to be set back on the widget to take
  // effect.
  QSizePolicy policy = widget.sizePolicy();
  policy.setRetainSizeWhenHidden(true);
  widget.setSizePolicy(policy);
}

QToolButton* New_Slot_Button(QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setAutoRaise(true);
  button->setCursor(Qt::PointingHandCursor);
  Keep_Place_When_Hidden(*button);
  return button;
}

}  // namespace

TFSoftOptions::TFSoftOptions(AppContext& context, QWidget* parent) : FirstShowDialog(parent), context_(context) {
  // The controls do not exist yet, so this call sets just the window title; Build calls Set_Lang
  // again for the rest.
  Set_Lang();
}

void TFSoftOptions::Build() {
  Title = new TitleArea(this);
  PC_Options = new QTabWidget(this);
  TS_Language = new QWidget(this);
  TS_Con_Options = new QWidget(this);
  TS_Soft_Settings = new QWidget(this);
  L_Sel_Lang = new QLabel(this);
  L_Page_Lang = new QLabel(this);
  Btn_Prev = new QPushButton(this);
  Btn_Next = new QPushButton(this);
  CB_En_Con = new QCheckBox(this);
  CB_Update = new QCheckBox(this);
  Btn_Check_Update = new QPushButton(this);
  LL_Check_Update = new QLabel(this);
  CB_Soft_Set_Jump_Table = new QCheckBox(this);
  CB_DoubleClick_Auto_Size = new QCheckBox(this);
  Btn_OK = new QPushButton(this);
  Btn_Cancel = new QPushButton(this);
  for (int slot = 0; slot < kSlotsPerPage; ++slot) {
    I_L[slot] = New_Slot_Button(this);
    I_L[slot]->setIconSize(kFlagSize);
    I_L[slot]->setObjectName(QString("I_L%1").arg(slot + 1));
    L_L[slot] = New_Slot_Button(this);
    L_L[slot]->setToolButtonStyle(Qt::ToolButtonTextOnly);
    L_L[slot]->setObjectName(QString("L_L%1").arg(slot + 1));
  }
  // The tabs start with empty titles; Set_Lang fills them in, finding each tab by its widget and
  // not by its position.
  PC_Options->addTab(Lay_Out_Language_Tab(), QString());
  PC_Options->addTab(Lay_Out_Connection_Tab(), QString());
  PC_Options->addTab(Lay_Out_Settings_Tab(), QString());
  Add_Page_Keys(*this, *PC_Options);

  auto* body = new QVBoxLayout;
  body->setContentsMargins(10, 10, 10, 10);
  body->addWidget(PC_Options);
  body->addSpacing(6);
  body->addLayout(Dialog_Button_Row(*Btn_OK, *Btn_Cancel));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(Title);
  layout->addLayout(body);
  // The dialog takes the size its texts need in every language.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  Connect_Controls();
  Set_Lang();
}

QWidget* TFSoftOptions::Lay_Out_Language_Tab() {
  auto* slot_grid = new QGridLayout;
  slot_grid->setHorizontalSpacing(6);
  for (int slot = 0; slot < kSlotsPerPage; ++slot) {
    // Slots 1 to 3 fill the left column top to bottom, 4 to 6 the right one.
    const int row = slot % 3;
    // A slot takes two grid columns, flag then name: index 4 gives row 4 % 3 = 1 and column 2 * (4
    // / 3) = 2, with its name in column 3.
    const int column = 2 * (slot / 3);
    slot_grid->addWidget(I_L[slot], row, column);
    slot_grid->addWidget(L_L[slot], row, column + 1, Qt::AlignLeft);
  }
  slot_grid->setColumnMinimumWidth(1, 150);
  slot_grid->setColumnMinimumWidth(3, 150);

  auto* paging = new QHBoxLayout;
  paging->addWidget(Btn_Prev);
  paging->addStretch();
  paging->addWidget(L_Page_Lang);
  paging->addStretch();
  paging->addWidget(Btn_Next);
  Keep_Place_When_Hidden(*Btn_Prev);
  Keep_Place_When_Hidden(*Btn_Next);

  TS_Language->setObjectName("TS_Language");
  auto* layout = new QVBoxLayout(TS_Language);
  layout->addWidget(L_Sel_Lang);
  layout->addSpacing(6);
  layout->addLayout(slot_grid);
  layout->addStretch();
  layout->addLayout(paging);
  return TS_Language;
}

QWidget* TFSoftOptions::Lay_Out_Connection_Tab() {
  auto* update_row = new QHBoxLayout;
  update_row->setContentsMargins(20, 0, 0, 0);  // CB_Update belongs to CB_En_Con
  update_row->addWidget(CB_Update);

  auto* check_row = new QHBoxLayout;
  check_row->addWidget(Btn_Check_Update);
  check_row->addStretch();

  // With this off the label emits linkActivated instead of opening the address itself, which lets
  // LL_Check_UpdateLinkClick send it through the context's browser.
  LL_Check_Update->setOpenExternalLinks(false);
  // A check that could not be made says why in a sentence, which wraps in the tab's width.
  LL_Check_Update->setWordWrap(true);
  LL_Check_Update->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);

  TS_Con_Options->setObjectName("TS_Con_Options");
  auto* layout = new QVBoxLayout(TS_Con_Options);
  layout->addWidget(CB_En_Con);
  layout->addLayout(update_row);
  layout->addSpacing(10);
  layout->addLayout(check_row);
  layout->addWidget(LL_Check_Update);
  layout->addStretch();
  return TS_Con_Options;
}

QWidget* TFSoftOptions::Lay_Out_Settings_Tab() {
  TS_Soft_Settings->setObjectName("TS_Soft_Settings");
  auto* layout = new QVBoxLayout(TS_Soft_Settings);
  layout->addWidget(CB_Soft_Set_Jump_Table);
  layout->addWidget(CB_DoubleClick_Auto_Size);
  layout->addStretch();
  return TS_Soft_Settings;
}

void TFSoftOptions::Connect_Controls() {
  for (int slot = 0; slot < kSlotsPerPage; ++slot) {
    connect(I_L[slot], &QToolButton::clicked, this, [this, slot] { LangClick(slot); });
    connect(L_L[slot], &QToolButton::clicked, this, [this, slot] { LangClick(slot); });
  }
  connect(Btn_Prev, &QPushButton::clicked, this, [this] { Btn_NextClick(false); });
  connect(Btn_Next, &QPushButton::clicked, this, [this] { Btn_NextClick(true); });
  // Every change of a tick, by the user or by FormShow, recomputes the enabling.
  for (QCheckBox* box : {CB_En_Con, CB_Update, CB_Soft_Set_Jump_Table, CB_DoubleClick_Auto_Size}) {
    connect(box, &QCheckBox::toggled, this, &TFSoftOptions::Update_CheckBox);
  }
  connect(Btn_Check_Update, &QPushButton::clicked, this, &TFSoftOptions::Btn_Check_UpdateClick);
  connect(LL_Check_Update, &QLabel::linkActivated, this, &TFSoftOptions::LL_Check_UpdateLinkClick);
  connect(Btn_OK, &QPushButton::clicked, this, &TFSoftOptions::Btn_OKClick);
  connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Without a callback, LangClick relabels this dialog alone; with one, it leaves the relabelling to
// the callback, this dialog's own texts included.
void TFSoftOptions::Set_Change_Language(std::function<void()> change_language) {
  change_language_ = std::move(change_language);
}

void TFSoftOptions::Set_Lang() {
  const ProgramState& state = context_.State;
  setWindowTitle(Ui_Text(state, 300));
  if (!Built()) return;
  Title->Set_Line(Ui_Text(state, 301));
  PC_Options->setTabText(PC_Options->indexOf(TS_Language), Ui_Text(state, 302));
  PC_Options->setTabText(PC_Options->indexOf(TS_Con_Options), Ui_Text(state, 303));
  PC_Options->setTabText(PC_Options->indexOf(TS_Soft_Settings), Ui_Text(state, 319));
  Btn_Prev->setText(Ui_Text(state, 307));
  Btn_Next->setText(Ui_Text(state, 308));
  CB_En_Con->setText(Ui_Text(state, 309));
  CB_Update->setText(Ui_Text(state, 310));
  Btn_Check_Update->setText(Ui_Text(state, 311));
  Btn_OK->setText(Ui_Text(state, 312));
  Btn_Cancel->setText(Ui_Text(state, 313));
  CB_Soft_Set_Jump_Table->setText(Ui_Text(state, 320));
  CB_DoubleClick_Auto_Size->setText(Ui_Text(state, 321));
  Show_Page_Texts();
  Show_Check_Result();
  Assign_Mnemonics(*this);
  Name_For_Screen_Readers(*this);
}

void TFSoftOptions::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!event->spontaneous()) FormShow();  // not when the window system merely re-shows it
}

// Puts the controls back to the stored settings at each showing, so ticks left from a cancelled
// round do not carry over.
void TFSoftOptions::FormShow() {
  const ProgramState& state = context_.State;
  language_in_use_ = state.LanguageName;
  Create_Lang_List();
  // Needed besides the toggled signals: setChecked emits toggled only on a real change, so at a
  // first showing with both connection settings off nothing else would disable CB_Update and the
  // check button.
  Update_CheckBox();
  // The old result is dropped as the label is hidden; otherwise a later Set_Lang would write it
  // into the label again.
  version_check_.reset();
  LL_Check_Update->hide();
  PC_Options->setCurrentWidget(TS_Language);
  CB_En_Con->setChecked(state.EnableInternet);
  CB_Update->setChecked(state.EnableUpdate);
  CB_Soft_Set_Jump_Table->setChecked(state.EnableJumpFieldTables);
  CB_DoubleClick_Auto_Size->setChecked(state.DoubleClickAutoSize);
}

void TFSoftOptions::Create_Lang_List() {
  sl_languages_ = Language_Names(context_.State.LanguageDir);
  Update_Lang_Page(1);
}

int TFSoftOptions::Page_Count() const {
  // Rounds up: with six slots, 7 names give (7 + 5) / 6 = 2 pages, and 6 names give 11 / 6 = 1.
  return static_cast<int>((sl_languages_.size() + kSlotsPerPage - 1) / kSlotsPerPage);
}

// Num_Page counts from 1 and must already be in range; Btn_NextClick sees to that when paging.
void TFSoftOptions::Update_Lang_Page(int Num_Page) {
  show_page_ = Num_Page;
  Show_Page_Texts();
  Btn_Prev->setVisible(Num_Page != 1);
  Btn_Next->setVisible(Num_Page != Page_Count());
  // With six slots, page 2 starts at entry (2 - 1) * 6 = 6, the seventh name; slots past the end
  // of the list are hidden.
  const size_t first = static_cast<size_t>(Num_Page - 1) * kSlotsPerPage;
  for (int slot = 0; slot < kSlotsPerPage; ++slot) {
    const size_t entry = first + static_cast<size_t>(slot);
    if (entry < sl_languages_.size()) {
      Show_Slot(slot, sl_languages_[entry]);
    } else {
      I_L[slot]->hide();
      L_L[slot]->hide();
    }
  }
  // The language names are buttons as well: each page's names take letters of their own.
  Assign_Mnemonics(*this);
}

void TFSoftOptions::Show_Page_Texts() {
  const ProgramState& state = context_.State;
  // Shows language_in_use_ and not the stored name, as the two differ between a choice and OK.
  L_Sel_Lang->setText(Ui_Text(state, 304) + QString::fromStdString(language_in_use_));
  L_Page_Lang->setText(Ui_Text(state, 305) + QString::number(show_page_) + Ui_Text(state, 306) +
                       QString::number(Page_Count()));
}

void TFSoftOptions::Show_Slot(int slot, const std::string& name) {
  const QPixmap flag = Flag_Picture(context_.State.LanguageDir, name);
  if (flag.isNull()) {
    I_L[slot]->hide();
  } else {
    // Fitted inside the flag size without distortion: an 80 by 40 picture becomes 40 by 20.
    I_L[slot]->setIcon(QIcon(flag.scaled(kFlagSize, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    I_L[slot]->show();
  }
  L_L[slot]->setText(QString::fromStdString(name));
  L_L[slot]->show();
}

void TFSoftOptions::Btn_NextClick(bool forward) {
  if (forward && show_page_ + 1 <= Page_Count()) ++show_page_;
  if (!forward && show_page_ >= 2) --show_page_;
  Update_Lang_Page(show_page_);
}

void TFSoftOptions::LangClick(int slot) {
  // The same arithmetic as in Update_Lang_Page: slot index 2 on page 3, six to a page, is entry 2
  // * 6 + 2 = 14.
  const size_t entry = static_cast<size_t>(show_page_ - 1) * kSlotsPerPage + static_cast<size_t>(slot);
  if (entry >= sl_languages_.size()) return;
  const std::string chosen = sl_languages_[entry];
  ProgramState& state = context_.State;
  const std::string question =
      state.Strings.Text(316) + language_in_use_ + state.Strings.Text(317) + chosen + state.Strings.Text(318);
  // The question is put in the language in use, since the table is switched only after a Yes; a No
  // changes nothing.
  if (!context_.Boxes.Ask_Yes_No(question, Answer::Yes)) return;

  language_in_use_ = chosen;
  // The table follows the choice at once; the stored language changes only on OK.
  const std::string stored_language = state.LanguageName;
  // The state carries the chosen name only while the two calls below load the texts; the stored
  // name then returns, so that Cancel leaves it unchanged.
  state.LanguageName = chosen;
  Load_Language(state);
  Follow_Language_In_Qt(state.LanguageName);
  state.LanguageName = stored_language;

  if (change_language_) {
    change_language_();
  } else {
    Set_Lang();
  }
  // Draws the page again so that the line naming the language in use shows the new choice.
  Update_Lang_Page(show_page_);
}

void TFSoftOptions::Update_CheckBox() {
  // The order matters, as the button's enabling reads the one just set on CB_Update. With
  // CB_En_Con unticked and CB_Update ticked, the box is greyed but keeps its tick, and the button
  // is disabled.
  CB_Update->setEnabled(CB_En_Con->isChecked());
  Btn_Check_Update->setEnabled(CB_Update->isEnabled() && CB_Update->isChecked());
}

void TFSoftOptions::Btn_Check_UpdateClick() {
  // The result is kept and not just shown, so that Set_Lang can phrase it again in another
  // language.
  version_check_ = Check_Version(context_.State, context_.Http);
  Show_Check_Result();
  LL_Check_Update->show();
}

void TFSoftOptions::Show_Check_Result() {
  const ProgramState& state = context_.State;
  if (!version_check_.has_value()) return;
  const QString text = Ui_Text(state, Version_Check_Text(*version_check_));
  if (*version_check_ == VersionCheck::NewerVersion) {
    const QString target = QString::fromStdString(Download_Page_Address(state));
    // Rich text serves the link alone; other results go in as plain text, so a character such as <
    // in them is shown as it is.
    LL_Check_Update->setTextFormat(Qt::RichText);
    LL_Check_Update->setText(Link_Html(target, text));
  } else {
    LL_Check_Update->setTextFormat(Qt::PlainText);
    LL_Check_Update->setText(text);
  }
}

void TFSoftOptions::LL_Check_UpdateLinkClick(const QString& link) { context_.Web_Browser.Open_Url(link.toStdString()); }

void TFSoftOptions::Btn_OKClick() {
  // The state is filled before accept(), so whoever waits for the dialog's result finds the new
  // values there.
  ProgramState& state = context_.State;
  state.LanguageName = language_in_use_;
  state.EnableInternet = CB_En_Con->isChecked();
  // The tick of CB_Update counts even while the box is disabled.
  state.EnableUpdate = CB_Update->isChecked();
  state.EnableJumpFieldTables = CB_Soft_Set_Jump_Table->isChecked();
  state.DoubleClickAutoSize = CB_DoubleClick_Auto_Size->isChecked();
  accept();
}

}  // namespace qm::ui
