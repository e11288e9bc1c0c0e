/*
 * Turns the update agent's update and history-entry objects into display texts and lists. Each
 * getter that takes one of these objects gives an empty text, an empty list or false for a null
 * pointer, reads one or more properties, and joins collections through Join and JoinElements.
 * Multi-line detail fields use CRLF between items, and one-line lists use " | ". Bundled members
 * are visited through ForEachBundled for titles, download size and download URLs. FormatSize and
 * FormatProgress produce the binary-unit size texts that the progress texts of the result texts
 * also use.
 */
#include "update_texts.h"

#include "lang/language_table.h"
#include "lang/text_keys.h"

#include <QLocale>

#include <algorithm>

namespace {

// CRLF separates items in the multi-line fields: URLs, bulletins, CVEs, driver entries, bundled
// titles and the full category list.
const QString LineBreak = QStringLiteral("\r\n");
const QString ListSeparator = QStringLiteral(" | ");

// While the text so far is empty the element stands alone, so leading empty elements vanish
// and a later empty one leaves an empty slot.
QString Join(const QString& aText, const QString& aElement, const QString& aSeparator) {
  return aText.isEmpty() ? aElement : aText + aSeparator + aElement;
}

template <class TElement>
QString JoinElements(int aFirst, int aCount, const QString& aSeparator, TElement aElement) {
  QString lText;
  // Elements are taken from aFirst up to aCount, so an aFirst at or beyond the count gives an
  // empty text.
  for (int i = aFirst; i < aCount; ++i)
    lText = Join(lText, aElement(i), aSeparator);
  return lText;
}

QString JoinLines(const std::shared_ptr<IStringCollection>& aList) {
  if (!aList)
    return QString();
  // A missing collection gives an empty text, the same as an empty one.
  return JoinElements(0, aList->Count(), LineBreak, [&](int i) { return aList->Item(i); });
}

QString CategoryNames(const std::shared_ptr<ICategoryCollection>& aCategories, int aFirst,
                      const QString& aSeparator) {
  if (!aCategories)
    return QString();
  return JoinElements(aFirst, aCategories->Count(), aSeparator,
                      [&](int i) { return aCategories->Item(i)->Name(); });
}

// The category whose name titles the group header above the update's row.
std::shared_ptr<ICategory> FirstCategory(const std::shared_ptr<IUpdate>& aUpdate) {
  const std::shared_ptr<ICategoryCollection> lCategories =
      aUpdate ? aUpdate->Categories() : nullptr;
  // A missing category collection and an empty one both give a null category, so the group id and
  // title come out empty.
  return lCategories && lCategories->Count() > 0 ? lCategories->Item(0) : nullptr;
}

// The agent's dates are shown as it gives them, without moving them to another time zone:
// a publication date given as midnight UTC must not show as the day before.
QString ShortDate(const QDateTime& aDateTime) {
  // The date part is taken from the value exactly as stored, with no conversion to local time, and
  // is written in the default locale's short format.
  return QLocale().toString(aDateTime.date(), QLocale::ShortFormat);
}

template <class TVisit> void ForEachBundled(IUpdate& aUpdate, TVisit aVisit) {
  const std::shared_ptr<IUpdateCollection> lBundle = aUpdate.BundledUpdates();
  // A missing bundle means aVisit is never called. Each member is passed by reference.
  for (int i = 0; lBundle && i < lBundle->Count(); ++i)
    aVisit(*lBundle->Item(i));
}

bool HasDownloadContents(IUpdate& aUpdate) {
  const std::shared_ptr<IUpdateDownloadContentCollection> lContents = aUpdate.DownloadContents();
  // An update counts as carrying payload only when its download contents collection exists and has
  // at least one item.
  return lContents && lContents->Count() > 0;
}

void AddDownloadUrls(IUpdate& aUpdate, QStringList& aList) {
  const std::shared_ptr<IUpdateDownloadContentCollection> lContents = aUpdate.DownloadContents();
  // URLs are appended to aList; it is never cleared here, so the caller decides what the list
  // starts with.
  for (int i = 0; lContents && i < lContents->Count(); ++i)
    aList << lContents->Item(i)->DownloadUrl();
}

QString DriverEntryText(IWindowsDriverUpdateEntry& aEntry) {
  // Each driver entry becomes six labelled lines with fixed English labels. Consecutive entries
  // are joined with CRLF as well, so their blocks follow one another without a blank line.
  return QStringList{QStringLiteral("Class: ") + aEntry.DriverClass(),
                     QStringLiteral("Hardware ID: ") + aEntry.DriverHardwareID(),
                     QStringLiteral("Manufacturer: ") + aEntry.DriverManufacturer(),
                     QStringLiteral("Model: ") + aEntry.DriverModel(),
                     QStringLiteral("Provider: ") + aEntry.DriverProvider(),
                     QStringLiteral("Date: ") + ShortDate(aEntry.DriverVerDate())}
      .join(LineBreak);
}

// Two decimals with the locale's decimal separator, but the digits and the absence of group
// separators of a plain number, as the other sizes and counts on the same line are written.
QString TwoDecimals(double aValue) {
  // 1.5 becomes "1.50", and the point is then swapped for the locale's separator, giving "1,50"
  // where the comma is the decimal separator.
  return QString::number(aValue, 'f', 2).replace(QLatin1Char('.'), QLocale().decimalPoint());
}

} // namespace

// ---- Update description texts ----------------------------------------------------------------

QString GetUpdateTitle(const std::shared_ptr<IUpdate>& aUpdate) {
  return aUpdate ? aUpdate->Title() : QString();
}

QString GetUpdateDescription(const std::shared_ptr<IUpdate>& aUpdate) {
  return aUpdate ? aUpdate->Description() : QString();
}

QString GetUpdateReleaseNotes(const std::shared_ptr<IUpdate>& aUpdate) {
  return aUpdate ? aUpdate->ReleaseNotes() : QString();
}

QString GetUpdateId(const std::shared_ptr<IUpdate>& aUpdate) {
  return aUpdate ? aUpdate->Identity()->UpdateID() : QString();
}

QString GetUpdateRevision(const std::shared_ptr<IUpdate>& aUpdate) {
  return aUpdate ? QString::number(aUpdate->Identity()->RevisionNumber()) : QString();
}

QString GetUpdateSeverity(const std::shared_ptr<IUpdate>& aUpdate) {
  return aUpdate ? aUpdate->MsrcSeverity() : QString();
}

QString GetUpdateInfoUrls(const std::shared_ptr<IUpdate>& aUpdate) {
  return aUpdate ? JoinLines(aUpdate->MoreInfoUrls()) : QString();
}

QString GetUpdateSupportUrl(const std::shared_ptr<IUpdate>& aUpdate) {
  return aUpdate ? aUpdate->SupportUrl() : QString();
}

QString GetUpdateType(const std::shared_ptr<IUpdate>& aUpdate) {
  switch (aUpdate ? int(aUpdate->Type()) : 0) {
  case utSoftware:
    return QStringLiteral("Software");
  case utDriver:
    return QStringLiteral("Driver");
  default:
    return QString();
  }
}

QString GetDriverInformation(const std::shared_ptr<IUpdate>& aUpdate) {
  // Only updates whose Type() is utDriver and that answer the IWindowsDriverUpdate5 query produce
  // driver text; otherwise the result is empty.
  if (!aUpdate || aUpdate->Type() != utDriver)
    return QString();
  const std::shared_ptr<IWindowsDriverUpdate5> lDriver =
      QueryInterface<IWindowsDriverUpdate5>(aUpdate);
  const std::shared_ptr<IWindowsDriverUpdateEntryCollection> lEntries =
      lDriver ? lDriver->WindowsDriverUpdateEntries() : nullptr;
  if (!lEntries)
    return QString();
  return JoinElements(0, lEntries->Count(), LineBreak,
                      [&](int i) { return DriverEntryText(*lEntries->Item(i)); });
}

QString GetDeploymentAction(const std::shared_ptr<IUpdate>& aUpdate) {
  // A null update is switched on as daNone, and every value not listed, including daNone, gives an
  // empty text.
  switch (aUpdate ? int(aUpdate->DeploymentAction()) : daNone) {
  case daInstallation:
    return QStringLiteral("Installation");
  case daUninstallation:
    return QStringLiteral("Uninstallation");
  case daDetection:
    return QStringLiteral("Detection");
  case daOptionalInstallation:
    return QStringLiteral("Optional Installation");
  default:
    return QString();
  }
}

QString GetUpdateCategories(const std::shared_ptr<IUpdate>& aUpdate, bool aFull) {
  if (!aUpdate)
    return QString();
  // The full form lists every category, one per line. The short form skips the first category,
  // which titles the group header, and joins the rest with " | ". Categories "A", "B" and "C"
  // therefore give "B | C".
  return aFull ? CategoryNames(aUpdate->Categories(), 0, LineBreak)
               : CategoryNames(aUpdate->Categories(), 1, ListSeparator);
}

QString GetUpdateKBArticles(const std::shared_ptr<IUpdate>& aUpdate, bool aFirstOnly) {
  const std::shared_ptr<IStringCollection> lIds = aUpdate ? aUpdate->KBArticleIDs() : nullptr;
  if (!lIds)
    return QString();
  // The first-only form returns the bare ID, while the full form prefixes each ID: "123" and "456"
  // become "KB123 | KB456".
  if (aFirstOnly)
    return lIds->Count() > 0 ? lIds->Item(0) : QString();
  return JoinElements(0, lIds->Count(), ListSeparator,
                      [&](int i) { return QStringLiteral("KB") + lIds->Item(i); });
}

QString GetUpdateHandlerId(const std::shared_ptr<IUpdate>& aUpdate) {
  return aUpdate ? aUpdate->HandlerID() : QString();
}

QString GetSecurityBulletins(const std::shared_ptr<IUpdate>& aUpdate) {
  return aUpdate ? JoinLines(aUpdate->SecurityBulletinIDs()) : QString();
}

QString GetCveIds(const std::shared_ptr<IUpdate>& aUpdate) {
  return aUpdate ? JoinLines(aUpdate->CveIDs()) : QString();
}

// The IDs come back bare, without the "KB" prefix the joined text adds.
QStringList GetKBArticleList(const std::shared_ptr<IUpdate>& aUpdate) {
  const std::shared_ptr<IStringCollection> lIds = aUpdate ? aUpdate->KBArticleIDs() : nullptr;
  QStringList lList;
  for (int i = 0; lIds && i < lIds->Count(); ++i)
    lList << lIds->Item(i);
  return lList;
}

QStringList GetCategoryNames(const std::shared_ptr<IUpdate>& aUpdate) {
  const std::shared_ptr<ICategoryCollection> lCategories =
      aUpdate ? aUpdate->Categories() : nullptr;
  QStringList lNames;
  for (int i = 0; lCategories && i < lCategories->Count(); ++i)
    lNames << lCategories->Item(i)->Name();
  return lNames;
}

QString GetPublishedDate(const std::shared_ptr<IUpdate>& aUpdate) {
  return aUpdate ? ShortDate(aUpdate->LastDeploymentChangeTime()) : QString();
}

QString GetBundledTitles(const std::shared_ptr<IUpdate>& aUpdate) {
  QString lTitles;
  if (aUpdate)
    ForEachBundled(
        *aUpdate, [&](IUpdate& aBundled) { lTitles = Join(lTitles, aBundled.Title(), LineBreak); });
  return lTitles;
}

QString GetUpdateAttributes(const std::shared_ptr<IUpdate>& aUpdate) {
  if (!aUpdate)
    return QString();
  // The words appear in this fixed order, and only those whose flag is set are kept: a downloaded,
  // hidden update gives "Downloaded | Hidden".
  const std::pair<bool, QString> lFlags[] = {
      {aUpdate->IsPresent(), QStringLiteral("Present")},
      {aUpdate->IsBeta(), QStringLiteral("Beta")},
      {aUpdate->IsDownloaded(), QStringLiteral("Downloaded")},
      {aUpdate->IsHidden(), QStringLiteral("Hidden")},
      {aUpdate->IsInstalled(), QStringLiteral("Installed")},
      {aUpdate->IsMandatory(), QStringLiteral("Mandatory")},
      {aUpdate->IsUninstallable(), QStringLiteral("Uninstallable")}};
  QString lText;
  for (const auto& [lSet, lWord] : lFlags)
    if (lSet)
      lText = AppendListText(lText, lWord);
  return lText;
}

QString GetDownloadSize(const std::shared_ptr<IUpdate>& aUpdate) {
  if (!aUpdate)
    return QString();
  // An update whose bundle carries the payload is as large as the bundle's members with
  // something to download; unsigned, so a wild size can't overflow into undefined behaviour.
  quint64 lSum = 0;
  ForEachBundled(*aUpdate, [&](IUpdate& aBundled) {
    if (HasDownloadContents(aBundled))
      lSum += quint64(DecimalBytes(aBundled.MaxDownloadSize()));
  });
  // A sum of zero covers both the case of no member with contents and members of size zero; either
  // way the update's own maximum download size is shown.
  return FormatSize(lSum != 0 ? qint64(lSum) : DecimalBytes(aUpdate->MaxDownloadSize()));
}

QString GetGroupId(const std::shared_ptr<IUpdate>& aUpdate) {
  const std::shared_ptr<ICategory> lCategory = FirstCategory(aUpdate);
  return lCategory ? lCategory->CategoryID() : QString();
}

QString GetGroupTitle(const std::shared_ptr<IUpdate>& aUpdate) {
  const std::shared_ptr<ICategory> lCategory = FirstCategory(aUpdate);
  return lCategory ? lCategory->Name() : QString();
}

bool GetDownloadUrls(const std::shared_ptr<IUpdate>& aUpdate, QStringList& aList) {
  if (!aUpdate)
    return false;
  // The list is cleared only for a non-null update. Bundled members' URLs come first and the
  // update's own follow, and the result says whether any URL was found.
  aList.clear();
  ForEachBundled(*aUpdate, [&](IUpdate& aBundled) { AddDownloadUrls(aBundled, aList); });
  AddDownloadUrls(*aUpdate, aList);
  return !aList.isEmpty();
}

// ---- History entry texts ---------------------------------------------------------------------

QString GetHistoryTitle(const std::shared_ptr<IUpdateHistoryEntry>& aEntry) {
  return aEntry ? aEntry->Title() : QString();
}

QString GetHistoryCategories(const std::shared_ptr<IUpdateHistoryEntry>& aEntry) {
  return aEntry ? CategoryNames(aEntry->Categories(), 0, ListSeparator) : QString();
}

QString GetHistoryDate(const std::shared_ptr<IUpdateHistoryEntry>& aEntry) {
  return aEntry ? ShortDate(aEntry->Date()) : QString();
}

QString GetHistorySupportUrl(const std::shared_ptr<IUpdateHistoryEntry>& aEntry) {
  return aEntry ? aEntry->SupportUrl() : QString();
}

QString GetHistoryClientId(const std::shared_ptr<IUpdateHistoryEntry>& aEntry) {
  return aEntry ? aEntry->ClientApplicationID() : QString();
}

// ---- Sizes and lists -------------------------------------------------------------------------

QString FormatSize(qint64 aBytes) {
  // A negative count (a length nobody reported) is not expected; it shows as the number it is.
  if (aBytes < 1024)
    return Format("%d %s", aBytes, TLanguage::GetLangValue(txt_Size_Byte));
  // The units run from largest to smallest, so find_if picks the largest unit not above the count.
  // Because aBytes is at least 1024 here, the kilobyte entry always matches, and the dereference
  // always finds an element. For example, 1536 gives "1.50" kilobytes and 1048576 gives "1.00"
  // megabytes.
  const std::pair<qint64, QString> lUnits[] = {{qint64(1) << 30, txt_Size_Gigabyte},
                                               {qint64(1) << 20, txt_Size_Megabyte},
                                               {qint64(1) << 10, txt_Size_Kilobyte}};
  const auto& [lUnit, lKey] =
      *std::find_if(std::begin(lUnits), std::end(lUnits),
                    [&](const auto& aUnit) { return aBytes >= aUnit.first; });
  return Format("%s %s", TwoDecimals(double(aBytes) / double(lUnit)),
                TLanguage::GetLangValue(lKey));
}

QString FormatProgress(int aPercent, qint64 aDone, qint64 aTotal) {
  // 50, 512 and 1024 give "50% (512 <byte> / 1.00 <kilobyte>)", with the unit words taken from the
  // language table.
  return Format("%d%% (%s / %s)", aPercent, FormatSize(aDone), FormatSize(aTotal));
}

qint64 DecimalBytes(const TDecimal& aDecimal) {
  // Only the Lo64 field is read and converted to a signed 64-bit count.
  return qint64(aDecimal.Lo64);
}

QString AppendListText(const QString& aText, const QString& aElement) {
  // On an empty text the element stands alone, so the first element never gets a leading
  // separator.
  return Join(aText, aElement, ListSeparator);
}
