/*
 * Passes an address to the desktop only if it is non-empty and parses strictly.
 */
#include "ui/qt_browser.h"

#include <QDesktopServices>
#include <QUrl>

namespace qm::ui {

void QtBrowser::Open_Url(const std::string& url) {
  if (url.empty()) return;
  const QUrl address(QString::fromStdString(url), QUrl::StrictMode);
  if (address.isValid()) QDesktopServices::openUrl(address);
}

}  // namespace qm::ui
