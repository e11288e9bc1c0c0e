// Where the window was when it last closed, given back at the next start: its size, position and
// maximized state and the log's height, kept in the user's configuration folder. A stored place
// is brought onto a screen that is there; stored values that are missing or unreadable leave
// the window as it first opens.

#include "form_main.h"
#include "splitter.h"

#include "ui/controls/dock_layout.h"

#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSettings>

namespace {

const QString PositionKey = QStringLiteral("Window/Position");
const QString SizeKey = QStringLiteral("Window/Size");
const QString MaximizedKey = QStringLiteral("Window/Maximized");
const QString LogHeightKey = QStringLiteral("Window/LogHeight");

// The program's settings file: corvalle.ini in the folder "corvalle" of the user's configuration
// folder.
std::unique_ptr<QSettings> OpenSettings() {
  return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                     QStringLiteral("corvalle"), QStringLiteral("corvalle"));
}

// The available area of the screen that aRect overlaps most, or of the primary screen when it
// overlaps none.
QRect ScreenAreaFor(const QRect& aRect) {
  QRect lBest = QGuiApplication::primaryScreen()->availableGeometry();
  qint64 lBestOverlap = 0;
  for (const QScreen* lScreen : QGuiApplication::screens()) {
    const QRect lOverlap = lScreen->availableGeometry().intersected(aRect);
    const qint64 lArea = qint64(lOverlap.width()) * lOverlap.height();
    if (lArea > lBestOverlap) {
      lBestOverlap = lArea;
      lBest = lScreen->availableGeometry();
    }
  }
  return lBest;
}

// aRect made no larger than the screen area (nor smaller than aMinimum) and moved inside it, so
// that the window's top edge, where its title is, can be reached.
QRect FitOnScreens(const QRect& aRect, const QSize& aMinimum) {
  const QRect lArea = ScreenAreaFor(aRect);
  const QSize lSize = aRect.size().boundedTo(lArea.size()).expandedTo(aMinimum);
  const int lX = qMax(lArea.left(), qMin(aRect.left(), lArea.right() + 1 - lSize.width()));
  const int lY = qMax(lArea.top(), qMin(aRect.top(), lArea.bottom() + 1 - lSize.height()));
  return QRect(QPoint(lX, lY), lSize);
}

} // namespace

void TFormMain::RestorePlacement() {
  const std::unique_ptr<QSettings> lSettings = OpenSettings();
  const QVariant lPosition = lSettings->value(PositionKey);
  const QVariant lSize = lSettings->value(SizeKey);
  FPlacementRestored = lPosition.typeId() == QMetaType::QPoint &&
                       lSize.typeId() == QMetaType::QSize && lSize.toSize().isValid();
  if (FPlacementRestored) {
    const QRect lPlace = FitOnScreens(QRect(lPosition.toPoint(), lSize.toSize()), minimumSize());
    resize(lPlace.size());
    move(lPlace.topLeft());
    if (lSettings->value(MaximizedKey).toString() == QLatin1String("true"))
      setWindowState(windowState() | Qt::WindowMaximized);
  }
  bool lRead = false;
  const int lLogHeight = lSettings->value(LogHeightKey).toInt(&lRead);
  FRestoredLogHeight = lRead ? std::optional<int>(lLogHeight) : std::nullopt;
}

// A maximized window keeps the place it goes back to. Positions are those of the window's frame,
// as move() takes them.
void TFormMain::SavePlacement() {
  const QPoint lFrameOffset = geometry().topLeft() - pos();
  const QRect lNormal = isMaximized() ? normalGeometry() : geometry();
  const std::unique_ptr<QSettings> lSettings = OpenSettings();
  lSettings->setValue(PositionKey, lNormal.topLeft() - lFrameOffset);
  lSettings->setValue(SizeKey, lNormal.size());
  lSettings->setValue(MaximizedKey, isMaximized());
  lSettings->setValue(LogHeightKey, qRound(TDock::Of(MemoLog)->Height()));
}

void TFormMain::ShowPlaced() {
  show();
  if (!FPlacementRestored)
    CenterOnScreen();
}

void TFormMain::CenterOnScreen() {
  if (const QScreen* lScreen = screen()) {
    QRect lFrame = frameGeometry();
    lFrame.moveCenter(lScreen->availableGeometry().center());
    move(lFrame.topLeft());
  }
}

// The log's height is given back once the window is laid out, so that the list keeps room.
void TFormMain::showEvent(QShowEvent* aEvent) {
  QWidget::showEvent(aEvent);
  if (FRestoredLogHeight)
    SplitterData->SetResizedHeight(*std::exchange(FRestoredLogHeight, std::nullopt));
}
