#include "format_arguments.h"

#include <QTest>

class TestFormat : public QObject {
  Q_OBJECT

private slots:
  void FormatsOnlyWhatFits_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QVariantList>("arguments");
    QTest::addColumn<bool>("fits");
    QTest::addColumn<QString>("text");
    const QVariantList lNone;
    QTest::newRow("texts") << "\"%s\" and %s" << QVariantList{"a", "b"} << true << "\"a\" and b";
    QTest::newRow("numbers") << "%d.%d" << QVariantList{7, 6} << true << "7.6";
    QTest::newRow("negative number") << "%d b" << QVariantList{-1} << true << "-1 b";
    QTest::newRow("64-bit number")
        << "%d" << QVariantList{qint64(5) << 32} << true << "21474836480";
    QTest::newRow("failure HRESULT")
        << "0x%.8x" << QVariantList{int(0x8024200D)} << true << "0x8024200D";
    QTest::newRow("small code padded")
        << "0x%.8x %s" << QVariantList{3010, "m"} << true << "0x00000BC2 m";
    QTest::newRow("percent signs")
        << "%d%% (%s / %s)" << QVariantList{45, "1 b", "2 b"} << true << "45% (1 b / 2 b)";
    QTest::newRow("no placeholders") << "100%% done" << lNone << true << "100% done";
    QTest::newRow("empty") << "" << lNone << true << "";
    QTest::newRow("argument text is not read as a format")
        << "%s" << QVariantList{"%d %s"} << true << "%d %s";
    QTest::newRow("missing argument") << "%s and %s" << QVariantList{"a"} << false << "";
    QTest::newRow("argument left over") << "%s" << QVariantList{"a", "b"} << false << "";
    QTest::newRow("text for %d") << "%d" << QVariantList{"7"} << false << "";
    QTest::newRow("number for %s") << "%s" << QVariantList{7} << false << "";
    QTest::newRow("text for %.8x") << "%.8x" << QVariantList{"7"} << false << "";
    QTest::newRow("other placeholder") << "%x" << QVariantList{7} << false << "";
    QTest::newRow("width") << "%5d" << QVariantList{7} << false << "";
    QTest::newRow("lone percent at the end") << "100%" << lNone << false << "";
  }

  void FormatsOnlyWhatFits() {
    QFETCH(QString, format);
    QFETCH(QVariantList, arguments);
    QFETCH(bool, fits);
    QFETCH(QString, text);
    const std::vector<TFormatArgument> lArguments = FormatArguments(arguments);
    const std::optional<QString> lText = TryFormatArguments(format, lArguments);
    QCOMPARE(lText.has_value(), fits);
    if (fits)
      QCOMPARE(*lText, text);
  }

  void FormatShowsAFormatThatDoesNotFitAsWritten() {
    QCOMPARE(Format("%s: %s", QStringLiteral("only one")), "%s: %s");
    QCOMPARE(Format("[%s]: %s", QStringLiteral("12:00"), QStringLiteral("line")), "[12:00]: line");
  }
};

QTEST_GUILESS_MAIN(TestFormat)
#include "test_format.moc"
