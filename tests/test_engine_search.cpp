// The engine's search without a window: online against the agent, and offline against the
// catalogue, which is compared with the download server's copy first, offered for download when
// the copy on disk won't do, fetched and then searched.

#include "download_server.h"
#include "engine_fixture.h"
#include "log_lines.h"

#include "download/download_addresses.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace {

// A catalogue still to be fetched is no search that succeeded.
const QString ToDownload = QStringLiteral(" The offline update database must be downloaded first");

QStringList IdsOf(const std::shared_ptr<IUpdateCollection>& aUpdates) {
  QStringList lIds;
  for (int i = 0; aUpdates && i < aUpdates->Count(); ++i)
    lIds << aUpdates->Item(i)->Identity()->UpdateID();
  lIds.sort();
  return lIds;
}

QStringList Ids(const QList<int>& aNumbers) {
  QStringList lIds;
  for (const int lNumber : aNumbers)
    lIds << UpdateId(lNumber);
  return lIds;
}

// The engine offline, with a download server that holds its machine's catalogue (updates A and
// E of the profile). The server goes last: the engine's downloader holds its connections.
class TOfflineEngine {
public:
  TOfflineEngine() : Served(Server.ServeCatalogue(Fixture.Machine().Machine())) {
    Fixture.Engine().SetOffline(true);
  }

  TUpdateEngine& Engine() { return Fixture.Engine(); }
  QString LocalCatalogue() { return Engine().Agent().OfflineCataloguePath; }
  // Puts the served catalogue on disk with this time.
  bool CopyCatalogue(const QDateTime& aTime) {
    QDir().mkpath(QFileInfo(LocalCatalogue()).path());
    QFile lCopy(LocalCatalogue());
    return QFile::copy(Served, LocalCatalogue()) && lCopy.open(QIODevice::ReadWrite) &&
           lCopy.setFileTime(aTime, QFileDevice::FileModificationTime);
  }

  TDownloadServer Server;
  TEngineFixture Fixture;
  const QString Served;
};

} // namespace

class TestEngineSearch : public QObject {
  Q_OBJECT

private slots:
  // The search's line gets its result, the engine is busy until the agent's search ends, and
  // the agent's result sorts the updates into the three lists.
  void AnOnlineSearchFillsTheLists() {
    TEngineFixture lFixture;
    QVERIFY(lFixture.Started());
    const TEngineFixture::TMark lMark = lFixture.Mark();
    lFixture.Engine().Search();
    QVERIFY(lFixture.Engine().IsBusy());
    QVERIFY(lFixture.WaitForIdle());
    QCOMPARE(lFixture.LogTexts(lMark.Log), QStringList({SearchLine, SearchLine + " Succeeded"}));
    QCOMPARE(lFixture.Events.States(lMark.Events), QStringList({"searching", "idle"}));
    QCOMPARE(lFixture.Events.Names.last(), "lists result");
    QCOMPARE(lFixture.Engine().ListsContent(), lcSearchResult);
    QCOMPARE(IdsOf(lFixture.Engine().Updates(uctWindowsUpdate)), Ids({1, 2, 3, 4}));
    QCOMPARE(IdsOf(lFixture.Engine().Updates(uctInstalled)), Ids({5}));
    QCOMPARE(IdsOf(lFixture.Engine().Updates(uctHidden)), Ids({6}));
  }

  // Without a catalogue on disk the search stops short and offers it as a file; downloading
  // that file fetches it from the server and searches it at once.
  void AMissingCatalogueIsOfferedFetchedAndSearched() {
    TOfflineEngine lOffline;
    TEngineFixture& lFixture = lOffline.Fixture;
    const TEngineFixture::TMark lMark = lFixture.Mark();
    lOffline.Engine().Search();
    QVERIFY(lFixture.WaitForIdle());
    QCOMPARE(lFixture.LogTexts(lMark.Log), QStringList({SearchLine, SearchLine + ToDownload}));
    QVERIFY(lOffline.Engine().NeedsCatalogue());
    QCOMPARE(lOffline.Engine().ListsContent(), lcNotSearched);
    QCOMPARE(lFixture.Events.Files.size(), 1u);
    const TOfferedFile lFile = lFixture.Events.Files.front();
    QCOMPARE(lFile.Title, "Security-related updates offline database");
    QCOMPARE(lFile.Category, "wsusscn2.cab");
    QCOMPARE(lFile.Purpose, fpOfflineCatalogue);
    QCOMPARE(lFile.Url, TDownloadAddresses::OfflineCatalogue());
    QCOMPARE(lFile.FilePath, lOffline.LocalCatalogue());
    QCOMPARE(lFile.Date, TDownloadServer::ServedTime);
    QCOMPARE(lFile.Size, QFileInfo(lOffline.Served).size());

    const TEngineFixture::TMark lFetch = lFixture.Mark();
    lOffline.Engine().Download({{lFile.Id}});
    QVERIFY(lFixture.WaitForIdle());
    QCOMPARE(lFixture.LogTexts(lFetch.Log), QStringList({DownloadLine, DownloadLine + " Succeeded",
                                                         SearchLine, SearchLine + " Succeeded"}));
    QCOMPARE(lFixture.Events.States(lFetch.Events),
             QStringList({"downloading", "searching", "idle"}));
    QVERIFY(!lOffline.Engine().NeedsCatalogue());
    QFile lServed(lOffline.Served);
    QFile lLocal(lOffline.LocalCatalogue());
    QVERIFY(lServed.open(QIODevice::ReadOnly) && lLocal.open(QIODevice::ReadOnly));
    QCOMPARE(lLocal.readAll(), lServed.readAll());
    QCOMPARE(lFixture.Events.Progress.back().Percent, 100);
    QCOMPARE(lFixture.Events.Updates.back().Id.Value, lFile.Id);
    QCOMPARE(lFixture.Events.Updates.back().Outcome->ResultCode, int(orcSucceeded));
    QCOMPARE(IdsOf(lOffline.Engine().Updates(uctWindowsUpdate)), Ids({1}));
    QCOMPARE(IdsOf(lOffline.Engine().Updates(uctInstalled)), Ids({5}));
  }

  // The server's copy decides while it can be asked: a copy as new as it is searched at once,
  // an older one is offered again. A server that can't be asked leaves the copy on disk to be
  // searched, and without one the search fails and says why.
  void TheCatalogueOnDiskDecides_data() {
    QTest::addColumn<int>("copyAgeDays"); // -1: no copy on disk
    QTest::addColumn<bool>("serverReachable");
    QTest::addColumn<QString>("result"); // of the search's last line
    QTest::addColumn<bool>("offered");
    QTest::newRow("current copy") << 0 << true << " Succeeded" << false;
    QTest::newRow("outdated copy") << 30 << true << ToDownload << true;
    QTest::newRow("server unreachable, copy on disk") << 30 << false << " Succeeded" << false;
    QTest::newRow("server unreachable, no copy") << -1 << false << " Failed. " << false;
  }
  void TheCatalogueOnDiskDecides() {
    QFETCH(int, copyAgeDays);
    QFETCH(bool, serverReachable);
    QFETCH(QString, result);
    QFETCH(bool, offered);
    TOfflineEngine lOffline;
    if (copyAgeDays >= 0)
      QVERIFY(lOffline.CopyCatalogue(TDownloadServer::ServedTime.addDays(-copyAgeDays)));
    if (!serverReachable)
      qputenv(TDownloadAddresses::HostVariable, "127.0.0.1:1");
    const TEngineFixture::TMark lMark = lOffline.Fixture.Mark();
    lOffline.Engine().Search();
    QVERIFY(lOffline.Fixture.WaitForIdle());
    const QStringList lLines = lOffline.Fixture.LogTexts(lMark.Log);
    QCOMPARE(lLines.size(), 2);
    QVERIFY2(lLines.last().startsWith(SearchLine + result), qPrintable(lLines.last()));
    QCOMPARE(lOffline.Fixture.Events.Files.size(), offered ? 1u : 0u);
    const bool lSearched = result == " Succeeded";
    QCOMPARE(lOffline.Engine().NeedsCatalogue(), !lSearched);
    QCOMPARE(lOffline.Engine().ListsContent(), lSearched ? lcSearchResult : lcNotSearched);
  }
};

QTEST_GUILESS_MAIN(TestEngineSearch)
#include "test_engine_search.moc"
