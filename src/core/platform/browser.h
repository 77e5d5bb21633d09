#pragma once

#include <string>

namespace qm {

// Opens an address in the user's default web browser.
class Browser {
 public:
  virtual ~Browser() = default;
  virtual void Open_Url(const std::string& url) = 0;
};

}  // namespace qm
