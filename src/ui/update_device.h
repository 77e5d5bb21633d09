#pragma once

#include "ui/app_context.h"
#include "ui/boot_dialog.h"

namespace qm::ui {

// Step 4 of the main window: compile the active project, write its bank files and
// show the update dialog in network mode. A failed compile or write is shown with its
// text and the dialog does not open.
void Update_Device(AppContext& context, TFBoot& boot);

}  // namespace qm::ui
