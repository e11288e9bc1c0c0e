#pragma once

#include <QString>

// The addresses of the files the program downloads itself, the offline catalogue and the agent's
// standalone installer: fixed paths on Microsoft's update download server over plain HTTP. The
// host is configuration, so that a local mirror (tools/corvalle-mirror) can stand in for it.
class TDownloadAddresses {
public:
  TDownloadAddresses() = delete;

  static const char* const HostVariable; // CORVALLE_DOWNLOAD_HOST: "host" or "host:port"
  static const QString DefaultHost;

  // The configured host, or the default one when the variable is unset or empty.
  static QString Host();
  // The address of wsusscn2.cab.
  static QString OfflineCatalogue();
  // The address of one of the agent installers, by its file name
  // ("windowsupdateagent-7.6-x64.exe" or "windowsupdateagent-7.6-x86.exe").
  static QString AgentInstaller(const QString& aFileName);
};
