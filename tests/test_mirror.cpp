#include "download/http_response.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QTcpSocket>
#include <QTest>
#include <csignal>
#include <memory>

namespace {

const QDateTime FileTime(QDate(2024, 3, 5), QTime(10, 20, 30), Qt::UTC);
const QByteArray Secret = "the secret outside the folder";

bool WriteFile(const QString& aPath, const QByteArray& aContent) {
  QDir().mkpath(QFileInfo(aPath).absolutePath());
  QFile lFile(aPath);
  return lFile.open(QIODevice::WriteOnly) && lFile.write(aContent) == aContent.size() &&
         lFile.flush() && lFile.setFileTime(FileTime, QFileDevice::FileModificationTime);
}

struct TAnswer {
  int Status = 0;
  THttpResponse Response;
  QByteArray Body;
};

// One request as written, path and all, on a connection of its own; no client in between
// tidies the path up.
TAnswer Ask(int aPort, const QByteArray& aMethod, const QByteArray& aTarget) {
  QTcpSocket lSocket;
  lSocket.connectToHost(QHostAddress::LocalHost, quint16(aPort));
  if (!lSocket.waitForConnected(5000))
    return {};
  lSocket.write(aMethod + ' ' + aTarget +
                " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
  QByteArray lData;
  const QDeadlineTimer lDeadline(10000);
  while (lSocket.state() == QAbstractSocket::ConnectedState && !lDeadline.hasExpired())
    if (lSocket.waitForReadyRead(int(lDeadline.remainingTime())))
      lData += lSocket.readAll();
  lData += lSocket.readAll();

  TAnswer lAnswer;
  const qsizetype lEnd = lData.indexOf("\r\n\r\n");
  const QList<QByteArray> lLines = lData.left(lEnd).split('\n');
  lAnswer.Status = lLines.value(0).split(' ').value(1).toInt();
  for (const QByteArray& lLine : lLines.mid(1)) {
    const qsizetype lColon = lLine.indexOf(':');
    lAnswer.Response.Headers << qMakePair(lLine.left(lColon).trimmed(),
                                          lLine.mid(lColon + 1).trimmed());
  }
  lAnswer.Body = lEnd < 0 ? QByteArray() : lData.mid(lEnd + 4);
  return lAnswer;
}

// corvalle-mirror running as its own process.
class TMirrorProcess {
public:
  explicit TMirrorProcess(const QStringList& aArguments) {
    FProcess.start(QStringLiteral(CORVALLE_MIRROR_TOOL), aArguments);
    if (FProcess.waitForStarted(5000) && FProcess.waitForReadyRead(10000))
      Port = FProcess.readLine().trimmed().toInt();
  }
  ~TMirrorProcess() { Stop(SIGTERM); }

  // The exit code after aSignal; -1 when it did not end by itself in time.
  int Stop(int aSignal) {
    if (FProcess.state() == QProcess::NotRunning)
      return FProcess.exitStatus() == QProcess::NormalExit ? FProcess.exitCode() : -1;
    ::kill(pid_t(FProcess.processId()), aSignal);
    if (!FProcess.waitForFinished(10000)) {
      FProcess.kill();
      FProcess.waitForFinished(5000);
      return -1;
    }
    return FProcess.exitStatus() == QProcess::NormalExit ? FProcess.exitCode() : -1;
  }

  int Port = 0;

private:
  QProcess FProcess;
};

int RunToEnd(const QStringList& aArguments) {
  QProcess lProcess;
  lProcess.start(QStringLiteral(CORVALLE_MIRROR_TOOL), aArguments);
  if (!lProcess.waitForFinished(10000)) {
    lProcess.kill();
    lProcess.waitForFinished(5000);
    return -1;
  }
  return lProcess.exitCode();
}

} // namespace

class TestMirror : public QObject {
  Q_OBJECT

private slots:
  void initTestCase() {
    QVERIFY(FTemporary.isValid());
    QVERIFY(WriteFile(Root() + "/microsoftupdate/v6/wsusscan/wsusscn2.cab", "catalogue bytes"));
    QVERIFY(WriteFile(Root() + "/empty", ""));
    QVERIFY(QDir().mkpath(Root() + "/sub"));
    QVERIFY(WriteFile(FTemporary.filePath("secret"), Secret));
    QVERIFY(QFile::link(FTemporary.filePath("secret"), Root() + "/link-out"));
    FMirror = std::make_unique<TMirrorProcess>(QStringList{Root(), "--port", "0"});
    QVERIFY(FMirror->Port > 0);
  }

  void cleanupTestCase() { FMirror.reset(); }

  void ServesHeadAndGet_data() {
    QTest::addColumn<QByteArray>("aTarget");
    QTest::addColumn<QByteArray>("aContent");
    QTest::newRow("catalogue") << QByteArray("/microsoftupdate/v6/wsusscan/wsusscn2.cab")
                               << QByteArray("catalogue bytes");
    QTest::newRow("empty file") << QByteArray("/empty") << QByteArray("");
  }

  void ServesHeadAndGet() {
    QFETCH(QByteArray, aTarget);
    QFETCH(QByteArray, aContent);
    const TAnswer lHead = Ask(FMirror->Port, "HEAD", aTarget);
    QCOMPARE(lHead.Status, 200);
    QCOMPARE(lHead.Response.ContentLength(), qint64(aContent.size()));
    QCOMPARE(lHead.Response.LastModified(), FileTime);
    QCOMPARE(lHead.Body, QByteArray());

    const TAnswer lGet = Ask(FMirror->Port, "GET", aTarget);
    QCOMPARE(lGet.Status, 200);
    QCOMPARE(lGet.Response.LastModified(), FileTime);
    QCOMPARE(lGet.Body, aContent);
  }

  void RefusesWhatIsNotAFileInside_data() {
    QTest::addColumn<QByteArray>("aTarget");
    QTest::addColumn<int>("aStatus");
    QTest::newRow("parent") << QByteArray("/../secret") << 403;
    QTest::newRow("parent further in") << QByteArray("/sub/../../secret") << 403;
    QTest::newRow("parent, encoded") << QByteArray("/%2e%2e/secret") << 403;
    QTest::newRow("parent, encoded slash") << QByteArray("/sub%2f..%2f..%2fsecret") << 403;
    QTest::newRow("absolute") << ("/" + FTemporary.filePath("secret").toUtf8()) << 403;
    QTest::newRow("link leading out") << QByteArray("/link-out") << 403;
    QTest::newRow("folder") << QByteArray("/sub") << 404;
    QTest::newRow("root") << QByteArray("/") << 403;
    QTest::newRow("missing") << QByteArray("/missing") << 404;
  }

  void RefusesWhatIsNotAFileInside() {
    QFETCH(QByteArray, aTarget);
    QFETCH(int, aStatus);
    const TAnswer lAnswer = Ask(FMirror->Port, "GET", aTarget);
    QCOMPARE(lAnswer.Status, aStatus);
    QVERIFY(!lAnswer.Body.contains(Secret));
  }

  // Clients that connect and send nothing hold up only themselves: another client is answered
  // while they are all still connected, long before the server gives up on them.
  void StalledClientsHoldUpNobodyElse() {
    std::vector<std::unique_ptr<QTcpSocket>> lStalled;
    for (int i = 0; i < 16; ++i) {
      lStalled.push_back(std::make_unique<QTcpSocket>());
      lStalled.back()->connectToHost(QHostAddress::LocalHost, quint16(FMirror->Port));
      QVERIFY(lStalled.back()->waitForConnected(5000));
    }
    QCOMPARE(Ask(FMirror->Port, "GET", "/empty").Status, 200);
    for (const std::unique_ptr<QTcpSocket>& lSocket : lStalled)
      QVERIFY(!lSocket->waitForDisconnected(0));
  }

  void BadCommandLinesAreRefused_data() {
    QTest::addColumn<QStringList>("aArguments");
    QTest::addColumn<int>("aExitCode");
    QTest::newRow("nothing") << QStringList() << 2;
    QTest::newRow("no folder") << QStringList{"--port", "0"} << 2;
    QTest::newRow("port without value") << QStringList{Root(), "--port"} << 2;
    QTest::newRow("port too high") << QStringList{Root(), "--port", "65536"} << 2;
    QTest::newRow("port not a number") << QStringList{Root(), "--port", "-1"} << 2;
    QTest::newRow("rate not a number") << QStringList{Root(), "--bytes-per-second", "fast"} << 2;
    QTest::newRow("unknown option") << QStringList{Root(), "--listen", "0.0.0.0"} << 2;
    QTest::newRow("missing folder") << QStringList{Root() + "/missing"} << 1;
    QTest::newRow("busy port") << QStringList{Root(), "--port", QString::number(FMirror->Port)}
                               << 1;
  }

  void BadCommandLinesAreRefused() {
    QFETCH(QStringList, aArguments);
    QFETCH(int, aExitCode);
    QCOMPARE(RunToEnd(aArguments), aExitCode);
  }

  // Even with a slow body on the way.
  void StopsCleanlyOnSignal_data() {
    QTest::addColumn<int>("aSignal");
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGTERM") << int(SIGTERM);
  }

  void StopsCleanlyOnSignal() {
    QFETCH(int, aSignal);
    TMirrorProcess lMirror({Root(), "--port", "0", "--bytes-per-second", "10"});
    QVERIFY(lMirror.Port > 0);
    QTcpSocket lSocket;
    lSocket.connectToHost(QHostAddress::LocalHost, quint16(lMirror.Port));
    QVERIFY(lSocket.waitForConnected(5000));
    lSocket.write(
        "GET /microsoftupdate/v6/wsusscan/wsusscn2.cab HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    QVERIFY(lSocket.waitForReadyRead(5000));
    QCOMPARE(lMirror.Stop(aSignal), 0);
  }

private:
  QString Root() const { return FTemporary.filePath("root"); }

  QTemporaryDir FTemporary;
  std::unique_ptr<TMirrorProcess> FMirror;
};

QTEST_GUILESS_MAIN(TestMirror)
#include "test_mirror.moc"
