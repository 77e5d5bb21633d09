#pragma once

#include "ui/app_context.h"
#include "ui/boot_dialog.h"

namespace qm::ui {

// Step 4 of the main window: check the active project, compile it, write its bank
// files and show the update dialog in network mode. A project with problems shows
// them in one list and asks whether to go on (No preset when there are errors); No
// stops before anything is written. A failed compile or write is shown with its text
// and the dialog does not open.
void Update_Device(AppContext& context, TFBoot& boot);

}  // namespace qm::ui
