// The version answer comes from a web server: any text must read without a crash, as the
// number of its four version characters (a sign among them allowed) or as none (-1).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/app/version_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const int version = qm::Conv_Version(std::string(reinterpret_cast<const char*>(data), size));
  if (version < -999 || version > 9999) std::abort();
  return 0;
}
