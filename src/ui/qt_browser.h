#pragma once

#include "core/platform/browser.h"

namespace qm::ui {

// Opens addresses in the desktop's default web browser. An empty address (the
// maker's web server is not configured) or one that is not a valid URL opens nothing.
class QtBrowser final : public Browser {
 public:
  void Open_Url(const std::string& url) override;
};

}  // namespace qm::ui
