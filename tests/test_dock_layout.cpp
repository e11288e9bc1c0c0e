#include "ui/controls/dock_layout.h"

#include <QTest>
#include <memory>

namespace {

// One child of the parent: how it is docked, its own size and where it must end up.
struct TChild {
  TAlignLayout Align;
  QMarginsF Margins;
  QRectF Own;
  QRectF Expected;
  bool Hidden = false;
};

using TChildren = QList<TChild>;

// A shown 200 x 100 parent with the given padding and children, laid out.
struct TParent {
  std::unique_ptr<QWidget> Widget = std::make_unique<QWidget>();
  TDockLayout* Layout = new TDockLayout(Widget.get());
  QList<QWidget*> Children;

  TParent(const QMargins& aPadding, const TChildren& aChildren) {
    Layout->setContentsMargins(aPadding);
    for (const TChild& lWanted : aChildren) {
      auto* lChild = new QWidget(Widget.get());
      TDock::Of(lChild)->SetBounds(lWanted.Own);
      Layout->Add(lChild, lWanted.Align, lWanted.Margins);
      lChild->setHidden(lWanted.Hidden);
      Children.append(lChild);
    }
    Widget->resize(200, 100);
    Widget->show();
    Settle();
  }

  static void Settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest); }
};

} // namespace

Q_DECLARE_METATYPE(TChild)

class TestDockLayout : public QObject {
  Q_OBJECT

private slots:
  void PlacesChildren_data() {
    QTest::addColumn<QMargins>("padding");
    QTest::addColumn<TChildren>("children");
    QTest::newRow("top and bottom stack inwards in the order added")
        << QMargins(5, 5, 5, 5)
        << TChildren{{alTop, {0, 0, 0, 2}, {0, 0, 50, 20}, {5, 5, 190, 20}},
                     {alTop, {}, {0, 0, 50, 10}, {5, 27, 190, 10}},
                     {alBottom, {}, {0, 0, 50, 15}, {5, 80, 190, 15}},
                     {alBottom, {0, 3, 0, 0}, {0, 0, 50, 5}, {5, 75, 190, 5}},
                     {alClient, {}, {}, {5, 37, 190, 35}}};
    QTest::newRow("left and right between top and bottom, the most ones over the full height")
        << QMargins()
        << TChildren{{alTop, {}, {0, 0, 0, 20}, {10, 0, 170, 20}},
                     {alMostLeft, {}, {0, 0, 10, 0}, {0, 0, 10, 100}},
                     {alLeft, {2, 2, 2, 2}, {0, 0, 30, 0}, {12, 22, 30, 76}},
                     {alRight, {}, {0, 0, 40, 0}, {140, 20, 40, 80}},
                     {alMostRight, {}, {0, 0, 20, 0}, {180, 0, 20, 100}},
                     {alClient, {1, 1, 1, 1}, {}, {45, 21, 94, 78}}};
    QTest::newRow("contents ignore the padding, center keeps its size, none its bounds")
        << QMargins(10, 10, 10, 10)
        << TChildren{{alContents, {1, 2, 3, 4}, {}, {1, 2, 196, 94}},
                     {alCenter, {}, {0, 0, 20, 10}, {90, 45, 20, 10}},
                     {alNone, {}, {7, 8, 9, 10}, {7, 8, 9, 10}}};
    QTest::newRow("hidden children take no room")
        << QMargins()
        << TChildren{{alTop, {}, {0, 0, 0, 20}, {0, 0, 0, 20}, true},
                     {alTop, {}, {0, 0, 0, 10}, {0, 0, 200, 10}}};
    QTest::newRow("fractional sizes keep neighbours touching")
        << QMargins()
        << TChildren{{alLeft, {}, {0, 0, 16.2, 0}, {0, 0, 16.2, 100}},
                     {alLeft, {0, 9.9, 0, 9.9}, {0, 0, 10, 0}, {16.2, 9.9, 10, 80.2}},
                     {alClient, {}, {}, {26.2, 0, 173.8, 100}}};
    QTest::newRow("overflowing children leave an empty client")
        << QMargins()
        << TChildren{{alTop, {}, {0, 0, 0, 80}, {0, 0, 200, 80}},
                     {alTop, {}, {0, 0, 0, 50}, {0, 80, 200, 50}},
                     {alClient, {}, {}, {0, 130, 200, 0}}};
  }

  void PlacesChildren() {
    QFETCH(QMargins, padding);
    QFETCH(TChildren, children);
    TParent lParent(padding, children);
    for (int lIndex = 0; lIndex < children.size(); ++lIndex) {
      if (children[lIndex].Hidden)
        continue;
      QWidget* lChild = lParent.Children[lIndex];
      QCOMPARE(TDock::Of(lChild)->Bounds(), children[lIndex].Expected);
      QCOMPARE(lChild->geometry(), TDockLayout::SnapToPixels(children[lIndex].Expected));
    }
  }

  void ChangingADockLaysOutAgain() {
    TParent lParent(QMargins(), {{alTop, {}, {0, 0, 0, 20}, {}}, {alClient, {}, {}, {}}});
    TDock::Of(lParent.Children[0])->SetHeight(30);
    TParent::Settle();
    QCOMPARE(lParent.Children[1]->geometry(), QRect(0, 30, 200, 70));
    lParent.Children[0]->hide();
    TParent::Settle();
    QCOMPARE(lParent.Children[1]->geometry(), QRect(0, 0, 200, 100));
  }

  void AnchorsMoveOrStretchFreeChildren_data() {
    QTest::addColumn<int>("anchors");
    QTest::addColumn<QRectF>("expected");
    QTest::newRow("left and top stay")
        << int(Qt::LeftEdge | Qt::TopEdge) << QRectF(150, 10, 40, 20);
    QTest::newRow("right follows the edge")
        << int(Qt::RightEdge | Qt::TopEdge) << QRectF(250, 10, 40, 20);
    QTest::newRow("left and right stretch")
        << int(Qt::LeftEdge | Qt::RightEdge | Qt::TopEdge | Qt::BottomEdge)
        << QRectF(150, 10, 140, 70);
  }

  void AnchorsMoveOrStretchFreeChildren() {
    QFETCH(int, anchors);
    QFETCH(QRectF, expected);
    TParent lParent(QMargins(), {{alNone, {}, {150, 10, 40, 20}, {}}});
    TDock::Of(lParent.Children[0])->SetAnchors(Qt::Edges(anchors));
    lParent.Widget->resize(300, 150);
    TParent::Settle();
    QCOMPARE(TDock::Of(lParent.Children[0])->Bounds(), expected);
  }

  void SizeHintWrapsWhatDockingKeeps() {
    TParent lParent(QMargins(1, 2, 3, 4), {{alTop, {0, 0, 0, 5}, {0, 0, 50, 20}, {}},
                                           {alLeft, {}, {0, 0, 30, 10}, {}},
                                           {alCenter, {}, {0, 0, 40, 40}, {}},
                                           {alClient, {}, {0, 0, 500, 500}, {}}});
    QCOMPARE(lParent.Layout->sizeHint(), QSize(1 + 70 + 3, 2 + 25 + 40 + 4));
  }

  void AWidgetOutsideADockLayoutTakesItsBoundsAtOnce() {
    QWidget lParent;
    auto* lChild = new QWidget(&lParent);
    TDock::Of(lChild)->SetBounds({3.4, 5, 16.2, 20});
    QCOMPARE(lChild->geometry(), QRect(3, 5, 17, 20));
  }
};

QTEST_MAIN(TestDockLayout)
#include "test_dock_layout.moc"
