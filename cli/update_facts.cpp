#include "cli/update_facts.h"

#include "texts/update_texts.h"

TUpdateFacts FactsOf(const std::shared_ptr<IUpdate>& aUpdate) {
  return {.Id = GetUpdateId(aUpdate),
          .Title = GetUpdateTitle(aUpdate),
          .Kbs = GetKBArticleList(aUpdate),
          .Categories = GetCategoryNames(aUpdate),
          .Severity = aUpdate->MsrcSeverity(),
          .Released = aUpdate->LastDeploymentChangeTime(),
          .Size = DecimalBytes(aUpdate->MaxDownloadSize()),
          .BrowseOnly = aUpdate->BrowseOnly(),
          .AutoSelected = aUpdate->AutoSelectOnWebSites(),
          .Downloaded = aUpdate->IsDownloaded(),
          .Installed = aUpdate->IsInstalled(),
          .Hidden = aUpdate->IsHidden(),
          .Driver = aUpdate->Type() == utDriver,
          .EulaAccepted = aUpdate->EulaAccepted(),
          .Exclusive = aUpdate->InstallationBehavior()->Impact() == iiRequiresExclusiveHandling,
          .RebootRequired = aUpdate->RebootRequired()};
}
