#pragma once

#include "loopback_server.h"

#include <QString>
#include <QStringList>
#include <utility>

class QFile;

namespace httplib {
class DataSink;
struct Request;
struct Response;
} // namespace httplib

// Serves the files of one folder over HTTP on the loopback interface, standing in for the
// update download server: HEAD and GET with Last-Modified and Content-Length, no listing, and
// nothing outside the folder. A byte rate, when given, slows every body down to it, so that a
// download's progress can be watched.
class TMirror {
public:
  // aBytesPerSecond 0 serves at full speed.
  explicit TMirror(const QString& aFolder, qint64 aBytesPerSecond = 0);

  // Serves on 127.0.0.1:aPort (0: any free port); the port, or -1 when it can't be had.
  int Start(int aPort) { return FServer.Start(aPort); }
  // Stops serving and ends the bodies still being sent.
  void Stop() { FServer.Stop(); }

private:
  // The status a request for aPath (already percent-decoded) earns: 200 with the file's
  // canonical path, 403 for a path that leaves the folder or is not a plain relative one
  // (.., empty or absolute parts), 404 for nothing or a folder there.
  std::pair<int, QString> Resolve(const QString& aPath) const;
  void Answer(const httplib::Request& aRequest, httplib::Response& aResponse);
  bool SendPiece(QFile& aFile, size_t aOffset, size_t aLength, httplib::DataSink& aSink);

  QString FRoot; // the folder's canonical path; empty when there is no such folder
  qint64 FBytesPerSecond;
  TLoopbackServer FServer;
};
