// The bookkeeping of a running job's updates: one log line each when the agent reaches it, its
// result appended as it finishes or with the job's end, and what its row shows meanwhile.

#include "searched_machine.h"
#include "update_numbers.h"

#include "engine/engine_log.h"
#include "engine/job_announcements.h"
#include "lang/language_table.h"
#include "lang/text_keys.h"

#include <QTest>

namespace {

TUpdateResultReader Results(const QMap<int, TUpdateOutcome>& aOutcomes) {
  return [aOutcomes](int aUpdateIndex) { return aOutcomes.value(aUpdateIndex); };
}

QStringList Texts(const TEngineLog& aLog) {
  QStringList lTexts;
  for (const TLogLine& lLine : aLog.Lines())
    lTexts << lLine.Text;
  return lTexts;
}

// The bookkeeping of a job over the updates of tests/data/window.json, with what it shows noted.
class TBookkeeping {
public:
  TBookkeeping() : Announcements(Log, [this](const TUpdateProgress& aShown) { Shown << aShown; }) {}

  TEngineLog Log;
  QList<TUpdateProgress> Shown;
  TJobAnnouncements Announcements;
};

} // namespace

class TestEngineJobAnnouncements : public QObject {
  Q_OBJECT

private slots:
  void initTestCase() { TLanguage::Initialize(); }

  // A report that jumps from the first update to the fourth announces the three after the first
  // in order; the two passed over show as initializing. Results come as updates finish, and the
  // rest with the job's end.
  void JobUpdatesGetOneLineEachWithTheirResult() {
    TSearchedMachine lMachine(QStringLiteral("window.json"));
    QVERIFY(lMachine.Search());
    TBookkeeping lJob;
    const TJobUse lUse{uctWindowsUpdate, txt_DownloadProcessItem, usDownloading,
                       lMachine.Collection({UpdateId(1), UpdateId(2), UpdateId(3), UpdateId(4)})};
    lJob.Announcements.Reach(lUse, 0);
    lJob.Announcements.Reach(lUse, 3);
    lJob.Announcements.Reach(lUse, 2);
    QCOMPARE(Texts(lJob.Log), QStringList({"Downloading \"Security Update A (KB5000001)\"...",
                                           "Downloading \"Security Update B (KB5000002)\"...",
                                           "Downloading \"Update C (KB5000003)\"...",
                                           "Downloading \"Update D (KB5000004)\"..."}));
    QCOMPARE(lJob.Log.Lines()[1].UpdateId, UpdateId(2));
    QCOMPARE(lJob.Shown.size(), 2);
    for (int i = 0; i < 2; ++i) {
      QCOMPARE(lJob.Shown[i].Id.Value, UpdateId(i + 2));
      QCOMPARE(lJob.Shown[i].Status, std::optional(usInitializing));
      QCOMPARE(lJob.Shown[i].StatusText, std::optional<QString>("Initializing"));
    }

    lJob.Shown.clear();
    QVERIFY(lJob.Announcements.AppendFinished(lUse, Results({{0, {orcSucceeded, 0}},
                                                             {1, {orcInProgress, 0}},
                                                             {2, {orcFailed, HRESULT(0x80240022)}},
                                                             {3, {orcNotStarted, 0}}})));
    QCOMPARE(lJob.Shown.size(), 2);
    QCOMPARE(lJob.Shown[0].Id.Value, UpdateId(3));
    QCOMPARE(lJob.Shown[0].Status, std::optional(usDownloading));
    QCOMPARE(lJob.Shown[0].Outcome->HResult, HRESULT(0x80240022));
    QCOMPARE(lJob.Log.Lines()[2].Code, 0x80240022u);
    QVERIFY(!lJob.Announcements.AppendFinished(lUse, Results({})));
    lJob.Announcements.AppendRemaining(lUse,
                                       Results({{1, {orcAborted, 0}}, {3, {orcInProgress, 0}}}));
    QCOMPARE(Texts(lJob.Log),
             QStringList({"Downloading \"Security Update A (KB5000001)\"... Succeeded",
                          "Downloading \"Security Update B (KB5000002)\"... Aborted",
                          "Downloading \"Update C (KB5000003)\"... Failed (0x80240022). The "
                          "operation failed for every update it included",
                          "Downloading \"Update D (KB5000004)\"... In progress"}));
    // Nothing is announced any more: a new end appends nothing.
    lJob.Announcements.AppendRemaining(lUse, Results({}));
    QCOMPARE(Texts(lJob.Log).last(), "Downloading \"Update D (KB5000004)\"... In progress");
  }

  // A new job starts with nothing announced: its first update gets a line again.
  void ClearStartsAnew() {
    TSearchedMachine lMachine(QStringLiteral("window.json"));
    QVERIFY(lMachine.Search());
    TBookkeeping lJob;
    const TJobUse lUse{uctInstalled, txt_UninstallationProcessItem, usUninstalling,
                       lMachine.Collection({UpdateId(5)})};
    lJob.Announcements.Reach(lUse, 0);
    lJob.Announcements.Clear();
    lJob.Announcements.Reach(lUse, 0);
    lJob.Announcements.AppendRemaining(lUse, Results({{0, {orcSucceeded, 0}}}));
    QCOMPARE(Texts(lJob.Log),
             QStringList({"Uninstalling \"Installed Update E (KB5000005)\"...",
                          "Uninstalling \"Installed Update E (KB5000005)\"... Succeeded"}));
    QCOMPARE(lJob.Shown.last().List, uctInstalled);
    QCOMPARE(lJob.Shown.last().Status, std::optional(usUninstalling));
  }
};

QTEST_MAIN(TestEngineJobAnnouncements)
#include "test_engine_job_announcements.moc"
