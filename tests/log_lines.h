#pragma once

#include <QString>

// The lines of the log that the operations write, in English, as the tests expect them.
inline const QString SearchLine = QStringLiteral("Searching for updates...");
inline const QString DownloadLine = QStringLiteral("Downloading updates...");
inline const QString InstallLine = QStringLiteral("Installing updates...");
inline const QString UninstallLine = QStringLiteral("Uninstalling updates...");
inline const QString RestartLine = QStringLiteral("Requires a system reboot to complete");
inline const QString CommitLine = QStringLiteral("Committing updates...");
inline const QString RebootLine = QStringLiteral("Reboot system...");
