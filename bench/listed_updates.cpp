/*
 * Builds the simulated-machine profile for the list benchmarks: aCount generated updates, each
 * with one of 40 rotating classifications and one shared product, under a single default service
 * with no search delay. Every field derives from the update's index, so equal counts give
 * identical profiles.
 */
#include "listed_updates.h"

#include <QDate>
#include <QJsonArray>

namespace {

constexpr int CategoryCount = 40;

// Pads aKind to eight hex digits and aNumber to twelve decimal digits, so Guid(0xa, 7) gives
// "0000000a-0000-4000-8000-000000000007"; distinct kinds keep update, classification and product
// ids apart even for equal numbers.
QString Guid(int aKind, int aNumber) {
  return QStringLiteral("%1-0000-4000-8000-%2")
      .arg(aKind, 8, 16, QLatin1Char('0'))
      .arg(aNumber, 12, 10, QLatin1Char('0'));
}

QJsonObject Category(int aNumber) {
  return {{"id", Guid(0xc, aNumber)},
          {"name", QStringLiteral("Classification %1").arg(aNumber)},
          {"type", "UpdateClassification"}};
}

} // namespace

// Updates spread over the categories in turn.
QJsonObject ListedUpdatesProfile(int aCount) {
  QJsonArray lUpdates;
  for (int i = 0; i < aCount; ++i) {
    // Unique per update, e.g. update 7 gets KB5000007; the title's month cycles 1 to 12 and the
    // change day repeats every 1800 updates.
    const QString lKb = QString::number(5000000 + i);
    lUpdates.append(QJsonObject{
        {"id", Guid(0xa, i)},
        {"title", QStringLiteral("2026-%1 Cumulative Update for Windows 10 Version 22H2 for "
                                 "x64-based Systems (KB%2)")
                      .arg(1 + i % 12)
                      .arg(lKb)},
        {"kbArticleIds", QJsonArray{lKb}},
        {"lastDeploymentChangeTime",
         QDate(2021, 1, 1).addDays(i % 1800).toString(Qt::ISODate) + "T17:00:00Z"},
        {"maxDownloadSize", qint64(1 + i % 800) * 1048576},
        {"categories", QJsonArray{Category(i % CategoryCount), QJsonObject{{"id", Guid(0xd, 0)},
                                                                           {"name", "Windows 10"},
                                                                           {"type", "Product"}}}},
        {"downloaded", i % 10 == 0}});
  }
  return {{"formatVersion", 1},
          {"name", QStringLiteral("Benchmark: %1 updates to list").arg(aCount)},
          {"timing", QJsonObject{{"searchSeconds", 0}}},
          {"services", QJsonArray{QJsonObject{{"id", "9482f4b4-e343-43b6-b170-9a65bc822c77"},
                                              {"name", "Windows Update"},
                                              {"isDefaultAUService", true}}}},
          {"updates", lUpdates}};
}
