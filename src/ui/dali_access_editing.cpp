// The table editing of the DALI Access window: undo and redo, block copy and paste
// with spreadsheets and fill down, as buttons, shortcuts and a menu on every table.
#include <QAction>
#include <QBoxLayout>
#include <QIcon>
#include <QKeySequence>
#include <QStyle>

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
constexpr int kHighestChannel = 63;

QIcon Theme_Icon(const QWidget& widget, const char* name, QStyle::StandardPixmap fallback) {
  return QIcon::fromTheme(name, widget.style()->standardIcon(fallback));
}

QPushButton* Action_Button(const char* name, QAction* action) {
  auto* button = new QPushButton(action->icon(), QString());
  button->setObjectName(name);
  button->setAutoDefault(false);
  button->setEnabled(action->isEnabled());
  QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
  QObject::connect(action, &QAction::enabledChanged, button, &QPushButton::setEnabled);
  return button;
}

}  // namespace

void TFDALI_Access::Lay_Out_Editing_Actions() {
  QUndoStack& history = editing_->History();
  actions_.undo = new QAction(this);
  actions_.redo = new QAction(this);
  connect(actions_.undo, &QAction::triggered, &history, &QUndoStack::undo);
  connect(actions_.redo, &QAction::triggered, &history, &QUndoStack::redo);
  connect(&history, &QUndoStack::canUndoChanged, actions_.undo, &QAction::setEnabled);
  connect(&history, &QUndoStack::canRedoChanged, actions_.redo, &QAction::setEnabled);
  actions_.undo->setEnabled(false);
  actions_.redo->setEnabled(false);
  actions_.undo->setIcon(Theme_Icon(*this, "edit-undo", QStyle::SP_ArrowBack));
  actions_.redo->setIcon(Theme_Icon(*this, "edit-redo", QStyle::SP_ArrowForward));
  actions_.undo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Z)});
  actions_.redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});

  const auto page_action = [this](QKeySequence keys, const char* icon, auto run) {
    auto* action = new QAction(this);
    action->setShortcut(keys);
    if (icon) action->setIcon(QIcon::fromTheme(icon));
    connect(action, &QAction::triggered, this, [this, run] { run(*editing_, Current_Page()); });
    return action;
  };
  actions_.copy = page_action(QKeySequence::Copy, "edit-copy",
                              [](TableEditing& editing, dali::DaliPage page) { editing.Copy_Block(page); });
  actions_.paste = page_action(QKeySequence::Paste, "edit-paste",
                               [](TableEditing& editing, dali::DaliPage page) { editing.Paste_Block(page); });
  actions_.fill_down = page_action(QKeySequence(Qt::CTRL | Qt::Key_D), nullptr,
                                   [](TableEditing& editing, dali::DaliPage page) { editing.Fill_Down(page, false); });
  actions_.fill_series =
      page_action(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D), nullptr,
                  [](TableEditing& editing, dali::DaliPage page) { editing.Fill_Down(page, true); });

  const QList<QAction*> all{actions_.undo, actions_.redo, actions_.copy, actions_.paste, actions_.fill_down,
                            actions_.fill_series};
  addActions(all);
  for (GridTable* grid : {ACG_DALI_Device, ASG, ACG}) {
    grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    grid->addActions(all);
  }
  Btn_Undo = Action_Button("Btn_Undo", actions_.undo);
  Btn_Redo = Action_Button("Btn_Redo", actions_.redo);
  Lay_Out_Filter_Bars();
}

// Each bar goes above its table; every opening starts with every row shown.
void TFDALI_Access::Lay_Out_Filter_Bars() {
  using Choice = TableFilterBar::Choice;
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
    static_cast<QBoxLayout*>(pages[page]->layout())->insertWidget(0, bar);
    connect(editing_, &TableEditing::Started, bar, &TableFilterBar::Clear);
  }
}

void TFDALI_Access::Set_Editing_Texts() {
  const ProgramState& state = context_.State;
  actions_.undo->setText(Ui_Text(state, kUndoText));
  actions_.redo->setText(Ui_Text(state, kRedoText));
  actions_.copy->setText(Ui_Text(state, kCopyText));
  actions_.paste->setText(Ui_Text(state, kPasteText));
  actions_.fill_down->setText(Ui_Text(state, kFillDownText));
  actions_.fill_series->setText(Ui_Text(state, kFillSeriesText));
  for (TableFilterBar* bar : Filter_Bars) bar->Set_Texts(state.Strings);
  Btn_Undo->setToolTip(actions_.undo->text());
  Btn_Redo->setToolTip(actions_.redo->text());
}

}  // namespace qm::ui
