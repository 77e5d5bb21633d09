#pragma once

#include <QString>
#include <QTabWidget>
#include <QWidget>

namespace qm::ui {

// What makes every window work from the keyboard alone.

// Gives every button, check box, radio button and page of `window` an Alt mnemonic,
// unique within the window, from the texts they hold now: the first free letter that
// starts a word, else any free letter or digit. Called whenever the window has taken
// its texts; the texts themselves (string table, language files) carry no "&", and an
// "&" in them is shown as it stands.
void Assign_Mnemonics(QWidget& window);

// Gives every control of `window` that a screen reader would announce without a name of
// its own the name a sighted user reads for it: its hint, else its placeholder text; a
// table or list on a page takes the page's caption, a set of pages the window's title.
// A field named only by the group around it counts as unnamed. Names the window sets
// itself stay; called, like Assign_Mnemonics, whenever the window has taken its texts.
void Name_For_Screen_Readers(QWidget& window);

// A text with its mnemonic marker taken out and "&&" back to "&": what the user reads.
QString Shown_Text(const QString& text);

// Ctrl+Tab and Ctrl+PgDn show the next page of `pages`, Ctrl+Shift+Tab and Ctrl+PgUp
// the previous one, wherever the focus is in `window`.
void Add_Page_Keys(QWidget& window, QTabWidget& pages);

// Gives the focus to the first control of `container`'s tab chain that takes it and is
// not a button; to the first that takes it when all are buttons.
void Focus_First_Field(QWidget& container);

}  // namespace qm::ui
