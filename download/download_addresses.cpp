#include "download_addresses.h"

#include <QUrl>

const char* const TDownloadAddresses::HostVariable = "CORVALLE_DOWNLOAD_HOST";
const QString TDownloadAddresses::DefaultHost = QStringLiteral("download.windowsupdate.com");

namespace {

// A host value that is not a plain "host[:port]" gives an empty address, which the downloader
// reports as a failure, rather than an address that leads somewhere else.
QString AddressOf(const QString& aPath) {
  QUrl lUrl;
  lUrl.setScheme(QStringLiteral("http"));
  lUrl.setAuthority(TDownloadAddresses::Host(), QUrl::StrictMode);
  lUrl.setPath(aPath, QUrl::StrictMode);
  if (!lUrl.isValid() || lUrl.host().isEmpty() || !lUrl.userInfo().isEmpty())
    return {};
  return lUrl.toString();
}

} // namespace

QString TDownloadAddresses::Host() {
  const QString lHost = qEnvironmentVariable(HostVariable).trimmed();
  return lHost.isEmpty() ? DefaultHost : lHost;
}

QString TDownloadAddresses::OfflineCatalogue() {
  return AddressOf(QStringLiteral("/microsoftupdate/v6/wsusscan/wsusscn2.cab"));
}

QString TDownloadAddresses::AgentInstaller(const QString& aFileName) {
  return AddressOf(QStringLiteral("/windowsupdate/redist/standalone/7.6.7600.320/") + aFileName);
}
