#include "ui/update_device.h"

namespace qm::ui {

void Update_Device(AppContext&, TFBoot& boot) {
  boot.Form_Type = 1;
  boot.exec();
}

}  // namespace qm::ui
