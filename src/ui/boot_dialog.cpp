#include "ui/boot_dialog.h"

namespace qm::ui {

TFBoot::TFBoot(AppContext& context, QWidget* parent) : QDialog(parent), context_(context) {}

void TFBoot::Set_Lang() {}

}  // namespace qm::ui
