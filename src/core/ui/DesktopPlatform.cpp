#include "core/ui/DesktopPlatform.h"

#include "core/Utilities.h"

#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QSystemTrayIcon>
#include <QUrl>

namespace tidewell {

DesktopPlatform::DesktopPlatform() : network_(std::make_unique<QNetworkAccessManager>()) {}

DesktopPlatform::~DesktopPlatform() = default;

bool DesktopPlatform::openUrl(const QString& address) {
  // The last line of defence behind the link policy: an address is never
  // read as a local file or handed over in another program's scheme.
  const QUrl url(address, QUrl::StrictMode);
  const QString scheme = url.scheme();
  const bool web = scheme == QLatin1String("http") || scheme == QLatin1String("https");
  if (!url.isValid() || !(web || scheme == QLatin1String("mailto"))) return false;
  return QDesktopServices::openUrl(url);
}

bool DesktopPlatform::openFile(const QString& path) {
  return !path.isEmpty() && QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool DesktopPlatform::isConnected() { return util::IsConnected(); }

bool DesktopPlatform::trayAvailable() { return QSystemTrayIcon::isSystemTrayAvailable(); }

int DesktopPlatform::runModal(QDialog& dialog) { return dialog.exec(); }

void DesktopPlatform::playSound(const QString& path) {
  // Started detached: a missing player or audio device costs nothing but the
  // sound, and the window that asked never waits for it.
  for (const char* player : {"paplay", "aplay"}) {
    if (QProcess::startDetached(QLatin1String(player), {path})) return;
  }
}

QString DesktopPlatform::chooseOpenFile(QWidget* parent, const QString& title, const QString& filter) {
  return QFileDialog::getOpenFileName(parent, title, QString(), filter);
}

QNetworkAccessManager* DesktopPlatform::network() { return network_.get(); }

}  // namespace tidewell
