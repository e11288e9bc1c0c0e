#pragma once

#include <QString>
#include <QStringList>

namespace sim {

// The profile names its enumerations by words; the agent gives them as numbers. A word's number
// is its place in the list.
inline int CodeOf(const QStringList& aWords, const QString& aWord, int aFirst = 0) {
  const qsizetype lIndex = aWords.indexOf(aWord);
  return lIndex < 0 ? aFirst : int(lIndex) + aFirst;
}

inline int UpdateTypeCode(const QString& aWord) {
  return CodeOf({"software", "driver"}, aWord, 1);
}

inline int DeploymentActionCode(const QString& aWord) {
  return CodeOf({"none", "installation", "uninstallation", "detection", "optionalInstallation"},
                aWord);
}

inline int ImpactCode(const QString& aWord) {
  return CodeOf({"normal", "minor", "requiresExclusiveHandling"}, aWord);
}

inline int RebootBehaviorCode(const QString& aWord) {
  return CodeOf({"neverReboots", "alwaysRequiresReboot", "canRequestReboot"}, aWord);
}

inline int OperationCode(const QString& aWord) {
  return CodeOf({"installation", "uninstallation"}, aWord, 1);
}

} // namespace sim
