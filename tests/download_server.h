#pragma once

#include "corvalle-mirror/mirror.h"
#include "sim/machine.h"
#include "sim/simulated_programs.h"

#include <QDateTime>
#include <QTemporaryDir>

// A local download server in place of the update download server, with the program's downloads
// pointed at it for as long as it lives. It holds nothing until told; each file it serves has
// ServedTime as its time. The server waits for the connections still open when it stops, so
// whatever downloads from it must end first.
class TDownloadServer {
public:
  static inline const QDateTime ServedTime{QDate(2026, 12, 1), QTime(4, 0), Qt::UTC};

  TDownloadServer();
  ~TDownloadServer();

  // Serves the machine's offline catalogue at the catalogue's address; answers the served file.
  QString ServeCatalogue(sim::TMachine& aMachine);
  // Serves an agent installer under its file name at the installer's address.
  void ServeInstaller(const QString& aFileName, const sim::TSimulatedExecutable& aInstaller);

private:
  // The served file at aPath, its folders made.
  QString Place(const QString& aPath) const;
  static void SetServedTime(const QString& aFilePath);

  // The tests' own host (one that refuses every connection) comes back afterwards.
  const QByteArray FHostBefore;
  QTemporaryDir FServed;
  TMirror FMirror;
};
