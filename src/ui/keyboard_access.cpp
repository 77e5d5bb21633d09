#include "ui/keyboard_access.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QGroupBox>
#include <QLineEdit>
#include <QKeySequence>
#include <QShortcut>
#include <QTabBar>
#include <algorithm>
#include <functional>
#include <set>
#include <vector>

namespace qm::ui {
namespace {

// The property that holds the text a mnemonic was given to, so that a text set again
// by the window is told apart from the one given its mnemonic here.
constexpr char kMarkedText[] = "qm_marked_text";

// One text that takes a mnemonic: where it is read and written.
struct Marked {
  QObject* owner;
  QString text;  // as the user reads it
  std::function<void(const QString&)> write;
};

QString Plain_Text(const QObject& owner, const QString& current) {
  return owner.property(kMarkedText).toString() == current && !current.isEmpty() ? Shown_Text(current) : current;
}

QString Escaped(const QString& text) {
  QString escaped = text;
  return escaped.replace('&', "&&");
}

// `letter` at `position` of `text` marked, the other "&" shown as they stand.
QString With_Mnemonic(const QString& text, qsizetype position) {
  if (position < 0) return Escaped(text);
  return Escaped(text.left(position)) + '&' + Escaped(text.mid(position));
}

qsizetype Free_Position(const QString& text, std::set<QChar>& used) {
  const auto take = [&](qsizetype at) {
    const QChar key = text[at].toLower();
    if (!text[at].isLetterOrNumber() || used.count(key)) return false;
    used.insert(key);
    return true;
  };
  for (qsizetype at = 0; at < text.size(); ++at) {
    if ((at == 0 || !text[at - 1].isLetterOrNumber()) && take(at)) return at;
  }
  for (qsizetype at = 0; at < text.size(); ++at) {
    if (take(at)) return at;
  }
  return -1;
}

std::vector<Marked> Texts_Of(QWidget& window) {
  std::vector<Marked> texts;
  for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
    // The tab bar's own scroll buttons and buttons of icon only take none.
    if (qobject_cast<QTabBar*>(button->parentWidget()) || button->text().isEmpty()) continue;
    texts.push_back({button, Plain_Text(*button, button->text()), [button](const QString& text) {
                       button->setText(text);
                     }});
  }
  for (QTabWidget* pages : window.findChildren<QTabWidget*>()) {
    for (int page = 0; page < pages->count(); ++page) {
      QWidget* widget = pages->widget(page);
      const QString text = pages->tabText(page);
      if (text.isEmpty()) continue;
      texts.push_back({widget, Plain_Text(*widget, text), [pages, widget](const QString& marked) {
                         pages->setTabText(pages->indexOf(widget), marked);
                       }});
    }
  }
  return texts;
}

// The property that holds the name given here, so that a name the window sets itself is
// never replaced and a given one follows a change of language.
constexpr char kGivenName[] = "qm_given_name";

QString Caption_Of_Page_Holding(const QWidget& widget) {
  for (const QWidget* inner = &widget; inner && inner->parentWidget(); inner = inner->parentWidget()) {
    const QWidget* outer = inner->parentWidget()->parentWidget();  // a page's parent is the pages' stack
    if (const auto* pages = qobject_cast<const QTabWidget*>(outer)) {
      const int page = pages->indexOf(const_cast<QWidget*>(inner));
      if (page >= 0) return Shown_Text(pages->tabText(page));
    }
  }
  return {};
}

QString Name_Seen_For(QWidget& widget) {
  if (!widget.toolTip().isEmpty()) return widget.toolTip();
  if (const auto* line = qobject_cast<QLineEdit*>(&widget); line && !line->placeholderText().isEmpty()) {
    return line->placeholderText();
  }
  if (qobject_cast<QAbstractItemView*>(&widget)) return Caption_Of_Page_Holding(widget);
  if (qobject_cast<QTabWidget*>(&widget)) return widget.window()->windowTitle();
  return {};
}

// What a screen reader says for `widget` now, when the name was not given here.
bool Announced_Without_Own_Name(QWidget& widget) {
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&widget);
  const QString name = face ? face->text(QAccessible::Name).trimmed() : QString();
  const auto* group = qobject_cast<const QGroupBox*>(widget.parentWidget());
  return name.isEmpty() || (group && name == group->title().trimmed());
}

}  // namespace

QString Shown_Text(const QString& text) {
  QString shown;
  for (qsizetype at = 0; at < text.size(); ++at) {
    if (text[at] == '&' && at + 1 < text.size()) ++at;
    shown += text[at];
  }
  return shown;
}

// The texts with the fewest letters choose first, so that a short "OK" or "Cancel"
// is not left without a letter by the long texts around it; hidden buttons count
// too, so a letter never changes when a page shows other buttons.
void Assign_Mnemonics(QWidget& window) {
  std::vector<Marked> texts = Texts_Of(window);
  const auto letters = [](const QString& text) {
    std::set<QChar> distinct;
    for (QChar c : text) {
      if (c.isLetterOrNumber()) distinct.insert(c.toLower());
    }
    return distinct.size();
  };
  std::stable_sort(texts.begin(), texts.end(),
                   [&](const Marked& a, const Marked& b) { return letters(a.text) < letters(b.text); });
  std::set<QChar> used;
  for (const Marked& marked : texts) {
    const QString text = With_Mnemonic(marked.text, Free_Position(marked.text, used));
    marked.owner->setProperty(kMarkedText, text);
    marked.write(text);
  }
}

void Name_For_Screen_Readers(QWidget& window) {
  for (QWidget* widget : window.findChildren<QWidget*>()) {
    const QString given = widget->property(kGivenName).toString();
    if (widget->accessibleName() != given) continue;  // the window's own name
    if (!given.isEmpty()) widget->setAccessibleName({});
    if (!Announced_Without_Own_Name(*widget)) continue;
    const QString name = Name_Seen_For(*widget);
    widget->setAccessibleName(name);
    widget->setProperty(kGivenName, name);
  }
}

void Add_Page_Keys(QWidget& window, QTabWidget& pages) {
  const auto step = [&pages](int by) {
    const int count = pages.count();
    if (count == 0) return;
    pages.setCurrentIndex((pages.currentIndex() + by + count) % count);
  };
  for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown)}) {
    QObject::connect(new QShortcut(keys, &window), &QShortcut::activated, &pages, [step] { step(1); });
  }
  for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
                                   QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab),
                                   QKeySequence(Qt::CTRL | Qt::Key_PageUp)}) {
    QObject::connect(new QShortcut(keys, &window), &QShortcut::activated, &pages, [step] { step(-1); });
  }
}

void Focus_First_Field(QWidget& container) {
  QWidget* first_button = nullptr;
  for (QWidget* widget = container.nextInFocusChain(); widget && widget != &container;
       widget = widget->nextInFocusChain()) {
    if (!container.isAncestorOf(widget) || !widget->isVisibleTo(&container) || !widget->isEnabled() ||
        !(widget->focusPolicy() & Qt::TabFocus)) {
      continue;
    }
    if (!qobject_cast<QAbstractButton*>(widget) || qobject_cast<QAbstractButton*>(widget)->isCheckable()) {
      widget->setFocus(Qt::TabFocusReason);
      return;
    }
    if (!first_button) first_button = widget;
  }
  if (first_button) first_button->setFocus(Qt::TabFocusReason);
}

}  // namespace qm::ui
