#pragma once

#include "form_main_fixture.h"

#include "corvalle-mirror/mirror.h"
#include "download/download_addresses.h"
#include "sim/offline_catalogue.h"
#include "sim/simulated_programs.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

// A local download server holding a machine's offline catalogue at the catalogue's address, with
// the program's downloads pointed at it for as long as it lives.
class TCatalogueServer {
public:
  static inline const QDateTime ServedTime{QDate(2026, 12, 1), QTime(4, 0), Qt::UTC};

  // A server that holds nothing yet.
  explicit TCatalogueServer(qint64 aBytesPerSecond = 0) : FMirror(FServed.path(), aBytesPerSecond) {
    ServeFrom(QStringLiteral("127.0.0.1:%1").arg(FMirror.Start(0)));
  }
  // A server holding the offline catalogue of the window's machine. The server waits for the
  // connections still open when it stops, so the window, whose downloader holds them, goes first.
  explicit TCatalogueServer(TFormMainFixture& aWindow, qint64 aBytesPerSecond = 0)
      : TCatalogueServer(aBytesPerSecond) {
    FWindow = &aWindow;
    QDir().mkpath(QFileInfo(Catalogue()).path());
    sim::TOfflineCatalogue::Write(aWindow.Machine().Machine(), Catalogue());
    SetFileTime(Catalogue(), ServedTime);
  }
  ~TCatalogueServer() {
    if (FWindow)
      FWindow->DestroyForm();
    qputenv(TDownloadAddresses::HostVariable, FHostBefore);
  }

  // Points the program's downloads at another host ("host:port").
  static void ServeFrom(const QString& aHost) {
    qputenv(TDownloadAddresses::HostVariable, aHost.toUtf8());
  }
  // The served file.
  QString Catalogue() const {
    return FServed.filePath(QStringLiteral("microsoftupdate/v6/wsusscan/wsusscn2.cab"));
  }

  // The served agent installer of that file name.
  QString Installer(const QString& aFileName) const {
    return FServed.filePath(QStringLiteral("windowsupdate/redist/standalone/7.6.7600.320/") +
                            aFileName);
  }
  // Serves an agent installer under its file name at the installer's address.
  void ServeInstaller(const QString& aFileName, const sim::TSimulatedExecutable& aInstaller) {
    const QString lPath = Installer(aFileName);
    QDir().mkpath(QFileInfo(lPath).path());
    sim::TSimulatedPrograms::Write(lPath, aInstaller);
    SetFileTime(lPath, ServedTime);
  }

  static bool SetFileTime(const QString& aPath, const QDateTime& aTime) {
    QFile lFile(aPath);
    return lFile.open(QIODevice::ReadWrite) &&
           lFile.setFileTime(aTime, QFileDevice::FileModificationTime);
  }

private:
  // The tests' own host (one that refuses every connection) comes back afterwards.
  const QByteArray FHostBefore = qgetenv(TDownloadAddresses::HostVariable);
  QTemporaryDir FServed;
  TMirror FMirror;
  TFormMainFixture* FWindow = nullptr;
};
