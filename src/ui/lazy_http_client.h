#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "core/platform/http_client.h"

namespace qm::ui {

// The program's web client, loaded from the module beside the executable on the
// first request. Loading libcurl costs start-up time and memory in every run, while
// most runs never ask the web server anything. A module that cannot be loaded leaves the
// client unavailable (the version check then says that it could not check); it is not
// tried again.
class LazyHttpClient final : public HttpClient {
 public:
  explicit LazyHttpClient(std::filesystem::path module);

  std::optional<std::string> Get(const std::string& url) override;
  // Loads the module if that was not tried yet.
  bool Available() override;

 private:
  void Load();

  std::filesystem::path module_;
  bool tried_ = false;
  // Its code lives in the module, which therefore stays loaded until the program ends.
  std::unique_ptr<HttpClient> client_;
};

}  // namespace qm::ui
