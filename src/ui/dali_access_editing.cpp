// The table editing of the DALI Access window: undo and redo, block copy and paste
// with spreadsheets and fill down, as buttons, shortcuts and a menu on every table.
#include <QAction>
#include <QBoxLayout>
#include <QFileDialog>
#include <QFileInfo>
#include <array>
#include <QIcon>
#include <QKeySequence>
#include <QStyle>

#include "core/dali/table_csv.h"
#include "core/platform/atomic_file.h"
#include "ui/dali_access_window.h"
#include "ui/ui_text.h"

namespace qm::ui {
namespace {

constexpr int kUndoText = 3055;
constexpr int kRedoText = 3056;
constexpr int kFillDownText = 3066;
constexpr int kFillSeriesText = 3067;
constexpr int kCopyText = 3073;
constexpr int kPasteText = 3074;
constexpr int kRulesOfChannelText = 3070;
constexpr int kRulesCallingText = 3071;
constexpr int kUnreachedText = 3072;
// Not a text number like its neighbours: it is handed to the filter choice for the rules of a
// channel.
constexpr int kHighestChannel = 63;
constexpr int kExportText = 3057;
constexpr int kImportText = 3058;
constexpr int kRowsReadText = 3059;
constexpr int kReplaceTableText = 3060;
constexpr int kNotImportedText = 3061;
constexpr int kCellsRefusedText = 3062;
constexpr int kCsvFilesText = 3075;
constexpr int kCutText = 3302;
constexpr int kClearText = 3303;

// An icon theme may be absent or lack the name; the style's own pixmap then stands in, so that a
// button without text still shows something.
QIcon Theme_Icon(const QWidget& widget, const char* name, QStyle::StandardPixmap fallback) {
  return QIcon::fromTheme(name, widget.style()->standardIcon(fallback));
}

// The button is a second face of the action: a click triggers it, and its enabled state follows.
// The icon is copied once, so the action needs its icon before this call. The button has no parent
// yet; the caller has to place it.
QPushButton* Action_Button(const char* name, QAction* action) {
  auto* button = new QPushButton(action->icon(), QString());
  button->setObjectName(name);
  // In a dialog, Enter could otherwise press the button while the user is typing elsewhere.
  button->setAutoDefault(false);
  // enabledChanged reports later changes only, so the present state has to be copied by hand.
  button->setEnabled(action->isEnabled());
  QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
  QObject::connect(action, &QAction::enabledChanged, button, &QPushButton::setEnabled);
  return button;
}

}  // namespace

// Builds the actions, the buttons and the filter bars in one pass. The three tables, their pages
// with layouts, `editing_` and `tables_` must exist before it, and Set_Editing_Texts may run only
// after it, since that uses everything made here.
void TFDALI_Access::Lay_Out_Editing_Actions() {
  QUndoStack& history = editing_->History();
  actions_.undo = new QAction(this);
  actions_.redo = new QAction(this);
  connect(actions_.undo, &QAction::triggered, &history, &QUndoStack::undo);
  connect(actions_.redo, &QAction::triggered, &history, &QUndoStack::redo);
  connect(&history, &QUndoStack::canUndoChanged, actions_.undo, &QAction::setEnabled);
  connect(&history, &QUndoStack::canRedoChanged, actions_.redo, &QAction::setEnabled);
  // The stack signals changes, not its present state, so the start is set here; it fits a history
  // that is still empty.
  actions_.undo->setEnabled(false);
  actions_.redo->setEnabled(false);
  actions_.undo->setIcon(Theme_Icon(*this, "edit-undo", QStyle::SP_ArrowBack));
  actions_.redo->setIcon(Theme_Icon(*this, "edit-redo", QStyle::SP_ArrowForward));
  actions_.undo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Z)});
  actions_.redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});

  // Makes an action that works on whichever page is current when it is triggered, not when it is
  // built, so one action serves all three tables. `run` is captured by value because the
  // connection outlives this call.
  const auto page_action = [this](QList<QKeySequence> keys, const char* icon, auto run) {
    auto* action = new QAction(this);
    action->setShortcuts(keys);
    // No fallback icon is needed here: these actions show their text in the menu, while the undo
    // and redo buttons have nothing but their icon.
    if (icon) action->setIcon(QIcon::fromTheme(icon));
    connect(action, &QAction::triggered, this, [this, run] { run(*editing_, Current_Page()); });
    return action;
  };
  actions_.copy = page_action({QKeySequence::Copy}, "edit-copy",
                              [](TableEditing& editing, dali::DaliPage page) { editing.Copy_Block(page); });
  actions_.cut = page_action({QKeySequence(Qt::CTRL | Qt::Key_X)}, "edit-cut",
                             [](TableEditing& editing, dali::DaliPage page) { editing.Cut_Block(page); });
  actions_.paste = page_action({QKeySequence::Paste}, "edit-paste",
                               [](TableEditing& editing, dali::DaliPage page) { editing.Paste_Block(page); });
  actions_.clear = page_action({QKeySequence(Qt::Key_Delete), QKeySequence(Qt::Key_Backspace)}, "edit-clear",
                               [](TableEditing& editing, dali::DaliPage page) { editing.Clear_Block(page); });
  // Fill down and fill series share one method; the flag alone tells them apart, true for the
  // series.
  actions_.fill_down = page_action({QKeySequence(Qt::CTRL | Qt::Key_D)}, nullptr,
                                   [](TableEditing& editing, dali::DaliPage page) { editing.Fill_Down(page, false); });
  actions_.fill_series =
      page_action({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D)}, nullptr,
                  [](TableEditing& editing, dali::DaliPage page) { editing.Fill_Down(page, true); });

  // Undo and redo work anywhere in the window; the cell actions only while a table
  // (or a cell editor in it) has the focus, so that a search box keeps its keys. An
  // open cell editor keeps Delete, Backspace and Ctrl+X for its own text.
  const QList<QAction*> cell_actions{actions_.copy,  actions_.cut,       actions_.paste,
                                     actions_.clear, actions_.fill_down, actions_.fill_series};
  for (QAction* action : cell_actions) action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  // Only undo and redo go on the window itself. A cell action added here would count every child
  // of the window as its own and take the keys of the search boxes after all.
  addActions({actions_.undo, actions_.redo});
  const QList<QAction*> all = QList<QAction*>{actions_.undo, actions_.redo} + cell_actions;
  for (GridTable* grid : {ACG_DALI_Device, ASG, ACG}) {
    // With this policy Qt builds the context menu from the actions added to the table, so the
    // order of `all` is the order of the menu.
    grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    grid->addActions(all);
  }
  // Made only now, when the actions have their icons and their first enabled state to copy.
  Btn_Undo = Action_Button("Btn_Undo", actions_.undo);
  Btn_Redo = Action_Button("Btn_Redo", actions_.redo);
  Btn_Export = new QPushButton;
  Btn_Import = new QPushButton;
  for (auto [button, name] : {std::pair{Btn_Export, "Btn_Export"}, std::pair{Btn_Import, "Btn_Import"}}) {
    button->setObjectName(name);
    button->setAutoDefault(false);
  }
  connect(Btn_Export, &QPushButton::clicked, this, &TFDALI_Access::Btn_ExportClick);
  connect(Btn_Import, &QPushButton::clicked, this, &TFDALI_Access::Btn_ImportClick);
  // Export and import ask for their file through this callable, so the dialogs can be replaced by
  // another chooser. An empty string means that no file was chosen.
  Choose_Csv_File = [this](bool save, const QString& suggested) { return Choose_Csv_File_With_Dialog(save, suggested); };
  Lay_Out_Filter_Bars();
}

// Each bar goes above its table; every opening starts with every row shown.
void TFDALI_Access::Lay_Out_Filter_Bars() {
  using Choice = TableFilterBar::Choice;
  // The order has to match `pages` below, as bar and page are paired by index. The unreached
  // functions are passed as a callable, so they are worked out from the tables as they stand when
  // the bar asks.
  Filter_Bars = {
      new TableFilterBar(*ACG_DALI_Device, tables_->devices, {}, {}),
      new TableFilterBar(*ASG, tables_->rules,
                         {Choice{kRulesOfChannelText, dali::QuickFilter::RulesOfChannel, kHighestChannel},
                          Choice{kRulesCallingText, dali::QuickFilter::RulesCallingFunction, dali::kFunctionRowCount}},
                         {}),
      new TableFilterBar(*ACG, tables_->functions, {Choice{kUnreachedText, dali::QuickFilter::ListedRows, 0}},
                         [this] { return dali::Unreached_Functions(*tables_, context_.State.Strings); }),
  };
  const std::array<QWidget*, 3> pages{TS_Select_Device, TS_Set_Access, TS_Functions};
  for (size_t page = 0; page < pages.size(); ++page) {
    TableFilterBar* bar = Filter_Bars[page];
    bar->setObjectName("Filter_Bar");
    // The cast is unchecked: each page must already have a box layout. Index 0 puts the bar above
    // what the page holds, and the layout makes the page its parent.
    static_cast<QBoxLayout*>(pages[page]->layout())->insertWidget(0, bar);
    connect(editing_, &TableEditing::Started, bar, &TableFilterBar::Clear);
  }
}

// Can be run again after a change of language; each text is simply replaced.
void TFDALI_Access::Set_Editing_Texts() {
  const ProgramState& state = context_.State;
  actions_.undo->setText(Ui_Text(state, kUndoText));
  actions_.redo->setText(Ui_Text(state, kRedoText));
  actions_.copy->setText(Ui_Text(state, kCopyText));
  actions_.paste->setText(Ui_Text(state, kPasteText));
  actions_.cut->setText(Ui_Text(state, kCutText));
  actions_.clear->setText(Ui_Text(state, kClearText));
  actions_.fill_down->setText(Ui_Text(state, kFillDownText));
  actions_.fill_series->setText(Ui_Text(state, kFillSeriesText));
  for (TableFilterBar* bar : Filter_Bars) bar->Set_Texts(state.Strings);
  Btn_Export->setText(Ui_Text(state, kExportText));
  Btn_Import->setText(Ui_Text(state, kImportText));
  // The buttons do not take over the action's text, so their tooltips are set from it, after the
  // texts above have been renewed.
  Btn_Undo->setToolTip(actions_.undo->text());
  Btn_Redo->setToolTip(actions_.redo->text());
}

// The save dialog gives a name typed without an extension ".csv" itself, so that the file
// it asks about before replacing one is the file written.
QString TFDALI_Access::Choose_Csv_File_With_Dialog(bool save, const QString& suggested) {
  const QString filter = Ui_Text(context_.State, kCsvFilesText);
  if (!save) return QFileDialog::getOpenFileName(this, QString(), suggested, filter);
  QFileDialog dialog(this, QString(), suggested, filter);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix("csv");
  // A cancelled dialog and an empty selection both give an empty string, just as getOpenFileName
  // does on cancel, so callers have one case to test.
  return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

// "<project> rules.csv" in the project folder, the table named as the command line names it.
QString TFDALI_Access::Suggested_Csv_File() const {
  // Indexed by the value of Current_Page(), so the names must keep the order of the DaliPage
  // values; a further page needs its name here.
  static constexpr std::array<const char*, 3> kTableNames{"devices", "rules", "functions"};
  const ProgramState& state = context_.State;
  const std::string name =
      state.ActiveProjectName + " " + kTableNames[static_cast<size_t>(Current_Page())] + ".csv";
  return QString::fromStdString((state.ActiveProjectDir / name).string());
}

// The table of the current page, headers in the current language. A name typed
// without an extension gets ".csv".
void TFDALI_Access::Btn_ExportClick() {
  QString path = Choose_Csv_File(true, Suggested_Csv_File());
  if (path.isEmpty()) return;
  // The save dialog has already added its suffix; this covers a path from another chooser. "plan"
  // becomes "plan.csv", while "plan.txt" stays as it is.
  if (QFileInfo(path).suffix().isEmpty()) path += ".csv";
  // Italian and German spreadsheets split their CSV files on ";".
  const std::string csv = dali::Table_Csv(*tables_, Current_Page(), context_.State.Strings,
                                          dali::Csv_Separator_For(context_.State.LanguageName));
  // A failed write shows the writer's own message; success is silent.
  if (const Status written = Write_File_Atomically(path.toStdString(), csv); !written) {
    context_.Boxes.Error(written.message());
  }
}

// A preview of what the file gives (rows read, cells refused), then the table of the
// current page replaced as one step; nothing changes on No or for a malformed file.
void TFDALI_Access::Btn_ImportClick() {
  const QString path = Choose_Csv_File(false, QString::fromStdString(context_.State.ActiveProjectDir.string()));
  if (path.isEmpty()) return;
  const UiStrings& strings = context_.State.Strings;
  // Two kinds of failure end the import early, a file that cannot be read and a content that stops
  // the reader; both are reported under the same "not imported" text.
  const Result<std::string> bytes = dali::Read_Csv_File(path.toStdString());
  if (!bytes) {
    context_.Boxes.Error(strings[kNotImportedText] + "\n" + bytes.message());
    return;
  }
  // Taken once, so that the table the file is read for is also the one replaced after the
  // question.
  const dali::DaliPage page = Current_Page();
  const dali::CsvImport imported =
      dali::Read_Table_Csv(*bytes, page, *tables_, dali::Header_Languages(context_.State.LanguageDir));
  std::vector<std::string> problems;
  for (const dali::CsvProblem& problem : imported.problems) problems.push_back(dali::Csv_Problem_Message(problem, strings));
  // Only the first problem is shown, and front() relies on a stopped import carrying at least one.
  // Refused cells alone do not stop the import; they are listed in the preview.
  if (imported.stopped) {
    context_.Boxes.Error(strings[kNotImportedText] + "\n" + problems.front());
    return;
  }
  std::string preview = Fill_Numbers(strings[kRowsReadText], {imported.rows_read});
  if (!problems.empty()) preview += "\n" + strings[kCellsRefusedText] + "\n" + Listed_Lines(problems, strings);
  // Up to here the tables have only been read, so leaving on any answer but yes needs nothing
  // undone.
  if (!context_.Boxes.Ask_Yes_No(preview + "\n\n" + strings[kReplaceTableText], Answer::No)) return;
  // The change goes through `editing_` rather than straight into `tables_`, as the window's undo
  // history belongs to it. The lambda holds `page` and `imported` by reference, so it is valid
  // only during this call.
  editing_->Apply([&](dali::DaliTables& tables) { dali::Table_Of(tables, page) = imported.table; });
}

}  // namespace qm::ui
