/*
 * Forwards web requests to a client that a separately loaded module creates, with the load
 * attempted at the first call of Get or Available.
 */
#include "ui/lazy_http_client.h"

#include "core/platform/own_program.h"

namespace qm::ui {

LazyHttpClient::LazyHttpClient(std::filesystem::path module) : module_(std::move(module)) {}

std::optional<std::string> LazyHttpClient::Get(const std::string& url) {
  if (!Available()) return std::nullopt;
  return client_->Get(url);
}

bool LazyHttpClient::Available() {
  if (!tried_) Load();
  return client_ != nullptr;
}

void LazyHttpClient::Load() {
  // Set before the attempt, so a failed load counts too.
  tried_ = true;
  using Factory = HttpClient* (*)();
  const auto factory = reinterpret_cast<Factory>(Module_Function(module_, "qm_new_http_client"));
  if (factory != nullptr) client_.reset(factory());
}

}  // namespace qm::ui
