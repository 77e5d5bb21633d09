#include "ui/dali_access_window.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLocale>
#include <QMetaObject>
#include <QShowEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

#include "core/dali/dali_access.h"
#include "core/dali/dali_checks.h"
#include "core/dali/function_rules.h"
#include "core/dali/row_editing.h"
#include "core/platform/project_lock.h"
#include "ui/keyboard_access.h"
#include "ui/ui_text.h"

namespace qm::ui {
namespace {

constexpr int kClientWidth = 1200;
constexpr int kClientHeight = 496;
constexpr int kDiscardChangesText = 2963;
constexpr int kSaveLosingRowsText = 3352;

CellEditor Grid_Editor(dali::CellEditor editor) {
  switch (editor) {
    case dali::CellEditor::CheckBox:
    case dali::CellEditor::TextCheckBox:
      return CellEditor::Check_Box;
    case dali::CellEditor::PickList:
      return CellEditor::List;
    case dali::CellEditor::PickListOrText:
      return CellEditor::List_Or_Text;
    case dali::CellEditor::Text:
      return CellEditor::Text;
    case dali::CellEditor::RowNumber:
    case dali::CellEditor::ReadOnlyText:
      break;
  }
  return CellEditor::Read_Only;
}

QStringList To_List(std::span<const std::string_view> items) {
  QStringList list;
  list.reserve(static_cast<qsizetype>(items.size()));
  for (std::string_view item : items) list.append(QString::fromUtf8(item.data(), static_cast<qsizetype>(item.size())));
  return list;
}

QStringList To_List(const std::vector<std::string>& items) {
  QStringList list;
  list.reserve(static_cast<qsizetype>(items.size()));
  for (const std::string& item : items) list.append(QString::fromStdString(item));
  return list;
}

// Texts and check boxes alike; two tables of the same columns and rows.
bool Same_Cells(const dali::Table& a, const dali::Table& b) {
  for (int row = 1; row <= a.Row_Count(); ++row) {
    for (int col = 0; col < a.Column_Count(); ++col) {
      if (a.At(row, col).text != b.At(row, col).text || a.At(row, col).checked != b.At(row, col).checked) return false;
    }
  }
  return true;
}

void Apply_Grid_Texts(GridTable& grid, std::span<const dali::ColumnDef> columns, const ProgramState& state) {
  for (size_t col = 0; col < columns.size(); ++col) {
    const dali::ColumnDef& def = columns[col];
    grid.Set_Header(static_cast<int>(col), Ui_Text(state, def.header));
    // A translated header longer than the column's width widens it.
    if (def.width > 0) grid.Set_Width(static_cast<int>(col), std::max(def.width, grid.Header_Width(static_cast<int>(col))));
    grid.Set_Hint(static_cast<int>(col), def.hint == dali::kNoText ? QString() : Ui_Text(state, def.hint));
  }
}

QWidget* Page_With(GridTable* grid) {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(grid);
  return page;
}

QPushButton* Button(const char* name, const QString& caption = {}) {
  auto* button = new QPushButton(caption);
  button->setObjectName(name);
  // Enter belongs to the tables (jump to the next cell); no button takes it.
  button->setAutoDefault(false);
  button->setDefault(false);
  button->setMinimumWidth(100);
  return button;
}

}  // namespace

TFDALI_Access::TFDALI_Access(AppContext& context, QWidget* parent) : FirstShowDialog(parent), context_(context) {
  setObjectName("TFDALI_Access");
  Set_Lang();
}

void TFDALI_Access::FormCreate() {
  tables_ = std::make_unique<dali::DaliTables>();
  Title = new TitleArea(this);
  L_SW_Code = Title->L_SW_Code;
  L_SW_Desc = Title->L_Line;
  PC_DALI = new QTabWidget(this);
  ACG_DALI_Device = new GridTable(context_.State);
  ASG = new GridTable(context_.State);
  ACG = new GridTable(context_.State);
  TS_Select_Device = Page_With(ACG_DALI_Device);
  TS_Set_Access = Page_With(ASG);
  TS_Functions = Page_With(ACG);
  Btn_OK = Button("Btn_OK");
  Btn_Cancel = Button("Btn_Cancel");
  Btn_SelectAll = Button("Btn_SelectAll");
  Btn_ClearAll = Button("Btn_ClearAll");
  // These four captions are fixed texts, not translated.
  Btn_DelRow = Button("Btn_DelRow", "Delete Row");
  Btn_InsRow = Button("Btn_InsRow", "Insert Row");
  Btn_CopyRow = Button("Btn_CopyRow", "Copy Row");
  Btn_PasteRow = Button("Btn_PasteRow", "Paste Row");
  LV_Problems = new ProblemList;
  LV_Problems->setObjectName("LV_Problems");
  LV_Problems->setMaximumHeight(120);
  LV_Problems->hide();
  // Enter on a problem goes to its cell as a double-click does (each style activates an item
  // by its own click).
  connect(LV_Problems, &QTreeWidget::itemActivated, this, &TFDALI_Access::Go_To_Problem);
  problems_due_ = new QTimer(this);
  problems_due_->setSingleShot(true);
  problems_due_->setInterval(0);
  connect(problems_due_, &QTimer::timeout, this, &TFDALI_Access::Update_Problems);

  PC_DALI->setObjectName("PC_DALI");
  TS_Select_Device->setObjectName("TS_Select_Device");
  TS_Set_Access->setObjectName("TS_Set_Access");
  TS_Functions->setObjectName("TS_Functions");
  ACG_DALI_Device->setObjectName("ACG_DALI_Device");
  ASG->setObjectName("ASG");
  ACG->setObjectName("ACG");
  PC_DALI->addTab(TS_Select_Device, QString());
  PC_DALI->addTab(TS_Set_Access, QString());
  PC_DALI->addTab(TS_Functions, QString());

  Lay_Out_Grid(*ACG_DALI_Device, dali::kDeviceColumns, dali::kDeviceRowCount);
  Lay_Out_Grid(*ASG, dali::kRuleColumns, dali::kRuleRowCount);
  Lay_Out_Grid(*ACG, dali::kFunctionColumns, dali::kFunctionRowCount);
  ASG->Set_List_Source(dali::kRuleType, [this](int row) {
    return To_List(dali::Type_List(ASG->Cell(dali::kRuleDevSen, row).toStdString()));
  });
  ASG->Set_List_Source(dali::kRuleFunction, [this](int) { return To_List(tables_->SelFunct); });
  for (const dali::HeaderMenuItem& item : dali::kDeviceHeaderMenu) {
    ACG_DALI_Device->Add_Header_Menu_Item(
        item.column, QString::fromUtf8(item.caption.data(), static_cast<qsizetype>(item.caption.size())), [this, item] {
          Edit_Table(tables_->devices,
                     [item](dali::Table& devices) { dali::Set_Device_Column(devices, item.column, item.value); });
        });
  }
  connect(ACG, &GridTable::Item_Picked, this, &TFDALI_Access::ACGItemPicked);
  editing_ = new TableEditing(*tables_, {ACG_DALI_Device, ASG, ACG}, context_.State.Strings, context_.Boxes, this);
  Lay_Out_Editing_Actions();
  for (GridTable* grid : {ACG_DALI_Device, ASG, ACG}) {
    connect(&grid->Model(), &QAbstractItemModel::dataChanged, problems_due_, qOverload<>(&QTimer::start));
  }

  Lay_Out_Buttons();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 8);
  layout->addWidget(Title);
  auto* body = new QVBoxLayout;
  body->setContentsMargins(8, 0, 8, 0);
  body->addWidget(PC_DALI, 1);
  body->addWidget(LV_Problems);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* button :
       {Btn_OK, Btn_Cancel, Btn_SelectAll, Btn_ClearAll, Btn_DelRow, Btn_InsRow, Btn_CopyRow, Btn_PasteRow}) {
    buttons->addWidget(button);
  }
  buttons->addStretch();
  for (QPushButton* button : {Btn_Undo, Btn_Redo, Btn_Export, Btn_Import}) buttons->addWidget(button);
  body->addLayout(buttons);
  layout->addLayout(body, 1);
  resize(kClientWidth, kClientHeight);

  Set_Lang();
  PC_DALI->setCurrentWidget(TS_Select_Device);
  connect(PC_DALI, &QTabWidget::currentChanged, this, &TFDALI_Access::PC_DALIChange);
  Add_Page_Keys(*this, *PC_DALI);
}

void TFDALI_Access::Lay_Out_Grid(GridTable& grid, std::span<const dali::ColumnDef> columns, int rows) {
  grid.Set_Size(static_cast<int>(columns.size()), rows);
  grid.Set_Fixed_First_Column(columns[0].editor == dali::CellEditor::RowNumber);
  for (size_t index = 0; index < columns.size(); ++index) {
    const dali::ColumnDef& def = columns[index];
    const int col = static_cast<int>(index);
    grid.Set_Editor(col, Grid_Editor(def.editor));
    grid.Set_Background(col, QColor(def.background.red, def.background.green, def.background.blue));
    if (def.width > 0) grid.Set_Width(col, def.width);
    if (const auto items = dali::Fixed_List_Items(def.list); !items.empty()) grid.Set_List(col, To_List(items));
  }
}

void TFDALI_Access::Lay_Out_Buttons() {
  connect(Btn_OK, &QPushButton::clicked, this, &TFDALI_Access::Btn_OKClick);
  connect(Btn_Cancel, &QPushButton::clicked, this, &TFDALI_Access::Btn_CancelClick);
  connect(Btn_SelectAll, &QPushButton::clicked, this, &TFDALI_Access::Btn_SelectAllClick);
  connect(Btn_ClearAll, &QPushButton::clicked, this, &TFDALI_Access::Btn_ClearAllClick);
  connect(Btn_DelRow, &QPushButton::clicked, this, &TFDALI_Access::Btn_DelRowClick);
  connect(Btn_InsRow, &QPushButton::clicked, this, &TFDALI_Access::Btn_InsRowClick);
  connect(Btn_CopyRow, &QPushButton::clicked, this, &TFDALI_Access::Btn_CopyRowClick);
  connect(Btn_PasteRow, &QPushButton::clicked, this, &TFDALI_Access::Btn_PasteRowClick);
}

void TFDALI_Access::Set_Lang() {
  const ProgramState& state = context_.State;
  setWindowTitle(Ui_Text(state, 600));
  if (!Built()) return;
  L_SW_Desc->setText(Ui_Text(state, 601));
  PC_DALI->setTabText(PC_DALI->indexOf(TS_Select_Device), Ui_Text(state, 2555));
  PC_DALI->setTabText(PC_DALI->indexOf(TS_Set_Access), Ui_Text(state, 2556));
  PC_DALI->setTabText(PC_DALI->indexOf(TS_Functions), Ui_Text(state, 2557));
  Btn_OK->setText(Ui_Text(state, 602));
  Btn_Cancel->setText(Ui_Text(state, 603));
  Btn_SelectAll->setText(Ui_Text(state, 604));
  Btn_ClearAll->setText(Ui_Text(state, 605));
  Btn_OK->setToolTip(Ui_Text(state, 606));
  Btn_Cancel->setToolTip(Ui_Text(state, 607));
  Btn_SelectAll->setToolTip(Ui_Text(state, 608));
  Btn_ClearAll->setToolTip(Ui_Text(state, 609));
  Set_Editing_Texts();
  Apply_Grid_Texts(*ACG_DALI_Device, dali::kDeviceColumns, state);
  Apply_Grid_Texts(*ASG, dali::kRuleColumns, state);
  Apply_Grid_Texts(*ACG, dali::kFunctionColumns, state);
  LV_Problems->Set_Headers(QString(), {Ui_Text(state, 2868), Ui_Text(state, 2869)});
  problems_due_->start();

  // Only the device names change; every other cell stays as the user left it.
  dali::Apply_Device_Names(tables_->devices, state.Strings);
  ACG_DALI_Device->Begin_Update();
  for (int row = 1; row <= tables_->devices.Row_Count(); ++row) {
    ACG_DALI_Device->Set_Cell(dali::kDevName, row, QString::fromStdString(tables_->devices.Text(row, dali::kDevName)));
  }
  ACG_DALI_Device->End_Update();
  Assign_Mnemonics(*this);
  Name_For_Screen_Readers(*this);
}

void TFDALI_Access::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!event->spontaneous()) FormShow();
}

// Every showing starts from the project files. A file that cannot be read is
// reported and the window closes again, so that OK can never replace a file the
// user may still want to repair with the defaults shown in its place.
void TFDALI_Access::FormShow() {
  const Status opened = dali::Open_Dali_Tables(*tables_, context_.State.DaliAccessFile, context_.State.Dali2AccessFile,
                                               context_.State.Strings);
  editing_->Start();
  opened_ = std::make_unique<dali::DaliTables>(*tables_);
  for (GridTable* grid : {ACG_DALI_Device, ASG, ACG}) grid->Set_Current(1, 1);
  PC_DALIChange();
  if (!opened) {
    context_.Boxes.Error(opened.message());
    QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
    return;
  }
  if (const std::string lost = Rows_Lost_Text(); !lost.empty()) context_.Boxes.Warning(lost);
}

// The errors on the rows of the DALI-2 file that the tables cannot take, one a line;
// empty when the tables hold the whole file.
std::string TFDALI_Access::Rows_Lost_Text() const {
  dali::CheckProblems lost;
  dali::Check_Capacity(*tables_, context_.State.Strings, lost);
  std::string text;
  for (const dali::CheckFailure& problem : lost) text += (text.empty() ? "" : "\n") + problem.message;
  return text;
}

dali::DaliPage TFDALI_Access::Current_Page() const { return static_cast<dali::DaliPage>(PC_DALI->currentIndex()); }

std::optional<TFDALI_Access::PageTable> TFDALI_Access::Page_Table() {
  switch (Current_Page()) {
    case dali::DaliPage::Rules:
      return PageTable{*ASG, tables_->rules, true};
    case dali::DaliPage::Functions:
      return PageTable{*ACG, tables_->functions, false};
    case dali::DaliPage::Devices:
      break;
  }
  return std::nullopt;
}

// The device page shows Select All and Clear All, the other pages the row buttons,
// each set in the places right after OK and Cancel.
void TFDALI_Access::PC_DALIChange() {
  const bool devices = Current_Page() == dali::DaliPage::Devices;
  Btn_SelectAll->setVisible(devices);
  Btn_ClearAll->setVisible(devices);
  for (QPushButton* button : {Btn_DelRow, Btn_InsRow, Btn_CopyRow, Btn_PasteRow}) button->setVisible(!devices);
  Compile_Function();
  // Each page opens with the keyboard on its table's current cell, never on a button
  // that Space or Enter would press.
  Page_Grid(Current_Page()).setFocus(Qt::OtherFocusReason);
}

void TFDALI_Access::Compile_Function() {
  dali::Compile_Function(*tables_);
}

void TFDALI_Access::ACGItemPicked(int col, int row, const QString& text) {
  if (col != dali::kFunValue) return;
  // The condition set belongs to the pick: one step for both.
  Edit_Table(
      tables_->functions, [&](dali::Table& functions) { dali::SetConditionOnEvent(functions, text.toStdString(), row); },
      true);
}

void TFDALI_Access::Edit_Table(dali::Table& table, const std::function<void(dali::Table&)>& change, bool with_last) {
  editing_->Apply([&](dali::DaliTables&) { change(table); }, with_last);
}

// OK may come while a cell is still being edited: that text counts too, and one refused
// stops the OK.
void TFDALI_Access::Btn_OKClick() {
  for (GridTable* grid : {ACG_DALI_Device, ASG, ACG}) grid->Commit_Edit();
  if (editing_->Report_Typed_Refusal()) return;
  if (const auto failure = dali::Controllo_dati(*tables_, context_.State.Strings)) {
    context_.Boxes.Error(failure->message);
    // The offending cell is shown with the focus, on whichever page it is.
    Show_Cell(failure->page, failure->column, failure->row);
    return;
  }
  if (const std::string lost = Rows_Lost_Text(); !lost.empty()) {
    const std::string question = lost + "\n" + context_.State.Strings[kSaveLosingRowsText];
    if (!context_.Boxes.Ask_Yes_No(question, Answer::No)) return;
  }
  const ProgramState& state = context_.State;
  const Result<ProjectLock> lock = Lock_Project(state.DaliAccessFile.parent_path(), "quillmere (DALI Access)");
  const Status saved =
      lock ? dali::Save_Dali_Tables(*tables_, state.DaliAccessFile, state.Dali2AccessFile) : lock.status();
  if (!saved) {
    context_.Boxes.Error(saved.message());
    return;
  }
  accept();
}

void TFDALI_Access::Btn_CancelClick() { reject(); }

// The tables hold what the grids show once a cell still being edited is taken in.
bool TFDALI_Access::May_Discard() {
  for (GridTable* grid : {ACG_DALI_Device, ASG, ACG}) grid->Commit_Edit();
  const bool changed = !Same_Cells(tables_->devices, opened_->devices) || !Same_Cells(tables_->rules, opened_->rules) ||
                       !Same_Cells(tables_->functions, opened_->functions);
  return !changed || context_.Boxes.Ask_Yes_No(context_.State.Strings[kDiscardChangesText], Answer::No);
}

// Escape that no cell editor took closes the window like the title-bar close.
void TFDALI_Access::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    if (May_Discard()) reject();
    return;
  }
  QDialog::keyPressEvent(event);
}

// Only the user's close asks; the program's own (at its end) closes at once.
void TFDALI_Access::closeEvent(QCloseEvent* event) {
  if (event->spontaneous() && isVisible() && !May_Discard()) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void TFDALI_Access::Update_Problems() {
  problems_due_->stop();
  const ProgramState& state = context_.State;
  LV_Problems->clear();
  for (const dali::CheckFailure& problem : dali::Check_Dali_Tables(*tables_, state.Strings)) {
    const bool error = problem.severity == Severity::Error;
    QTreeWidgetItem* item = LV_Problems->Add_Problem(problem.severity, Ui_Text(state, error ? 2870 : 2871),
                                                     {QString::number(problem.row), QString::fromStdString(problem.message)});
    item->setData(0, Qt::UserRole, static_cast<int>(problem.page));
    item->setData(1, Qt::UserRole, problem.row);
    item->setData(2, Qt::UserRole, problem.column);
  }
  LV_Problems->Fit_Columns();
  LV_Problems->setVisible(LV_Problems->topLevelItemCount() > 0);
}

void TFDALI_Access::Go_To_Problem(QTreeWidgetItem* item) {
  if (!item) return;
  Show_Cell(static_cast<dali::DaliPage>(item->data(0, Qt::UserRole).toInt()), item->data(2, Qt::UserRole).toInt(),
            item->data(1, Qt::UserRole).toInt());
}

GridTable& TFDALI_Access::Page_Grid(dali::DaliPage page) const {
  return page == dali::DaliPage::Rules ? *ASG : page == dali::DaliPage::Functions ? *ACG : *ACG_DALI_Device;
}

void TFDALI_Access::Show_Cell(dali::DaliPage page, int col, int row) {
  GridTable* grid = &Page_Grid(page);
  row = std::clamp(row, 1, grid->Row_Count());  // a row of the file past the table: its last row
  PC_DALI->setCurrentIndex(static_cast<int>(page));
  Filter_Bars[static_cast<size_t>(page)]->Reveal_Row(row);
  grid->Set_Current(col, row);
  grid->setFocus(Qt::OtherFocusReason);
}

void TFDALI_Access::Btn_SelectAllClick() {
  Edit_Table(tables_->devices,
             [](dali::Table& devices) { dali::Set_Device_Column(devices, dali::kDevEnable, dali::kYes); });
}

void TFDALI_Access::Btn_ClearAllClick() {
  Edit_Table(tables_->devices,
             [](dali::Table& devices) { dali::Set_Device_Column(devices, dali::kDevEnable, dali::kNo); });
}

// The rule table moves its check boxes too and ticks the Enable box of the row it
// frees or inserts; the function table is plain and marks nothing.
void TFDALI_Access::Btn_DelRowClick() {
  const auto page = Page_Table();
  if (!page) return;
  const int row = page->grid.Current_Row();
  if (!page->rules) {
    Delete_Function_Row(row);
    return;
  }
  if (!context_.Boxes.Ask_Yes_No(Fill_Numbers(context_.State.Strings[2554], {row}), Answer::No)) return;
  Edit_Table(page->table, [&](dali::Table& table) { dali::Delete_Row_With_Check_Boxes(table, row, true); });
}

// What names the function row is renumbered with it, in both tables; a row that
// something names is deleted only when the user agrees to clear those references.
void TFDALI_Access::Delete_Function_Row(int row) {
  const std::vector<dali::FunctionReference> references = dali::References_To_Function(*tables_, row);
  const UiStrings& strings = context_.State.Strings;
  const std::string question = references.empty() ? Fill_Numbers(strings[2554], {row})
                                                  : dali::Referenced_Delete_Question(row, references, strings);
  if (!context_.Boxes.Ask_Yes_No(question, Answer::No)) return;
  editing_->Apply([row](dali::DaliTables& tables) { dali::Delete_Function_Row(tables, row); });
}

// Refused while the last row holds anything: the insert would push it out of the table.
void TFDALI_Access::Btn_InsRowClick() {
  const auto page = Page_Table();
  if (!page) return;
  const int row = page->grid.Current_Row();
  if (!dali::Can_Insert_Row(page->table)) {
    context_.Boxes.Error(context_.State.Strings[dali::kLastRowHoldsData]);
    return;
  }
  editing_->Apply([&](dali::DaliTables& tables) {
    if (page->rules) {
      dali::Insert_Row_With_Check_Boxes(tables.rules, row, true);
    } else {
      dali::Insert_Function_Row(tables, row);
    }
  });
}

void TFDALI_Access::Btn_CopyRowClick() {
  const auto page = Page_Table();
  if (!page) return;
  const int row = page->grid.Current_Row();
  if (page->rules) {
    dali::Copy_Row_With_Check_Boxes(page->table, row, context_.State.RowClipboard);
    tables_->Do_Copy = true;
  } else {
    dali::Copy_Row(page->table, row, context_.State.RowClipboard);
    tables_->Do_Copy_Fun = true;
  }
}

// A row in use is overwritten only after the user says Yes.
void TFDALI_Access::Btn_PasteRowClick() {
  const auto page = Page_Table();
  if (!page) return;
  const int row = page->grid.Current_Row();
  const bool copied = page->rules ? tables_->Do_Copy : tables_->Do_Copy_Fun;
  const dali::RowClipboard& clipboard = context_.State.RowClipboard;
  const auto paste = [&](dali::Overwrite overwrite) {
    dali::PasteOutcome outcome = dali::PasteOutcome::NoSuchRow;
    Edit_Table(page->table, [&](dali::Table& table) {
      outcome = page->rules ? dali::Paste_Row_With_Check_Boxes(table, row, copied, clipboard, overwrite)
                            : dali::Paste_Row(table, row, copied, clipboard, overwrite);
    });
    return outcome;
  };
  dali::PasteOutcome outcome = paste(dali::Overwrite::Ask);
  if (outcome == dali::PasteOutcome::NeedsConfirmation) {
    if (!context_.Boxes.Ask_Yes_No(context_.State.Strings[dali::Paste_Message(outcome)], Answer::No)) return;
    outcome = paste(dali::Overwrite::Confirmed);
  }
  if (const int text = dali::Paste_Message(outcome); text != dali::kNoText) {
    context_.Boxes.Error(context_.State.Strings[text]);
  }
}

}  // namespace qm::ui
