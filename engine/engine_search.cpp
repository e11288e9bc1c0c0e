// The search, from its start to the filled lists. Offline, the catalogue is compared with the
// server's copy first, once after start-up and again whenever the agent can't find it; the
// comparison goes on in FileCheckCompleted.

#include "update_engine.h"

#include "download/download_addresses.h"
#include "lang/language_table.h"
#include "lang/text_keys.h"
#include "texts/update_texts.h"

#include <QFileInfo>
#include <QUuid>

namespace {

// What the agent answers for an offline search whose catalogue is not there.
constexpr int CatalogueNotFound = int(0x80070002);

} // namespace

void TUpdateEngine::Search() {
  if (CanStart())
    StartSearch(true);
}

// aOwnLine is false when the search goes on from a step that wrote its line already.
void TUpdateEngine::StartSearch(bool aOwnLine) {
  // The lists are emptied, and the files offered in them with them.
  FOfferedFiles.clear();
  SetListsContent(lcSearching);
  SetState(esSearching);
  const int lLine =
      aOwnLine ? FLog.Add(TLanguage::GetLangValue(txt_SearchProcess)) : FLog.LastIndex();
  FSearchedOffline = FAgent.IsOffline;
  if (FSearchedOffline && FNeedsCatalogue) {
    FDownloader.Check(QUuid::createUuid().toString(QUuid::WithBraces), fpOfflineCatalogue,
                      TDownloadAddresses::OfflineCatalogue(), FAgent.OfflineCataloguePath);
    return;
  }
  const int lResult = FAgent.SearchUpdates();
  if (lResult == 0)
    return;
  // A catalogue that went missing since it was compared is fetched anew. One that is there
  // although the agent can't find it would only be compared again and again.
  if (FSearchedOffline && lResult == CatalogueNotFound &&
      !QFileInfo::exists(FAgent.OfflineCataloguePath)) {
    FNeedsCatalogue = true;
    StartSearch(false);
    return;
  }
  FLog.Append(lLine, GetResultText(lResult), lResult);
  SetState(esIdle);
  SearchFailed();
}

// A failed or aborted search leaves the lists empty, as its start left them.
void TUpdateEngine::SearchCompleted(int aCode) {
  SetState(esIdle);
  const int lLine = FLog.Add(TLanguage::GetLangValue(txt_SearchProcess));
  if (aCode != 0) {
    FLog.Append(lLine, GetResultText(aCode), aCode);
    SearchFailed();
    return;
  }
  const std::shared_ptr<ISearchResult> lResult = FAgent.GetSearchResult();
  const int lResultCode = lResult->ResultCode();
  FLog.Append(lLine, GetOperationResultText(lResultCode, 0));
  if (lResultCode != orcSucceeded && lResultCode != orcSucceededWithErrors) {
    SearchFailed();
    return;
  }
  const std::shared_ptr<IUpdateExceptionCollection> lWarnings = lResult->Warnings();
  for (int i = 0; i < lWarnings->Count(); ++i) {
    const std::shared_ptr<IUpdateException> lWarning = lWarnings->Item(i);
    FLog.Add(TLanguage::FormatLangValue(txt_SearchProcessWarning, lWarning->HResult(),
                                        lWarning->Message()));
  }
  SetListsContent(lcSearchResult);
  ApplyRules();
}

void TUpdateEngine::SearchFailed() {
  SetListsContent(lcSearchFailed);
}
