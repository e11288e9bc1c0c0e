// The fleet's runs summed up: each host's state from its latest installation run, each update's
// state on each host from the latest run that listed it, and the failures by code.

#include "cli/fleet_summary.h"

#include "cli/failure_symbols.h"

#include <QJsonArray>
#include <algorithm>

namespace {

// One row per host state: the key for scripts, the words for a person and the definition, served
// by HostStateKey, HostStateText and HostStateDefinition.
struct TStateNames {
  const char* Key;
  const char* Text;
  const char* Definition;
};

// Indexed by THostState, so the rows must stay in the enum's order, hsAgentFailure first and
// hsNothingToDo last.
const TStateNames StateNames[HostStateCount] = {
    {"agent_failure", "agent failure",
     "The latest run failed as a whole (failed is true, failed_update_count is 0: exit 2, 4, 5 or "
     "1618); its errors say in which phase and why."},
    {"failed", "failed",
     "Some updates failed in the latest run (failed_update_count above 0, exit 3), each with its "
     "code."},
    {"restart_pending", "restart pending",
     "The latest run left a restart pending (reboot_required) or updates for after one "
     "(remaining_update_count above 0): exit 3010 or 1641."},
    {"done", "done",
     "The latest run ended with nothing pending (exit 0), and a run of the host in the report "
     "installed updates."},
    {"nothing_to_do", "nothing to do",
     "As done, but none of the host's runs in the report installed an update."}};

// What an update's latest mention on a host says.
enum TUpdateOutcome { uoNone, uoInstalled, uoFailed, uoNeeded, uoRuledOut };

struct TMention {
  QJsonObject Entry;
  bool Filtered = false;
};

// Only a JSON number yields a code. A missing key, null or a string gives none, and the failure is
// then keyed by its message.
std::optional<quint32> CodeOf(const QJsonValue& aCode) {
  if (!aCode.isDouble())
    return std::nullopt;
  return quint32(aCode.toDouble());
}

// A failure as the documents have it; a code without a symbol gets the one the program knows.
TFailureCount FailureFrom(const QJsonValue& aCode, const QJsonValue& aSymbol,
                          const QJsonValue& aMessage) {
  TFailureCount lFailure{CodeOf(aCode), aSymbol.toString(), aMessage.toString()};
  // A symbol in the document wins; the table fills in only an empty one, and only when there is a
  // code.
  if (lFailure.Symbol.isEmpty() && lFailure.Code)
    lFailure.Symbol = FailureSymbol(*lFailure.Code);
  return lFailure;
}

QString FailureKey(const TFailureCount& aFailure) {
  // Codes group by their hex form and code-less failures by message; the prefix keeps a message
  // from ever matching a hex code's key.
  return aFailure.Code ? HexCode(*aFailure.Code) : QStringLiteral("message:") + aFailure.Message;
}

void AddUnique(QStringList& aList, const QString& aValue) {
  if (!aList.contains(aValue))
    aList << aValue;
}

// Counts aFailure once more in aCounts, for aHost and, when given, the update aTitle.
void CountFailure(std::vector<TFailureCount>& aCounts, const TFailureCount& aFailure,
                  const QString& aHost, const QString& aTitle) {
  // A linear search by key, so the first failure seen for a key keeps its symbol and message for
  // all later counts of that key.
  auto lFound = std::find_if(aCounts.begin(), aCounts.end(), [&](const TFailureCount& aCount) {
    return FailureKey(aCount) == FailureKey(aFailure);
  });
  if (lFound == aCounts.end())
    lFound = aCounts.insert(aCounts.end(), aFailure);
  ++lFound->Count;
  AddUnique(lFound->Hosts, aHost);
  if (!aTitle.isEmpty())
    AddUnique(lFound->Updates, aTitle);
}

void SortByCount(std::vector<TFailureCount>& aCounts) {
  // Most counted first. Equal counts fall back to the key as a string, so a code seen 5 times
  // comes before one seen 3 times, and two seen 3 times each order by their keys.
  std::stable_sort(aCounts.begin(), aCounts.end(),
                   [](const TFailureCount& a, const TFailureCount& b) {
                     return a.Count != b.Count ? a.Count > b.Count : FailureKey(a) < FailureKey(b);
                   });
}

TFailureCount UpdateFailure(const QJsonObject& aEntry) {
  return FailureFrom(aEntry.value("failure_hresult_code"), aEntry.value("failure_symbol"),
                     aEntry.value("failure_msg"));
}

TFailureCount ErrorFailure(const QJsonObject& aError) {
  return FailureFrom(aError.value("hresult_code"), aError.value("symbol"), aError.value("message"));
}

TUpdateOutcome OutcomeOf(const TMention& aMention) {
  // A listed update failed if it has failure_msg at all, whatever installed says; otherwise
  // installed decides between installed and still needed.
  if (!aMention.Filtered) {
    if (aMention.Entry.contains("failure_msg"))
      return uoFailed;
    return aMention.Entry.value("installed").toBool() ? uoInstalled : uoNeeded;
  }
  // For a filtered entry, any reason starting with "rule:" wins over an "installed" reason. A
  // filtered entry with neither puts the host on no list.
  const QJsonArray lReasons = aMention.Entry.value("filtered_reasons").toArray();
  if (std::any_of(lReasons.begin(), lReasons.end(), [](const QJsonValue& aReason) {
        return aReason.toString().startsWith(QLatin1String("rule:"));
      }))
    return uoRuledOut;
  return lReasons.contains(QJsonValue("installed")) ? uoInstalled : uoNone;
}

THostState StateOf(const QJsonObject& aLatest, bool aAnyInstalled) {
  // Checked worst first, in the enum's order. Failed true with 2 failed updates is hsFailed, not
  // hsAgentFailure; failed false, 0 failed updates and reboot_required true is hsRestartPending.
  const int lFailedUpdates = aLatest.value("failed_update_count").toInt();
  if (aLatest.value("failed").toBool() && lFailedUpdates == 0)
    return hsAgentFailure;
  if (lFailedUpdates > 0)
    return hsFailed;
  if (aLatest.value("reboot_required").toBool() ||
      aLatest.value("remaining_update_count").toInt() > 0)
    return hsRestartPending;
  // aAnyInstalled looks at all of the host's runs, so a host that installed updates in an earlier
  // run and has nothing left now is done.
  return aAnyInstalled ? hsDone : hsNothingToDo;
}

QStringList ReasonsOf(const THostSummary& aHost, const QJsonObject& aLatest) {
  QStringList lReasons;
  // Only the three states that fail or wait get reasons; done and nothing to do give an empty
  // list.
  if (aHost.State == hsAgentFailure)
    for (const QJsonValue& lError : aLatest.value("errors").toArray())
      lReasons << lError.toObject().value("phase").toString() + QStringLiteral(": ") +
                      FailureLine(ErrorFailure(lError.toObject()));
  if (aHost.State == hsFailed)
    for (const QJsonValue& lUpdate : aLatest.value("updates").toObject())
      if (lUpdate.toObject().contains("failure_msg"))
        lReasons << lUpdate.toObject().value("title").toString() + QStringLiteral(": ") +
                        FailureLine(UpdateFailure(lUpdate.toObject()));
  if (aHost.State == hsRestartPending)
    lReasons << (aLatest.value("note").isString() ? aLatest.value("note").toString()
                                                  : QStringLiteral("a restart is pending"));
  return lReasons;
}

// AddHost is called once per host with that host's runs, then Finish once. FUpdates gathers each
// update across all hosts until Finish copies it into the summary.
class TSummarizer {
public:
  explicit TSummarizer(TFleetSummary& aSummary) : FSummary(aSummary) {}

  // aRuns: one host's installation runs, the earliest first.
  void AddHost(const std::vector<const TResultDocument*>& aRuns) {
    // aRuns must not be empty: back() is taken as the latest run, given the earliest-first order.
    const TResultDocument& lLatest = *aRuns.back();
    const QJsonObject& lJson = lLatest.Json;
    const bool lAnyInstalled = std::any_of(aRuns.begin(), aRuns.end(), [](auto* aRun) {
      return aRun->Json.value("installed_update_count").toInt() > 0;
    });
    THostSummary lHost{lLatest.Host,
                       StateOf(lJson, lAnyInstalled),
                       lLatest.File,
                       lLatest.Finished,
                       lJson.value("exit_code").toInt(),
                       lJson.value("installed_update_count").toInt(),
                       lJson.value("failed_update_count").toInt(),
                       lJson.value("remaining_update_count").toInt(),
                       {}};
    lHost.Reasons = ReasonsOf(lHost, lJson);
    // Only the latest run's errors are counted, and without an update title.
    for (const QJsonValue& lError : lJson.value("errors").toArray())
      CountFailure(FSummary.Failures, ErrorFailure(lError.toObject()), lHost.Host, QString());
    FSummary.Hosts.push_back(lHost);
    AddUpdates(lHost.Host, aRuns);
  }

  void Finish() {
    std::sort(FSummary.Hosts.begin(), FSummary.Hosts.end(),
              [](const THostSummary& a, const THostSummary& b) {
                // The enum lists states worst first, so a lower value sorts earlier; ties go by
                // host name.
                return a.State != b.State ? a.State < b.State : a.Host < b.Host;
              });
    for (auto& [lId, lUpdate] : FUpdates) {
      SortByCount(lUpdate.Failures);
      // An update whose every mention came out as uoNone is on no host's list and is left out of
      // the summary.
      if (!lUpdate.InstalledOn.isEmpty() || !lUpdate.FailedOn.isEmpty() ||
          !lUpdate.NeededOn.isEmpty() || !lUpdate.RuledOutOn.isEmpty())
        FSummary.Updates.push_back(lUpdate);
    }
    std::stable_sort(FSummary.Updates.begin(), FSummary.Updates.end(),
                     [](const TUpdateSummary& a, const TUpdateSummary& b) {
                       if (a.FailedOn.size() != b.FailedOn.size())
                         return a.FailedOn.size() > b.FailedOn.size();
                       if (a.NeededOn.size() != b.NeededOn.size())
                         return a.NeededOn.size() > b.NeededOn.size();
                       return a.Title < b.Title;
                     });
    SortByCount(FSummary.Failures);
  }

private:
  // Each update's latest mention on the host decides what it is there.
  void AddUpdates(const QString& aHost, const std::vector<const TResultDocument*>& aRuns) {
    // Runs come earliest first, so a later run's entry for an id replaces an earlier one. Within a
    // run, an entry in filtered_updates replaces one in updates.
    std::map<QString, TMention> lMentions;
    for (const TResultDocument* lRun : aRuns) {
      for (const QJsonValue& lEntry : lRun->Json.value("updates").toObject())
        lMentions[lEntry.toObject().value("id").toString()] = {lEntry.toObject(), false};
      for (const QJsonValue& lEntry : lRun->Json.value("filtered_updates").toObject())
        lMentions[lEntry.toObject().value("id").toString()] = {lEntry.toObject(), true};
    }
    for (const auto& [lId, lMention] : lMentions)
      AddMention(aHost, lId, lMention);
  }

  void AddMention(const QString& aHost, const QString& aId, const TMention& aMention) {
    // Title and KBs are rewritten by each host's mention, so the last host in name order sets
    // them. Clearing first keeps KBs from piling up across hosts.
    TUpdateSummary& lUpdate = FUpdates[aId];
    lUpdate.Id = aId;
    lUpdate.Title = aMention.Entry.value("title").toString();
    lUpdate.Kbs.clear();
    for (const QJsonValue& lKb : aMention.Entry.value("kb").toArray())
      lUpdate.Kbs << lKb.toString();
    switch (OutcomeOf(aMention)) {
    case uoInstalled:
      lUpdate.InstalledOn << aHost;
      break;
    case uoFailed:
      lUpdate.FailedOn << aHost;
      // The update's own list gets no title, since it is that update's. The fleet-wide list gets
      // the title so a code shows which updates it hit.
      CountFailure(lUpdate.Failures, UpdateFailure(aMention.Entry), aHost, QString());
      CountFailure(FSummary.Failures, UpdateFailure(aMention.Entry), aHost, lUpdate.Title);
      break;
    case uoNeeded:
      lUpdate.NeededOn << aHost;
      break;
    case uoRuledOut:
      lUpdate.RuledOutOn << aHost;
      break;
    case uoNone:
      break;
    }
  }

  // Held by reference: the summarizer writes straight into the caller's summary and must not
  // outlive it.
  TFleetSummary& FSummary;
  std::map<QString, TUpdateSummary> FUpdates;
};

} // namespace

QString TimeText(const QDateTime& aTime) {
  // Converted to UTC before formatting, so times from documents with any offset print alike; an
  // invalid time prints "-".
  return aTime.isValid() ? aTime.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm 'UTC'"))
                         : QStringLiteral("-");
}

QString FailureLine(const TFailureCount& aFailure) {
  if (!aFailure.Code)
    return aFailure.Message;
  // Joining then trimming drops the space when the symbol is empty, giving "message (0x80070643)"
  // with no trailing blank.
  return QStringLiteral("%1 (%2)").arg(
      aFailure.Message,
      QStringList{HexCode(*aFailure.Code), aFailure.Symbol}.join(QLatin1Char(' ')).trimmed());
}

QString HostStateKey(THostState aState) {
  return QString::fromLatin1(StateNames[aState].Key);
}

QString HostStateText(THostState aState) {
  return QString::fromLatin1(StateNames[aState].Text);
}

QString HostStateDefinition(THostState aState) {
  return QString::fromLatin1(StateNames[aState].Definition);
}

int TFleetSummary::CountOf(THostState aState) const {
  return int(std::count_if(Hosts.begin(), Hosts.end(),
                           [aState](const THostSummary& aHost) { return aHost.State == aState; }));
}

TFleetSummary SummarizeFleet(const TReadDocuments& aRead) {
  TFleetSummary lSummary;
  lSummary.Unreadable = aRead.Refused;
  lSummary.DocumentCount = int(aRead.Documents.size());
  std::vector<const TResultDocument*> lDocuments;
  for (const TResultDocument& lDocument : aRead.Documents)
    lDocuments.push_back(&lDocument);
  // Sorting by finish time, then by file name for ties, puts each host's runs earliest first, as
  // AddHost needs. The pointers point into aRead, which outlives them here.
  std::stable_sort(lDocuments.begin(), lDocuments.end(), [](auto* a, auto* b) {
    return a->Finished != b->Finished ? a->Finished < b->Finished : a->File < b->File;
  });
  std::map<QString, std::vector<const TResultDocument*>> lRunsByHost;
  for (const TResultDocument* lDocument : lDocuments) {
    // The first document sets FirstStarted, since it starts invalid; after that only an earlier
    // start replaces it.
    if (!lSummary.FirstStarted.isValid() || lDocument->Started < lSummary.FirstStarted)
      lSummary.FirstStarted = lDocument->Started;
    lSummary.LastFinished = std::max(lSummary.LastFinished, lDocument->Finished);
    ++lSummary.ToolVersions[lDocument->Json.value("tool_version").toString()];
    if (lDocument->IsInstallation())
      lRunsByHost[lDocument->Host].push_back(lDocument);
    else
      ++lSummary.OtherRunCount;
  }
  TSummarizer lSummarizer(lSummary);
  // The map hands hosts over in name order, which also fixes which host's mention sets an update's
  // title.
  for (const auto& [lHost, lRuns] : lRunsByHost)
    lSummarizer.AddHost(lRuns);
  lSummarizer.Finish();
  return lSummary;
}
