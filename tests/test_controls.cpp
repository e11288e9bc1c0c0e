/*
 * Qt Test cases for four controls: the icon, the button, the progress bar and the check box. Each
 * control is placed in a shown host window, so resizes and layouts run as they do in the program.
 * The tests cover hover glows, the disabled blur, sizes derived from the height, the progress and
 * busy animations, check box width, keyboard clicks, the focus mark, creation by class name and
 * setting properties by name. Events are sent synchronously and animations are jumped to their
 * end, so no test waits on timers. Parts are looked up by object name, and Settle flushes queued
 * layouts before any geometry is read.
 */
#include "ui/controls/button_control.h"
#include "ui/controls/check_box_control.h"
#include "ui/controls/control_factory.h"
#include "ui/controls/effects.h"
#include "ui/controls/float_animation.h"
#include "ui/controls/focus_mark.h"
#include "ui/controls/icon_control.h"
#include "ui/controls/icon_loader.h"
#include "ui/controls/icon_names.h"
#include "ui/controls/progress_bar_control.h"
#include "ui/controls/shapes.h"

#include <QTest>
#include <memory>

namespace {

// Delivers only the queued LayoutRequest events, at once. Layouts triggered by a resize or a
// setter are then applied before a test reads geometry, while other posted events stay queued.
void Settle() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

// A shown window holding the control under test, so that resizes and layouts happen as they do
// in the program.
template <typename TControlClass> struct THosted {
  // Host must be declared before Control, because members are initialised in declaration order. In
  // the other order, Host.get() would still be null when Control is built. Control is a child of
  // Host and is deleted through Qt's parent ownership when Host is destroyed.
  std::unique_ptr<QWidget> Host = std::make_unique<QWidget>();
  TControlClass* Control = new TControlClass(Host.get());

  // Shows the window at a fixed 400 by 200 and settles its first layout, so every test starts from
  // a laid-out control.
  THosted() {
    Host->resize(400, 200);
    Host->show();
    Settle();
  }

  // Searches direct children only. A part nested deeper, such as an animation inside a button's
  // icon, is not found this way. The template keyword is needed because Control's type depends on
  // the template parameter.
  template <typename TPart> TPart* Part(const char* aName) const {
    return Control->template findChild<TPart*>(QLatin1String(aName), Qt::FindDirectChildrenOnly);
  }

  TFloatAnimation* Animation(const char* aName) const { return Part<TFloatAnimation>(aName); }
};

// Drives an animation to its end without waiting for it.
void Finish(TFloatAnimation* aAnimation) {
  // Setting the time to the total duration applies the animation's end values synchronously, so
  // the result can be checked straight away.
  aAnimation->setCurrentTime(aAnimation->totalDuration());
}

void Enter(QWidget* aControl) {
  // Uses the same point, (1,1), for the local, window and screen positions. sendEvent runs the
  // control's enter handling before returning, with no real mouse movement.
  QEnterEvent lEnter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
  QCoreApplication::sendEvent(aControl, &lEnter);
}

void Leave(QWidget* aControl) {
  QEvent lLeave(QEvent::Leave);
  QCoreApplication::sendEvent(aControl, &lLeave);
}

// An empty click handler. Setting it is enough to switch on whatever behaviour depends on a
// handler being present.
const TNotifyEvent Ignore = [](QObject*) {};

// Counts paints of a widget.
struct TPaintCounter : QObject {
  int Paints = 0;
  bool eventFilter(QObject*, QEvent* aEvent) override {
    Paints += aEvent->type() == QEvent::Paint;
    return false;
  }
};

} // namespace

class TestControls : public QObject {
  Q_OBJECT

private slots:
  // ---- TIcon_ ----

  void IconGlowsOnlyWithAClickHandler() {
    THosted<TIcon_> lIcon;
    auto* lGlow = lIcon.Control->findChild<TGlowEffect*>(QStringLiteral("GlowEffect"));
    TFloatAnimation* lAnimation = lIcon.Animation("FloatAnimation");
    // Without a click handler, hovering must leave the glow animation idle.
    Enter(lIcon.Control);
    QVERIFY(!lAnimation->Running());
    Leave(lIcon.Control);

    // Once a handler is set, entering runs a 200 ms fade of the glow up to 0.45, and leaving fades
    // it back to 0.
    lIcon.Control->SetOnClick(Ignore);
    Enter(lIcon.Control);
    QVERIFY(lAnimation->Running());
    QCOMPARE(lAnimation->duration(), 200);
    Finish(lAnimation);
    QCOMPARE(lGlow->Opacity(), 0.45);
    Leave(lIcon.Control);
    Finish(lAnimation);
    QCOMPARE(lGlow->Opacity(), 0.0);
  }

  void DisabledIconIsBlurredAndStopsGlowing() {
    THosted<TIcon_> lIcon;
    auto* lGlow = lIcon.Control->findChild<TGlowEffect*>(QStringLiteral("GlowEffect"));
    auto* lBlur = lIcon.Control->findChild<TBlurEffect*>(QStringLiteral("BlurEffect"));
    lIcon.Control->SetOnClick(Ignore);
    Enter(lIcon.Control);
    Finish(lIcon.Animation("FloatAnimation"));
    QVERIFY(!lBlur->isEnabled());

    auto* lPath = lIcon.Control->findChild<TPath*>(QStringLiteral("Path"));
    // An opaque colour is set first, so the faint disabled fill can be compared by hue alone
    // through rgb(), which ignores alpha.
    lIcon.Control->SetColor(QColor::fromRgba(0xFF484848));
    // Disabling while the glow is fully up must drop the glow to 0 at once and switch the blur on.
    lIcon.Control->setEnabled(false);
    QCOMPARE(lGlow->Opacity(), 0.0);
    QVERIFY(lBlur->isEnabled());
    // Faint as well as blurred, in its own hue.
    QCOMPARE(lPath->Fill().rgb(), QColor::fromRgba(0xFF484848).rgb());
    QVERIFY(lPath->Fill().alphaF() < 0.5);
    // New icon data arrives while the icon is disabled. The path must take the new shape, and the
    // blur must stay on.
    lIcon.Control->SetIconData(LoadIconPath(icon_search));
    QCOMPARE(lIcon.Control->findChild<TPath*>(QStringLiteral("Path"))->Data(),
             LoadIconPath(icon_search));
    QVERIFY(lBlur->isEnabled());
    // A disabled icon must not start its glow on hover, even though it has a handler.
    Enter(lIcon.Control);
    QVERIFY(!lIcon.Animation("FloatAnimation")->Running());
    // Re-enabling turns the blur off and restores the full, opaque colour to the same path.
    lIcon.Control->setEnabled(true);
    QVERIFY(!lBlur->isEnabled());
    QCOMPARE(lPath->Fill(), QColor::fromRgba(0xFF484848));
  }

  // A new shape on an icon that its parent disables must not leave the icon disabled on its own.
  void NewShapeKeepsAParentDisabledIconFollowingItsParent() {
    THosted<TIcon_> lIcon;
    // Disabling the host disables the icon only implicitly. If SetIconData turned that into an
    // explicit disable, re-enabling the host would leave the icon disabled.
    lIcon.Host->setEnabled(false);
    lIcon.Control->SetIconData(LoadIconPath(icon_reboot));
    lIcon.Host->setEnabled(true);
    QVERIFY(lIcon.Control->isEnabled());
    QVERIFY(!lIcon.Control->findChild<TBlurEffect*>(QStringLiteral("BlurEffect"))->isEnabled());
  }

  void SameIconDataTwiceRedrawsNothing() {
    THosted<TIcon_> lIcon;
    lIcon.Control->SetIconData(LoadIconPath(icon_copy));
    // Flushes the paints from the first shape, so the counter installed next starts at zero.
    QCoreApplication::processEvents();
    TPaintCounter lCounter;
    lIcon.Control->findChild<TPath*>(QStringLiteral("Path"))->installEventFilter(&lCounter);
    // Setting the same data again must cause no repaint of the path, while different data below
    // must cause one.
    lIcon.Control->SetIconData(LoadIconPath(icon_copy));
    QCoreApplication::processEvents();
    QCOMPARE(lCounter.Paints, 0);
    lIcon.Control->SetIconData(LoadIconPath(icon_help));
    QCoreApplication::processEvents();
    QVERIFY(lCounter.Paints > 0);
  }

  // ---- TButton_ ----

  void ButtonSizesItsIconAndBarByItsHeight() {
    THosted<TButton_> lButton;
    // Derived sizes for a height of 36: the icon width is 0.45 × 36 = 16.2. The bar has the same
    // height and is centred, at (36 − 16.2) / 2 = 9.9.
    lButton.Control->SetHeight(36);
    Settle();
    QCOMPARE(lButton.Part<TIcon_>("Icon")->Width(), 16.2);
    const QRectF lBar = TDock::Of(lButton.Part<TRectangle>("RectangleSelectedIcon"))->Bounds();
    QCOMPARE(lBar.height(), 16.2);
    QCOMPARE(lBar.top(), 9.9);
    QCOMPARE(lBar.x(), 0.0);

    // With the border on, the bar moves 1 to the right. It goes back to 0 when the border is
    // turned off.
    lButton.Control->SetBorderEnabled(true);
    Settle();
    QCOMPARE(TDock::Of(lButton.Part<TRectangle>("RectangleSelectedIcon"))->Bounds().x(), 1.0);
    lButton.Control->SetBorderEnabled(false);
    Settle();
    QCOMPARE(TDock::Of(lButton.Part<TRectangle>("RectangleSelectedIcon"))->Bounds().x(), 0.0);
  }

  void SelectingChangesTheBackgroundAtOnceAndFadesTheBarIn() {
    THosted<TButton_> lButton;
    lButton.Control->SetColorBackground(QColor::fromRgba(0xFFF3F3F3));
    lButton.Control->SetColorBackgroundSelected(QColor::fromRgba(0xFFEAEAEA));
    auto* lBackground = lButton.Part<TRectangle>("RectangleBackground");
    auto* lBar = lButton.Part<TRectangle>("RectangleSelectedIcon");
    TFloatAnimation* lFade = lButton.Animation("FloatAnimationSelected");

    // Selecting swaps the background fill at once, while the bar fades from 0 to 1 over 200 ms.
    lButton.Control->SetSelected(true);
    QCOMPARE(lBackground->Fill(), QColor::fromRgba(0xFFEAEAEA));
    QVERIFY(lFade->Running());
    QCOMPARE(lFade->duration(), 200);
    QCOMPARE(lBar->Opacity(), 0.0);
    Finish(lFade);
    QCOMPARE(lBar->Opacity(), 1.0);

    // Selecting an already selected button must not restart the fade.
    lButton.Control->SetSelected(true);
    QVERIFY(!lFade->Running());
    // A new unselected background must not show while selected. It appears only when the button is
    // deselected.
    lButton.Control->SetColorBackground(QColor::fromRgba(0xFF101010));
    QCOMPARE(lBackground->Fill(), QColor::fromRgba(0xFFEAEAEA));
    lButton.Control->SetSelected(false);
    QCOMPARE(lBackground->Fill(), QColor::fromRgba(0xFF101010));
    Finish(lFade);
    QCOMPARE(lBar->Opacity(), 0.0);
  }

  void CounterShowsWithItsSeparator() {
    THosted<TButton_> lButton;
    QVERIFY(!lButton.Control->CountEnabled());
    lButton.Control->SetCountEnabled(true);
    QVERIFY(lButton.Control->CountEnabled());
    Settle();
    // From the left: the bar (3), the icon (4 + 13.5 + 4), then the caption from 2 after it up to
    // 3 before the separator (1) and the counter (3 + room for three digits + 3) on the right of
    // the 120 wide button.
    auto* lCount = lButton.Part<TText>("TextCount");
    // The counter reserves room for three digits, measured with the counter's own font.
    const int lDigits = lCount->fontMetrics().horizontalAdvance("000");
    QCOMPARE(TDock::Of(lButton.Part<TText>("Text"))->Bounds(),
             QRectF(26.5, 3, 120 - 26.5 - 3 - 1 - 6 - lDigits, 24));
    // A longer count widens the counter, which stays clear of the separator.
    lButton.Control->SetTextCount("12345");
    Settle();
    QCOMPARE(lCount->width(), lCount->fontMetrics().horizontalAdvance("12345"));
    // QRect::right() is left + width − 1. Adding 1 gives the separator's end, and adding 3 more
    // gives the counter's left edge.
    QCOMPARE(lButton.Part<TLine>("Line")->geometry().right() + 1 + 3, lCount->x());
    // Hiding the separator alone makes CountEnabled report false, so the getter follows the
    // separator's visibility.
    lButton.Part<TLine>("Line")->hide();
    QVERIFY(!lButton.Control->CountEnabled());
  }

  void ButtonGlowsUnderTheMouseWithoutAHandler() {
    THosted<TButton_> lButton;
    auto* lGlow = lButton.Part<TGlowEffect>("GlowEffect");
    // Unlike the icon, the button glows fully, to 1.0, on hover with no click handler at all.
    Enter(lButton.Control);
    Finish(lButton.Animation("FloatAnimation"));
    QCOMPARE(lGlow->Opacity(), 1.0);
    Leave(lButton.Control);
    Finish(lButton.Animation("FloatAnimation"));
    QCOMPARE(lGlow->Opacity(), 0.0);
  }

  // ---- TProgressBar_ ----

  void ProgressGrowsToItsShareOfTheWidth_data() {
    // Each row gives the value set, the value the bar should store after clamping to 0–100, and
    // the expected bar width in a 188-wide bar. For example, 50 gives 50% of 188 = 94, 150 is
    // clamped to 100 and gives 188, and ResetValue is stored as 0.
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("stored");
    QTest::addColumn<qreal>("width");
    QTest::newRow("half") << 50 << 50 << 94.0;
    QTest::newRow("all") << 100 << 100 << 188.0;
    QTest::newRow("above all") << 150 << 100 << 188.0;
    QTest::newRow("below nothing") << -5 << 0 << 0.0;
    QTest::newRow("reset") << TProgressBar_::ResetValue << 0 << 0.0;
  }

  void ProgressGrowsToItsShareOfTheWidth() {
    QFETCH(int, value);
    QFETCH(int, stored);
    QFETCH(qreal, width);
    THosted<TProgressBar_> lBar;
    lBar.Control->SetSize(QSizeF(188, 12));
    // Starting from a finished 10% means every row animates from a non-zero width.
    lBar.Control->SetValue(10);
    Finish(lBar.Animation("FloatAnimationProgress"));

    lBar.Control->SetValue(value);
    TFloatAnimation* lGrow = lBar.Animation("FloatAnimationProgress");
    QCOMPARE(lGrow->duration(), 300);
    // The float animation exposes child animations, and the easing of the first one is read
    // through its easingCurve property.
    QCOMPARE(lGrow->animationAt(0)->property("easingCurve").value<QEasingCurve>().type(),
             QEasingCurve::InOutExpo);
    Finish(lGrow);
    QCOMPARE(lBar.Control->Value(), stored);
    // The dock width holds the exact qreal value. After Settle, the widget's integer width is that
    // value rounded, for example qRound(94.0) = 94.
    QCOMPARE(TDock::Of(lBar.Part<TRectangle>("RectangleProgress"))->Width(), width);
    Settle();
    QCOMPARE(lBar.Part<TRectangle>("RectangleProgress")->width(), qRound(width));
  }

  void ProgressFollowsAResizeAtOnce() {
    THosted<TProgressBar_> lBar;
    lBar.Control->SetSize(QSizeF(188, 12));
    lBar.Control->SetValue(50);
    // A resize rescales the bar at once, with no animation: 50% of 100 is 50.
    lBar.Control->SetWidth(100);
    QVERIFY(!lBar.Animation("FloatAnimationProgress")->Running());
    QCOMPARE(TDock::Of(lBar.Part<TRectangle>("RectangleProgress"))->Width(), 50.0);
  }

  void BusyBlockSlidesToAndFro() {
    THosted<TProgressBar_> lBar;
    lBar.Control->SetSize(QSizeF(188, 12));
    lBar.Control->SetValue(40);
    // The busy style zeroes the value and undocks the block (alNone). The block becomes a quarter
    // of the width, 188 / 4 = 47, and slides between 0 and 188 − 47 = 141.
    lBar.Control->SetStyle(pbsBusy);
    QCOMPARE(lBar.Control->Value(), 0);
    TDock* lBlock = TDock::Of(lBar.Part<TRectangle>("RectangleProgress"));
    QCOMPARE(lBlock->Align(), alNone);
    QCOMPARE(lBlock->Bounds(), QRectF(0, 0, 47, 12));
    TFloatAnimation* lSlide = lBar.Animation("FloatAnimationBusy");
    QVERIFY(lSlide->Running());
    // A loop count of −1 means the slide repeats until stopped.
    QCOMPARE(lSlide->loopCount(), -1);
    QCOMPARE(lSlide->StopValue(), 141.0);
    // One cycle takes 1600 ms: outward to 141 at 800 ms, half way back at 1200 ms, and home at
    // 1600 ms.
    lSlide->setCurrentTime(800);
    QCOMPARE(lBlock->X(), 141.0);
    lSlide->setCurrentTime(1200);
    QVERIFY(qAbs(lBlock->X() - 70.5) < 0.1); // half way back
    lSlide->setCurrentTime(1600);
    QCOMPARE(lBlock->X(), 0.0);

    // In the busy style, SetValue is ignored. The value stays 0 and the progress animation does
    // not start.
    lBar.Control->SetValue(30);
    QCOMPARE(lBar.Control->Value(), 0);
    QVERIFY(!lBar.Animation("FloatAnimationProgress")->Running());
    lSlide->setCurrentTime(500);
    // ResetValue returns the block to 0 at once but keeps the slide running.
    lBar.Control->SetValue(TProgressBar_::ResetValue);
    QCOMPARE(lBlock->X(), 0.0);
    QVERIFY(lSlide->Running());

    // A resize recomputes both the block and the slide range: 100 / 4 = 25 wide, and 100 − 25 = 75
    // as the stop value.
    lBar.Control->SetWidth(100);
    QCOMPARE(lBlock->Bounds(), QRectF(0, 0, 25, 12));
    QCOMPARE(lSlide->StopValue(), 75.0);
  }

  void BusyThenProgressLeavesAnEmptyBar() {
    THosted<TProgressBar_> lBar;
    lBar.Control->SetSize(QSizeF(188, 12));
    lBar.Control->SetStyle(pbsBusy);
    // Leaving the busy style stops the slide, docks the block to the left again and leaves it 0
    // wide at a value of 0.
    lBar.Control->SetStyle(pbsProgress);
    QCOMPARE(lBar.Control->Value(), 0);
    QVERIFY(!lBar.Animation("FloatAnimationBusy")->Running());
    TDock* lBlock = TDock::Of(lBar.Part<TRectangle>("RectangleProgress"));
    QCOMPARE(lBlock->Align(), alLeft);
    QCOMPARE(lBlock->Width(), 0.0);
    Settle();
    QCOMPARE(lBlock->Bounds(), QRectF(0, 0, 0, 12));
  }

  // ---- TCheckBox_ ----

  void CheckBoxIsAsWideAsItsContent() {
    THosted<TCheckBox_> lCheckBox;
    // Worked sizes: with no text, the width equals the height (24). Text adds the caption's
    // fitting width plus a 3 gap. At a height of 30, the icon is 30 − 4 − 4 = 22 wide.
    lCheckBox.Control->SetIconMargins({4, 4, 4, 4});
    lCheckBox.Control->SetHeight(24);
    QCOMPARE(lCheckBox.Control->Width(), 24.0);
    QCOMPARE(lCheckBox.Control->width(), 24);

    lCheckBox.Control->SetText(QStringLiteral("Include drivers"));
    const qreal lCaption = lCheckBox.Part<TText>("Text")->FittingWidth();
    QVERIFY(lCaption > 0);
    QCOMPARE(lCheckBox.Control->Width(), 24 + lCaption + 3);

    lCheckBox.Control->SetHeight(30);
    QCOMPARE(lCheckBox.Part<TIcon_>("Icon")->Width(), 22.0);
    QCOMPARE(lCheckBox.Control->Width(), 30 + lCaption + 3);
    // Clearing the text shrinks the width back to the height alone.
    lCheckBox.Control->SetText(QString());
    QCOMPARE(lCheckBox.Control->Width(), 30.0);
  }

  void ClickLeavesCheckedToTheHandler() {
    THosted<TCheckBox_> lCheckBox;
    int lClicks = 0;
    lCheckBox.Control->SetOnClick([&lClicks](QObject*) { ++lClicks; });
    // A left click calls the handler but leaves Checked unchanged, so the handler decides the
    // state. A right click calls nothing.
    QTest::mouseClick(lCheckBox.Control, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(lClicks, 1);
    QVERIFY(!lCheckBox.Control->Checked());
    QTest::mouseClick(lCheckBox.Control, Qt::RightButton, {}, QPoint(5, 5));
    QCOMPARE(lClicks, 1);
  }

  void CheckedStateChoosesIconAndColour() {
    THosted<TCheckBox_> lCheckBox;
    auto* lIcon = lCheckBox.Part<TIcon_>("Icon");
    lCheckBox.Control->SetIconChecked(LoadIconPath(icon_checked_checkbox));
    lCheckBox.Control->SetIconUnchecked(LoadIconPath(icon_unchecked_checkbox));
    lCheckBox.Control->SetColorChecked(Qt::blue);
    lCheckBox.Control->SetColorUnchecked(Qt::gray);
    QCOMPARE(lIcon->IconData(), LoadIconPath(icon_unchecked_checkbox));
    QCOMPARE(lIcon->Color(), QColor(Qt::gray));
    lCheckBox.Control->SetChecked(true);
    QCOMPARE(lIcon->IconData(), LoadIconPath(icon_checked_checkbox));
    QCOMPARE(lIcon->Color(), QColor(Qt::blue));
    // Changing the unchecked icon and colour while checked must not touch what is shown, because
    // the icon shows only the set for the current state.
    lCheckBox.Control->SetIconUnchecked(LoadIconPath(icon_cancel));
    lCheckBox.Control->SetColorUnchecked(Qt::red);
    QCOMPARE(lIcon->IconData(), LoadIconPath(icon_checked_checkbox));
    QCOMPARE(lIcon->Color(), QColor(Qt::blue));
  }

  void CheckBoxGlowsWithAHandlerAndFollowsItsEnabledState() {
    THosted<TCheckBox_> lCheckBox;
    // The check box's glow animation lives inside its icon part, not among the check box's direct
    // children, so it is found from the icon.
    TFloatAnimation* lGlow = lCheckBox.Part<TIcon_>("Icon")->findChild<TFloatAnimation*>(
        QStringLiteral("FloatAnimation"));
    Enter(lCheckBox.Control);
    QVERIFY(!lGlow->Running());
    Leave(lCheckBox.Control);

    lCheckBox.Control->SetOnClick(Ignore);
    Enter(lCheckBox.Control);
    QCOMPARE(lGlow->StopValue(), 0.45);
    Finish(lGlow);
    // Disabling while the glow is up runs it towards 0, and re-enabling runs it back towards 0.45,
    // with no new Enter event sent.
    lCheckBox.Control->setEnabled(false);
    QVERIFY(lGlow->Running());
    QCOMPARE(lGlow->StopValue(), 0.0);
    Finish(lGlow);
    lCheckBox.Control->setEnabled(true);
    QVERIFY(lGlow->Running());
    QCOMPARE(lGlow->StopValue(), 0.45);
  }

  // ---- All four ----

  // Tab reaches a control that has a click handler, unless it is a row's part; Enter and Space
  // click it as the mouse does, with no other modifier than the keypad's.
  void KeysClickWhatHasAClickHandler() {
    THosted<TIcon_> lIcon;
    // The focus policy follows the handler: no focus without one, and TabFocus once it is set.
    QCOMPARE(lIcon.Control->focusPolicy(), Qt::NoFocus);
    int lClicks = 0;
    lIcon.Control->SetOnClick([&lClicks](QObject*) { ++lClicks; });
    QCOMPARE(lIcon.Control->focusPolicy(), Qt::TabFocus);
    // Return, keypad Enter and Space each count as a click.
    QTest::keyClick(lIcon.Control, Qt::Key_Return);
    QTest::keyClick(lIcon.Control, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(lIcon.Control, Qt::Key_Space);
    QCOMPARE(lClicks, 3);
    // Ctrl+Space and other keys are ignored, so the count stays at 3.
    QTest::keyClick(lIcon.Control, Qt::Key_Space, Qt::ControlModifier);
    QTest::keyClick(lIcon.Control, Qt::Key_A);
    QCOMPARE(lClicks, 3);
    // SetTabStop(false) turns focus off again, even though a handler is set.
    lIcon.Control->SetTabStop(false);
    QCOMPARE(lIcon.Control->focusPolicy(), Qt::NoFocus);
  }

  // The mark shows while the focus that came by a key stays; a click gives no focus.
  void TheFocusMarkShowsForTheKeyboardOnly() {
    THosted<TIcon_> lIcon;
    // A second focusable icon, so focus has somewhere else to go.
    auto* lOther = new TIcon_(lIcon.Host.get());
    lIcon.Control->SetOnClick([](QObject*) {});
    lOther->SetOnClick([](QObject*) {});
    lOther->show();
    lIcon.Host->activateWindow();
    // Focus changes need an active window, so the test waits for activation before moving focus.
    QVERIFY(QTest::qWaitForWindowActive(lIcon.Host.get()));
    const auto lMarkShown = [&lIcon] {
      const auto* lMark = lIcon.Control->findChild<TFocusMark*>();
      return lMark && lMark->isVisible();
    };
    lOther->setFocus(Qt::OtherFocusReason);
    // TabFocus policy does not take focus on a click, so focus stays on the other icon.
    QTest::mouseClick(lIcon.Control, Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(lOther->hasFocus());
    // Focus given for a reason other than Tab must not show the mark.
    lIcon.Control->setFocus(Qt::OtherFocusReason);
    QVERIFY(!lMarkShown());
    lOther->setFocus(Qt::TabFocusReason);
    // Focus arriving by Tab shows the mark, and moving focus away hides it again.
    lIcon.Control->setFocus(Qt::TabFocusReason);
    QVERIFY(lMarkShown());
    lOther->setFocus(Qt::TabFocusReason);
    QVERIFY(!lMarkShown());
  }

  void ControlsAreMadeByClassName_data() {
    QTest::addColumn<QString>("className");
    // One data row per creatable class name, with the row named after the class.
    for (const char* lName : {"TIcon_", "TButton_", "TProgressBar_", "TCheckBox_"})
      QTest::newRow(lName) << QString::fromLatin1(lName);
  }

  void ControlsAreMadeByClassName() {
    QFETCH(QString, className);
    QWidget lParent;
    // The factory must return an object of exactly that class, parented to the given widget. The
    // stack parent deletes the object when the test ends.
    TControl* lControl = CreateControl(className, &lParent);
    QVERIFY(lControl);
    QCOMPARE(QString::fromLatin1(lControl->metaObject()->className()), className);
    QCOMPARE(lControl->parentWidget(), &lParent);
  }

  void UnknownClassNamesMakeNothing() {
    QWidget lParent;
    // Neither the base class nor a plain widget may be created by name; both calls must return
    // null.
    QCOMPARE(CreateControl(QStringLiteral("TControl"), &lParent), nullptr);
    QCOMPARE(CreateControl(QStringLiteral("QWidget"), &lParent), nullptr);
  }

  // What list item templates set by name.
  void PropertiesCanBeSetByName() {
    THosted<TCheckBox_> lCheckBox;
    // QObject::setProperty returns true only for a declared property, so each check also proves
    // that the name is a real property and not a new dynamic one.
    QVERIFY(lCheckBox.Control->setProperty("IconChecked", LoadIconPath(icon_checked_checkbox)));
    QVERIFY(lCheckBox.Control->setProperty("Checked", true));
    QCOMPARE(lCheckBox.Part<TIcon_>("Icon")->IconData(), LoadIconPath(icon_checked_checkbox));
    // Enabled and Visible are set by name as well. Setting Visible to false leaves the control
    // hidden.
    QVERIFY(lCheckBox.Control->setProperty("Enabled", false));
    QVERIFY(!lCheckBox.Control->isEnabled());
    QVERIFY(lCheckBox.Control->setProperty("Visible", false));
    QVERIFY(lCheckBox.Control->isHidden());

    THosted<TIcon_> lIcon;
    int lClicks = 0;
    // A click handler set through a QVariant must be called on a real mouse click.
    QVERIFY(lIcon.Control->setProperty(
        "OnClick", QVariant::fromValue(TNotifyEvent([&lClicks](QObject*) { ++lClicks; }))));
    QTest::mouseClick(lIcon.Control, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(lClicks, 1);
    QVERIFY(lIcon.Control->setProperty("IconData", LoadIconPath(icon_info)));
    QCOMPARE(lIcon.Control->IconData(), LoadIconPath(icon_info));

    THosted<TProgressBar_> lBar;
    // Style accepts both the enum key as a string and the enum value itself.
    QVERIFY(lBar.Control->setProperty("Style", QStringLiteral("pbsBusy")));
    QCOMPARE(lBar.Control->Style(), pbsBusy);
    QVERIFY(lBar.Control->setProperty("Style", QVariant::fromValue(pbsProgress)));
    QVERIFY(lBar.Control->setProperty("Value", 40));
    QCOMPARE(lBar.Control->Value(), 40);
  }
};

// QTEST_MAIN creates the application object the widgets need. The moc include provides the meta
// code for the Q_OBJECT class declared in this file.
QTEST_MAIN(TestControls)
#include "test_controls.moc"
