#pragma once

#include "engine/update_progress.h"

#include <functional>
#include <memory>

class TEngineLog;

// Reads the outcome of the update with the given index, from a job's progress or its result.
using TUpdateResultReader = std::function<TUpdateOutcome(int aUpdateIndex)>;

// The reader of a progress or result object: anything with GetUpdateResult(index).
template <class TSource>
TUpdateResultReader UpdateResultsOf(const std::shared_ptr<TSource>& aSource) {
  return [aSource](int aUpdateIndex) {
    const auto lResult = aSource->GetUpdateResult(aUpdateIndex);
    return TUpdateOutcome{lResult->ResultCode(), lResult->HResult()};
  };
}

// What a job's bookkeeping works on: the list that shows the job's updates, the text key of the
// line that announces an update, the status a finished update gets, and the job's updates.
struct TJobUse {
  TUpdateCollectionType List = uctWindowsUpdate;
  QString ItemLineKey;
  TUpdateStatus FinishedStatus = usPending;
  std::shared_ptr<IUpdateCollection> Updates;
};

// The bookkeeping of a running agent job: each update gets one log line when the agent reaches
// it, completed with its result as soon as the agent reports it finished, or at the latest when
// the job completes. What an update shows meanwhile goes to aShow.
class TJobAnnouncements {
public:
  using TShow = std::function<void(const TUpdateProgress&)>;

  TJobAnnouncements(TEngineLog& aLog, TShow aShow) : FLog(aLog), FShow(std::move(aShow)) {}

  // A job starts: nothing is announced yet.
  void Clear();
  // A progress report reached update aCurrentIndex: announces every update up to it; those
  // passed over in between show as initializing.
  void Reach(const TJobUse& aUse, int aCurrentIndex);
  // Appends the result of every announced update that has finished, from a progress report;
  // answers whether any had.
  bool AppendFinished(const TJobUse& aUse, const TUpdateResultReader& aResults);
  // The job ended: appends the result of every update still announced, from the job's result.
  void AppendRemaining(const TJobUse& aUse, const TUpdateResultReader& aResults);

private:
  // One update whose log line has been written and whose result has not yet been appended.
  struct TAnnounced {
    int UpdateIndex;
    int LogIndex;
  };
  bool Append(const TJobUse& aUse, const TUpdateResultReader& aResults, bool aFinishedOnly);

  TEngineLog& FLog;
  const TShow FShow;
  std::vector<TAnnounced> FAnnounced;
  int FLastIndex = -1;
};
