#include "cli/update_facts.h"

#include "texts/update_texts.h"

namespace {

QStringList Strings(const std::shared_ptr<IStringCollection>& aStrings) {
  QStringList lStrings;
  for (int i = 0; aStrings && i < aStrings->Count(); ++i)
    lStrings << aStrings->Item(i);
  return lStrings;
}

QStringList CategoryNames(const std::shared_ptr<ICategoryCollection>& aCategories) {
  QStringList lNames;
  for (int i = 0; aCategories && i < aCategories->Count(); ++i)
    lNames << aCategories->Item(i)->Name();
  return lNames;
}

} // namespace

TUpdateFacts FactsOf(const std::shared_ptr<IUpdate>& aUpdate) {
  return {.Id = GetUpdateId(aUpdate),
          .Title = GetUpdateTitle(aUpdate),
          .Kbs = Strings(aUpdate->KBArticleIDs()),
          .Categories = CategoryNames(aUpdate->Categories()),
          .Severity = aUpdate->MsrcSeverity(),
          .Released = aUpdate->LastDeploymentChangeTime(),
          .Size = DecimalBytes(aUpdate->MaxDownloadSize()),
          .BrowseOnly = aUpdate->BrowseOnly(),
          .AutoSelected = aUpdate->AutoSelectOnWebSites(),
          .Downloaded = aUpdate->IsDownloaded(),
          .Installed = aUpdate->IsInstalled(),
          .Hidden = aUpdate->IsHidden(),
          .Driver = aUpdate->Type() == utDriver,
          .EulaAccepted = aUpdate->EulaAccepted()};
}
