#include "ui/update_device.h"

#include "core/image/compile.h"

namespace qm::ui {

void Update_Device(AppContext& context, TFBoot& boot) {
  const ProgramState& state = context.State;
  image::BankImages images;
  const image::ProjectFiles files{state.ParGenFile, state.DaliAccessFile, state.Dali2AccessFile};
  if (Status compiled = image::Compile_Configuration(files, images); !compiled) {
    context.Boxes.Error(compiled.message());
    return;
  }
  // Bank files that could not be written would leave the updater with stale or no images.
  if (Status written = image::Write_Bank_Files(state.ActiveProjectDir, images); !written) {
    context.Boxes.Error(written.message());
    return;
  }
  boot.Form_Type = 1;
  boot.exec();
}

}  // namespace qm::ui
