#pragma once

#include <QString>
#include <string>

namespace qm::ui {

// The language code of Qt's own translations ("it", "de") for a language file's name;
// empty for English and for a language Qt's translations are not looked up for.
QString Qt_Language_Code(const std::string& language_name);

// Qt's own texts (the standard buttons of message boxes, the file dialogs) follow the
// language of the string table: Qt's translation for it is installed in place of the
// one before (none for English). Nothing changes where the translation is missing.
void Follow_Language_In_Qt(const std::string& language_name);

}  // namespace qm::ui
