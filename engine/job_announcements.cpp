#include "job_announcements.h"

#include "engine/engine_log.h"
#include "lang/language_table.h"
#include "lang/text_keys.h"
#include "texts/update_texts.h"

namespace {

TUpdateId IdOf(const TJobUse& aUse, int aUpdateIndex) {
  return {GetUpdateId(aUse.Updates->Item(aUpdateIndex))};
}

} // namespace

void TJobAnnouncements::Clear() {
  FAnnounced.clear();
  FLastIndex = -1;
}

void TJobAnnouncements::Reach(const TJobUse& aUse, int aCurrentIndex) {
  if (FLastIndex >= aCurrentIndex)
    return;
  for (int i = FLastIndex + 1; i <= aCurrentIndex; ++i) {
    const std::shared_ptr<IUpdate> lUpdate = aUse.Updates->Item(i);
    const int lLine =
        FLog.Add(TLanguage::FormatLangValue(aUse.ItemLineKey, GetUpdateTitle(lUpdate)),
                 GetUpdateId(lUpdate));
    FAnnounced.push_back({i, lLine});
    // An update that finished or was skipped between two reports.
    if (i < aCurrentIndex)
      FShow({.Id = IdOf(aUse, i),
             .List = aUse.List,
             .Status = usInitializing,
             .StatusText = TLanguage::GetLangValue(txt_UpdateStatus_Initializing)});
  }
  FLastIndex = aCurrentIndex;
}

bool TJobAnnouncements::AppendFinished(const TJobUse& aUse, const TUpdateResultReader& aResults) {
  return Append(aUse, aResults, true);
}

void TJobAnnouncements::AppendRemaining(const TJobUse& aUse, const TUpdateResultReader& aResults) {
  Append(aUse, aResults, false);
}

// From the last announced update to the first.
bool TJobAnnouncements::Append(const TJobUse& aUse, const TUpdateResultReader& aResults,
                               bool aFinishedOnly) {
  bool lAny = false;
  for (int lEntry = int(FAnnounced.size()) - 1; lEntry >= 0; --lEntry) {
    const TAnnounced lAnnounced = FAnnounced[size_t(lEntry)];
    const TUpdateOutcome lOutcome = aResults(lAnnounced.UpdateIndex);
    if (aFinishedOnly && lOutcome.ResultCode < orcSucceeded)
      continue;
    FLog.Append(lAnnounced.LogIndex, GetUpdateResultText(lOutcome.ResultCode, lOutcome.HResult),
                lOutcome.HResult);
    FAnnounced.erase(FAnnounced.begin() + lEntry);
    FShow({.Id = IdOf(aUse, lAnnounced.UpdateIndex),
           .List = aUse.List,
           .Status = aUse.FinishedStatus,
           .Outcome = lOutcome});
    lAny = true;
  }
  return lAny;
}
