#include "ui/lazy_http_client.h"

#include <dlfcn.h>

namespace qm::ui {

LazyHttpClient::LazyHttpClient(std::filesystem::path module) : module_(std::move(module)) {}

std::optional<std::string> LazyHttpClient::Get(const std::string& url) {
  if (!tried_) Load();
  if (!client_) return std::nullopt;
  return client_->Get(url);
}

void LazyHttpClient::Load() {
  tried_ = true;
  // Only the module at its absolute place beside the executable; never a search path.
  if (!module_.is_absolute()) return;
  void* handle = ::dlopen(module_.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return;
  using Factory = HttpClient* (*)();
  const auto factory = reinterpret_cast<Factory>(::dlsym(handle, "qm_new_http_client"));
  if (factory != nullptr) client_.reset(factory());
}

}  // namespace qm::ui
