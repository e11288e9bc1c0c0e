#include "app/form_main.h"

#include <QtTest>

class TestFormMain : public QObject {
  Q_OBJECT

private slots:
  void EmptyWindowHasItsTitleAndSizes() {
    TFormMain lForm;
    lForm.show();
    QVERIFY(QTest::qWaitForWindowExposed(&lForm));
    QCOMPARE(lForm.windowTitle(), "Corvalle");
    QCOMPARE(lForm.size(), QSize(1200, 600));
    QCOMPARE(lForm.minimumSize(), QSize(750, 550));
  }
};

QTEST_MAIN(TestFormMain)
#include "test_form_main.moc"
