#pragma once

#include <QString>

// The folders of the program's own downloads in the engine's files folder, and the offline
// catalogue's file name.
inline const QString folder_offline = QStringLiteral("offline");
inline const QString folder_redist = QStringLiteral("redist");
inline const QString file_offline_catalogue = QStringLiteral("wsusscn2.cab");
