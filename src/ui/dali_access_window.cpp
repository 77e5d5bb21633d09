#include "ui/dali_access_window.h"

namespace qm::ui {

TFDALI_Access::TFDALI_Access(AppContext& context, QWidget* parent) : QDialog(parent), context_(context) {}

void TFDALI_Access::Set_Lang() {}

}  // namespace qm::ui
