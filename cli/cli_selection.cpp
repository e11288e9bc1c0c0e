/*
 * Decides whether an update falls within a selection: Selects and Given tell which criteria were
 * given, and FilteredReasons names every criterion that leaves an update out, an empty list
 * meaning it is selected. KB numbers match exactly, categories case-insensitively, and titles by
 * regular expression.
 */
#include "cli/cli_selection.h"

namespace {

bool AnyKb(const QStringList& aWanted, const TUpdateFacts& aUpdate) {
  for (const QString& lKb : aWanted)
    if (aUpdate.Kbs.contains(lKb))
      return true;
  return false;
}

bool AnyCategory(const QStringList& aWanted, const TUpdateFacts& aUpdate) {
  for (const QString& lCategory : aWanted)
    if (aUpdate.Categories.contains(lCategory, Qt::CaseInsensitive))
      return true;
  return false;
}

bool Matches(const std::optional<QRegularExpression>& aPattern, const TUpdateFacts& aUpdate) {
  // An absent pattern matches nothing, so an unset exclusion leaves nothing out.
  return aPattern && aPattern->match(aUpdate.Title).hasMatch();
}

} // namespace

bool TSelection::Selects() const {
  return All || !Kbs.isEmpty() || Title || !Categories.isEmpty();
}

bool TSelection::Given() const {
  return Selects() || !ExcludeKbs.isEmpty() || ExcludeTitle || !ExcludeCategories.isEmpty() ||
         NoDrivers || SkipOptional;
}

QStringList TSelection::FilteredReasons(const TUpdateFacts& aUpdate, bool aNeedsLicence) const {
  QStringList lReasons;
  const auto lCheck = [&](bool aLeftOut, const char* aReason) {
    if (aLeftOut)
      lReasons << QString::fromLatin1(aReason);
  };
  // An empty inclusion list leaves nothing out; Kbs {"5001"} against an update's {"5002"} gives
  // "kb".
  lCheck(!Kbs.isEmpty() && !AnyKb(Kbs, aUpdate), "kb");
  lCheck(AnyKb(ExcludeKbs, aUpdate), "exclude_kb");
  lCheck(Title && !Matches(Title, aUpdate), "title");
  lCheck(Matches(ExcludeTitle, aUpdate), "exclude_title");
  lCheck(!Categories.isEmpty() && !AnyCategory(Categories, aUpdate), "category");
  lCheck(AnyCategory(ExcludeCategories, aUpdate), "exclude_category");
  lCheck(NoDrivers && aUpdate.Driver, "no_drivers");
  // Browse-only is checked on its own, so a browse-only update goes even when it is auto-selected.
  lCheck(SkipOptional && (!aUpdate.AutoSelected || aUpdate.BrowseOnly), "skip_optional");
  lCheck(aNeedsLicence && !aUpdate.EulaAccepted, "accept_licences");
  return lReasons;
}
