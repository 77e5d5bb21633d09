#include "ui/about_dialog.h"

namespace qm::ui {

TFAbout::TFAbout(AppContext& context, QWidget* parent) : QDialog(parent), context_(context) {}

void TFAbout::Set_Lang() {}

}  // namespace qm::ui
