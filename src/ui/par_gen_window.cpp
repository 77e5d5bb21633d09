#include "ui/par_gen_window.h"

namespace qm::ui {

TFParGen::TFParGen(AppContext& context, QWidget* parent) : QDialog(parent), context_(context) {}

void TFParGen::Set_Lang() {}

}  // namespace qm::ui
