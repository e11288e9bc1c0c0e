#include "download_server.h"

#include "download/download_addresses.h"
#include "sim/offline_catalogue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TDownloadServer::TDownloadServer()
    : FHostBefore(qgetenv(TDownloadAddresses::HostVariable)), FMirror(FServed.path()) {
  qputenv(TDownloadAddresses::HostVariable,
          QStringLiteral("127.0.0.1:%1").arg(FMirror.Start(0)).toUtf8());
}

TDownloadServer::~TDownloadServer() {
  qputenv(TDownloadAddresses::HostVariable, FHostBefore);
}

QString TDownloadServer::ServeCatalogue(sim::TMachine& aMachine) {
  const QString lPath = Place(QStringLiteral("microsoftupdate/v6/wsusscan/wsusscn2.cab"));
  sim::TOfflineCatalogue::Write(aMachine, lPath);
  SetServedTime(lPath);
  return lPath;
}

void TDownloadServer::ServeInstaller(const QString& aFileName,
                                     const sim::TSimulatedExecutable& aInstaller) {
  const QString lPath =
      Place(QStringLiteral("windowsupdate/redist/standalone/7.6.7600.320/") + aFileName);
  sim::TSimulatedPrograms::Write(lPath, aInstaller);
  SetServedTime(lPath);
}

QString TDownloadServer::Place(const QString& aPath) const {
  const QString lPath = FServed.filePath(aPath);
  QDir().mkpath(QFileInfo(lPath).path());
  return lPath;
}

void TDownloadServer::SetServedTime(const QString& aFilePath) {
  QFile lFile(aFilePath);
  if (!lFile.open(QIODevice::ReadWrite) ||
      !lFile.setFileTime(ServedTime, QFileDevice::FileModificationTime))
    qFatal("the served file %s can't be given its time", qPrintable(aFilePath));
}
