#include "ui/soft_options_dialog.h"

namespace qm::ui {

TFSoftOptions::TFSoftOptions(AppContext& context, QWidget* parent) : QDialog(parent), context_(context) {}

void TFSoftOptions::Set_Lang() {}

}  // namespace qm::ui
