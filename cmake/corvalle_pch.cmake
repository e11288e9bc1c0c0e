# Precompiled headers: the Qt and standard headers that nearly every file parses, compiled once
# per kind of target and reused by every target of that kind. A target reuses a set only when
# its compiler flags match the set's host, so each host links the same Qt modules as its users.
#
#   corvalle_use_pch(KIND target...)   KIND: core, widgets or tests

set(CORVALLE_PCH_CORE
  <QByteArray> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QJsonArray> <QJsonDocument>
  <QJsonObject> <QList> <QObject> <QString> <QStringList> <QVariant>
  <algorithm> <functional> <memory> <optional> <vector>)
set(CORVALLE_PCH_WIDGETS ${CORVALLE_PCH_CORE}
  <QColor> <QComboBox> <QFont> <QLabel> <QLineEdit> <QMouseEvent> <QPainter> <QWidget>)
set(CORVALLE_PCH_TESTS ${CORVALLE_PCH_WIDGETS} <QSignalSpy> <QTemporaryDir> <QTest>)

# A host of the KIND set that links these libraries.
function(corvalle_add_pch_host aKind)
  string(TOUPPER ${aKind} lKind)
  set(lHost corvalle_pch_${aKind})
  add_library(${lHost} STATIC ${CMAKE_SOURCE_DIR}/cmake/pch_host.cpp)
  target_link_libraries(${lHost} PRIVATE ${ARGN})
  target_precompile_headers(${lHost} PRIVATE ${CORVALLE_PCH_${lKind}})
endfunction()

corvalle_add_pch_host(core Qt6::Core)
corvalle_add_pch_host(widgets Qt6::Widgets)
# The tests' host is made in the tests' folder: Qt's test module defines the folder in each of
# its users' flags.

function(corvalle_use_pch aKind)
  foreach(lTarget IN LISTS ARGN)
    target_precompile_headers(${lTarget} REUSE_FROM corvalle_pch_${aKind})
  endforeach()
endfunction()
