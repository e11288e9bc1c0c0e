// The download command through the agent: the ticked updates downloaded with a line per update,
// their rows showing what comes next, and a job that is refused, fails in part or is cancelled.

#include "form_main_window.h"
#include "log_lines.h"

#include "ui/lists/item_parts.h"

#include <QJsonArray>

namespace {

constexpr int WaitLimit = 10000;

QString UpdateLine(const QString& aTitle) {
  return QStringLiteral("Downloading \"%1\"...").arg(aTitle);
}

// Ticks the updates, clicks the download icon and waits until the window is idle again.
bool DownloadAndWait(TWindow& aWindow, const QList<int>& aUpdates) {
  aWindow.Tick(aUpdates);
  UserClick(aWindow.Form().IconDownload);
  return QTest::qWaitFor([&] { return aWindow.Form().LayoutStatus->isHidden(); }, WaitLimit);
}

QString StatusOf(TWindow& aWindow, int aUpdate) {
  return aWindow.Item(aWindow.Form().ListBoxWindowsUpdate, aUpdate)
      ->Data(ItemPart::StatusText)
      .toString();
}

} // namespace

class TestFormMainDownload : public QObject {
  Q_OBJECT

private slots:
  // One line for the job, one per update completed as the agent finishes it, and the job's
  // result on a second line; the rows then wait for their installation.
  void TickedUpdatesAreDownloaded() {
    TWindow lWindow;
    QVERIFY(lWindow.Search());
    const int lStart = lWindow.LogMessages().size();
    QVERIFY(DownloadAndWait(lWindow, {1, 3}));
    QCOMPARE(lWindow.LogMessages().mid(lStart),
             QStringList({DownloadLine, UpdateLine("Security Update A (KB5000001)") + " Succeeded",
                          UpdateLine("Update C (KB5000003)") + " Succeeded",
                          DownloadLine + " Succeeded"}));
    for (const int lUpdate : {1, 3}) {
      QCOMPARE(StatusOf(lWindow, lUpdate), "Pending for install");
      QVERIFY(lWindow.Update(lUpdate)->IsDownloaded());
    }
    QCOMPARE(StatusOf(lWindow, 2), "Pending for download");
    QVERIFY(lWindow.Form().IconSearch->isEnabled());
  }

  // A failing update keeps its result on its row and its line; the others go on.
  void AFailingUpdateShowsItsError() {
    TWindow lWindow(
        WithUpdates({{3, {{"outcome", QJsonObject{{"downloadHResult", "0x80240022"}}}}}}));
    QVERIFY(lWindow.Search());
    const int lStart = lWindow.LogMessages().size();
    QVERIFY(DownloadAndWait(lWindow, {1, 3}));
    const QStringList lLines = lWindow.LogMessages().mid(lStart);
    QCOMPARE(lLines.size(), 4);
    QCOMPARE(lLines[1], UpdateLine("Security Update A (KB5000001)") + " Succeeded");
    QCOMPARE(lLines[2],
             UpdateLine("Update C (KB5000003)") +
                 " Failed (0x80240022). The operation failed for every update it included");
    QVERIFY2(lLines[3].startsWith(DownloadLine + " Succeeded with errors"), qPrintable(lLines[3]));
    QCOMPARE(StatusOf(lWindow, 1), "Pending for install");
    QVERIFY2(StatusOf(lWindow, 3).startsWith("Failed"), qPrintable(StatusOf(lWindow, 3)));
  }

  // The agent refuses the job: its error on the job's line, and back to idle.
  void ARefusedJobSaysWhy() {
    TWindow lWindow(TMachineFixture::Fault("IUpdateDownloader.BeginDownload", "0x80240024"));
    QVERIFY(lWindow.Search());
    const int lStart = lWindow.LogMessages().size();
    QVERIFY(DownloadAndWait(lWindow, {1}));
    QCOMPARE(lWindow.LogMessages().mid(lStart),
             QStringList({DownloadLine + " Failed with error code: 0x80240024"}));
    QCOMPARE(StatusOf(lWindow, 1), "Pending for download");
  }

  // Cancelled while the first update downloads: the lines written so far and the job's line end
  // "Aborted".
  void ACancelledDownloadIsAborted() {
    TWindow lWindow({{"timing", QJsonObject{{"timeScale", 1}, {"downloadBytesPerSecond", 65536}}}});
    QVERIFY(lWindow.Search());
    const int lStart = lWindow.LogMessages().size();
    lWindow.Tick({1, 3});
    UserClick(lWindow.Form().IconDownload);
    QVERIFY(QTest::qWaitFor([&] { return StatusOf(lWindow, 1).contains('%'); }, WaitLimit));
    UserClick(lWindow.Form().IconCancel);
    QVERIFY(QTest::qWaitFor([&] { return lWindow.Form().LayoutStatus->isHidden(); }, WaitLimit));
    const QStringList lLines = lWindow.LogMessages().mid(lStart);
    QCOMPARE(lLines.first(), DownloadLine);
    QCOMPARE(lLines[1], UpdateLine("Security Update A (KB5000001)") + " Aborted");
    QCOMPARE(lLines.last(), DownloadLine + " Aborted");
    QVERIFY(!lWindow.Update(1)->IsDownloaded());
  }
};

QTEST_MAIN(TestFormMainDownload)
#include "test_form_main_download.moc"
