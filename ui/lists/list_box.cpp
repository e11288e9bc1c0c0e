#include "list_box.h"

#include "list_index.h"
#include "list_item_view.h"
#include "ui/accessibility/accessible_events.h"
#include "ui/controls/control.h"
#include "ui/controls/focus_mark.h"

#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QSet>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr int ScrollMs = 200;
// The empty text: in the colour of the rows' secondary texts, a little larger, kept off the
// list's edges.
const QColor EmptyTextColor = QColor::fromRgba(0xFF5F5F5F);
constexpr int EmptyTextSize = 14;
constexpr int EmptyTextInset = 24;
// One notch of the mouse wheel scrolls one update row.
constexpr int WheelStep = 60;
constexpr int WheelNotch = 120;

// The names of the rows' values, each kept once; a row keeps a name's number.
class TValueNames {
public:
  // -1 for a name no row has been given.
  int Find(const QString& aName) const {
    if (IsLiteral(aName))
      if (const int lNumber = FLiterals.value(aName.constData(), -1); lNumber >= 0)
        return lNumber;
    return FNumbers.value(aName, -1);
  }
  quint16 Number(const QString& aName) {
    int lNumber = Find(aName);
    if (lNumber < 0) {
      lNumber = FNumbers.value(aName, -1);
      if (lNumber < 0) {
        lNumber = int(FNames.size());
        FNames.append(aName);
        FNumbers.insert(aName, lNumber);
      }
      if (IsLiteral(aName))
        FLiterals.insert(aName.constData(), lNumber);
    }
    return quint16(lNumber);
  }
  const QString& Name(quint16 aNumber) const { return FNames[aNumber]; }

private:
  // The names the program writes are literals, whose text stays where it is for good: they are
  // found by where their text is, without reading it. The same text may stand in another place
  // (another file's literal, where the linker doesn't merge them): that is found by its text.
  static bool IsLiteral(const QString& aName) { return !aName.data_ptr().isMutable(); }

  QHash<QString, int> FNumbers;
  QHash<const QChar*, int> FLiterals;
  QList<QString> FNames;
};

TValueNames& ValueNames() {
  static TValueNames sNames;
  return sNames;
}

bool IsPartName(const QString& aName) {
  return aName.contains(QLatin1Char('.'));
}

} // namespace

// ---- TListBoxItem ----------------------------------------------------------------------------

void TListBoxItem::SetStyleLookup(const QString& aStyleLookup) {
  if (aStyleLookup == FStyleLookup)
    return;
  FStyleLookup = aStyleLookup;
  if (FListBox)
    FListBox->ListIndex().RowChanged(FIndex, *this);
  Changed(true);
}

void TListBoxItem::SetTagString(const QString& aTagString) {
  FTagString = aTagString;
  if (FListBox)
    FListBox->ListIndex().RowChanged(FIndex, *this);
}

void TListBoxItem::SetHeight(qreal aHeight) {
  if (aHeight == Height())
    return;
  State().Height = aHeight;
  Changed(true);
}

void TListBoxItem::SetVisible(bool aVisible) {
  if (aVisible == Visible())
    return;
  State().Visible = aVisible;
  Changed(true);
}

void TListBoxItem::SetTopMargin(qreal aTopMargin) {
  if (aTopMargin == TopMargin())
    return;
  State().TopMargin = aTopMargin;
  Changed(true);
}

const TRowState& TListBoxItem::State() const {
  return FListBox ? FListBox->ListIndex().State(FIndex) : FState;
}

TRowState& TListBoxItem::State() {
  return FListBox ? FListBox->ListIndex().State(FIndex) : FState;
}

int TListBoxItem::Find(int aName) const {
  const auto lFound = std::find(FNames.cbegin(), FNames.cend(), aName);
  return lFound == FNames.cend() ? -1 : int(lFound - FNames.cbegin());
}

const QVariant& TListBoxItem::Data(const QString& aName) const {
  return Data(NameNumber(aName));
}

int TListBoxItem::NameNumber(const QString& aName) {
  return ValueNames().Find(aName);
}

int TListBoxItem::GivenNameNumber(const QString& aName) {
  return ValueNames().Number(aName);
}

const QVariant& TListBoxItem::Data(int aNameNumber) const {
  static const QVariant sNone;
  const int lPlace = Find(aNameNumber);
  return lPlace < 0 ? sNone : FValues[lPlace];
}

void TListBoxItem::SetData(const QString& aName, const QVariant& aValue) {
  const quint16 lName = ValueNames().Number(aName);
  if (const int lOld = Find(lName); lOld >= 0) {
    FNames.erase(FNames.begin() + lOld);
    FValues.erase(FValues.begin() + lOld);
  }
  FNames.push_back(lName);
  FValues.push_back(aValue);
  if (!FListBox)
    return;
  FListBox->ListIndex().ValueWritten(FIndex, *this, lName);
  if (IsPartName(aName))
    FListBox->ValueChanged(this, aName, aValue);
}

QList<std::pair<QString, QVariant>> TListBoxItem::PartValues() const {
  QList<std::pair<QString, QVariant>> lValues;
  for (qsizetype i = 0; i < FNames.size(); ++i) {
    const QString& lName = ValueNames().Name(FNames[i]);
    if (IsPartName(lName))
      lValues.append({lName, FValues[i]});
  }
  return lValues;
}

void TListBoxItem::Changed(bool aLayout) {
  if (FListBox)
    FListBox->ItemChanged(this, aLayout);
}

// ---- TListBox --------------------------------------------------------------------------------

// Only the rows in view have widgets. The rows' places are worked out in one pass whenever a row
// came, went or changed its size, visibility or margin (once per batch, or once per turn of the
// event loop outside one); scrolling then only finds the rows in view by their places.
struct TListBox::TPrivate {
  explicit TPrivate(TListBox* aListBox)
      : Q(aListBox), Index(*aListBox),
        FScroll(new QPropertyAnimation(aListBox->verticalScrollBar(), "value", aListBox)) {
    FScroll->setDuration(ScrollMs);
    FScroll->setEasingCurve(QEasingCurve::OutCubic);
  }

  void InvalidateLayout();
  void EnsureLayout();
  void Relayout();
  void ShowRowsInView();
  void Show(TListBoxItem* aItem, qreal aTop);
  void Release(const TListBoxItem* aItem);
  int ViewportTop() const { return Q->verticalScrollBar()->value(); }

  TListBox* Q;
  TListIndex Index;
  QPropertyAnimation* FScroll;
  int FScrollTarget = 0;
  int FUpdating = 0;
  bool FLayoutValid = false;
  bool FLayoutPosted = false;
  // Where each row's top edge is in the list's content; a hidden row takes no room.
  std::vector<qreal> FTops;
  // The height of the rows shown; 0 when none is.
  qreal FContentHeight = 0;
  QHash<const TListBoxItem*, TListItemView*> FShown;
  // Widgets out of use, by template.
  QHash<QString, QList<TListItemView*>> FSpare;
};

void TListBox::TPrivate::InvalidateLayout() {
  FLayoutValid = false;
  if (FUpdating > 0 || FLayoutPosted)
    return;
  FLayoutPosted = true;
  QMetaObject::invokeMethod(
      Q,
      [this] {
        FLayoutPosted = false;
        EnsureLayout();
      },
      Qt::QueuedConnection);
}

void TListBox::TPrivate::EnsureLayout() {
  if (!FLayoutValid && FUpdating == 0)
    Relayout();
}

void TListBox::TPrivate::Relayout() {
  FTops.resize(Q->FItems.size());
  qreal lY = 0;
  for (size_t i = 0; i < Q->FItems.size(); ++i) {
    const TRowState& lRow = Index.State(int(i));
    if (lRow.Visible)
      lY += lRow.TopMargin;
    FTops[i] = lY;
    if (lRow.Visible)
      lY += lRow.Height;
  }
  FLayoutValid = true;
  // The empty text comes or goes with the last or first row shown.
  if ((lY > 0) != (FContentHeight > 0))
    Q->viewport()->update();
  FContentHeight = lY;
  QScrollBar* lBar = Q->verticalScrollBar();
  const int lPage = Q->viewport()->height();
  lBar->setPageStep(lPage);
  lBar->setSingleStep(WheelStep / 3);
  // A new range may move the position, which shows the rows in view by itself; else do it here.
  const int lOldValue = lBar->value();
  lBar->setRange(0, qMax(0, int(std::ceil(lY)) - lPage));
  if (lBar->value() == lOldValue)
    ShowRowsInView();
  // Rows that came while the list had the focus (a search's result) give it a current row.
  if (Q->hasFocus())
    Q->EnsureCurrentRow();
}

void TListBox::TPrivate::ShowRowsInView() {
  if (!FLayoutValid)
    return;
  const int lTop = ViewportTop();
  const int lBottom = lTop + Q->viewport()->height();
  const auto& lItems = Q->FItems;
  // The rows' bottom edges only grow with the index, so the first row reaching into view is
  // found by halving.
  const auto lBottomOf = [&](size_t aIndex) {
    return FTops[aIndex] + (lItems[aIndex]->Visible() ? lItems[aIndex]->Height() : 0);
  };
  size_t lLow = 0;
  size_t lHigh = lItems.size();
  while (lLow < lHigh) {
    const size_t lMiddle = (lLow + lHigh) / 2;
    if (lBottomOf(lMiddle) <= lTop)
      lLow = lMiddle + 1;
    else
      lHigh = lMiddle;
  }
  QSet<const TListBoxItem*> lInView;
  for (size_t i = lLow; i < lItems.size() && FTops[i] < lBottom; ++i) {
    if (lItems[i]->Visible() && lItems[i]->Height() > 0)
      lInView.insert(lItems[i].get());
  }
  for (const TListBoxItem* lItem : FShown.keys()) {
    if (!lInView.contains(lItem) || FShown.value(lItem)->StyleLookup() != lItem->StyleLookup())
      Release(lItem);
  }
  for (size_t i = lLow; i < lItems.size() && FTops[i] < lBottom; ++i) {
    if (lInView.contains(lItems[i].get()))
      Show(lItems[i].get(), FTops[i] - lTop);
  }
  Q->ShowFocusMark();
}

void TListBox::TPrivate::Show(TListBoxItem* aItem, qreal aTop) {
  TListItemView*& lView = FShown[aItem];
  if (!lView) {
    QList<TListItemView*>& lSpare = FSpare[aItem->StyleLookup()];
    lView = lSpare.isEmpty() ? new TListItemView(aItem->StyleLookup(), Q->viewport())
                             : lSpare.takeLast();
    lView->Bind(aItem);
  }
  lView->setGeometry(0, qRound(aTop), Q->viewport()->width(), qRound(aItem->Height()));
  lView->show();
}

// The widget is kept for another row rather than destroyed: it may be the one whose click is
// being handled.
void TListBox::TPrivate::Release(const TListBoxItem* aItem) {
  TListItemView* lView = FShown.take(aItem);
  if (!lView)
    return;
  lView->hide();
  lView->SetItem(nullptr);
  FSpare[lView->StyleLookup()].append(lView);
}

TListBox::TListBox(QWidget* aParent)
    : QAbstractScrollArea(aParent), FFocusMark(new TFocusMark(viewport())),
      F(std::make_unique<TPrivate>(this)) {
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Tab reaches the list; a click on a row leaves the focus where it was.
  setFocusPolicy(Qt::TabFocus);
}

// The rows go before the widgets that show them.
TListBox::~TListBox() {
  FItems.clear();
}

TListBoxItem* TListBox::ItemByIndex(int aIndex) const {
  return aIndex >= 0 && aIndex < Count() ? FItems[size_t(aIndex)].get() : nullptr;
}

TListBoxItem* TListBox::InsertItem(int aIndex, std::unique_ptr<TListBoxItem> aItem) {
  TListBoxItem* lItem = aItem.get();
  lItem->FListBox = this;
  const int lIndex = std::clamp(aIndex, 0, Count());
  FItems.insert(FItems.begin() + lIndex, std::move(aItem));
  Renumber(lIndex);
  F->Index.Insert(lIndex, *lItem);
  if (FCurrentIndex >= lIndex)
    ChangeCurrentIndex(FCurrentIndex + 1);
  F->InvalidateLayout();
  return lItem;
}

void TListBox::RemoveItem(int aIndex) {
  if (aIndex < 0 || aIndex >= Count())
    return;
  F->Release(FItems[size_t(aIndex)].get());
  FItems.erase(FItems.begin() + aIndex);
  Renumber(aIndex);
  F->Index.Remove(aIndex);
  if (FCurrentIndex > aIndex || FCurrentIndex >= Count())
    ChangeCurrentIndex(FCurrentIndex - 1);
  F->InvalidateLayout();
}

void TListBox::Clear() {
  for (const auto& lItem : FItems)
    F->Release(lItem.get());
  FItems.clear();
  F->Index.Clear();
  ChangeCurrentIndex(-1);
  F->InvalidateLayout();
}

void TListBox::Renumber(int aFirst) {
  for (size_t i = size_t(aFirst); i < FItems.size(); ++i)
    FItems[i]->FIndex = int(i);
}

TListIndex& TListBox::ListIndex() const {
  return F->Index;
}

void TListBox::SetRowVisible(int aIndex, bool aVisible) {
  bool& lVisible = F->Index.State(aIndex).Visible;
  if (lVisible == aVisible)
    return;
  lVisible = aVisible;
  F->InvalidateLayout();
}

void TListBox::SetRowFiltered(int aIndex, bool aFiltered) {
  F->Index.State(aIndex).IsFiltered = aFiltered;
}

void TListBox::BeginUpdate() {
  ++F->FUpdating;
}

void TListBox::EndUpdate() {
  if (F->FUpdating == 0)
    return;
  --F->FUpdating;
  F->EnsureLayout();
}

bool TListBox::IsUpdating() const {
  return F->FUpdating > 0;
}

void TListBox::ScrollToTop() {
  F->FScroll->stop();
  verticalScrollBar()->setValue(0);
}

QWidget* TListBox::ItemWidget(const TListBoxItem* aItem) const {
  F->EnsureLayout();
  return F->FShown.value(aItem);
}

TListBoxItem* TListBox::ItemAt(const QPoint& aPoint) const {
  F->EnsureLayout();
  for (auto i = F->FShown.cbegin(); i != F->FShown.cend(); ++i)
    if (i.value()->isVisible() && i.value()->geometry().contains(aPoint))
      return const_cast<TListBoxItem*>(i.key());
  return nullptr;
}

void TListBox::SetCurrentIndex(int aIndex) {
  if (aIndex < -1 || aIndex >= Count())
    return;
  ChangeCurrentIndex(aIndex);
  ScrollIntoView(aIndex);
  ShowFocusMark();
}

void TListBox::ChangeCurrentIndex(int aIndex) {
  if (aIndex == FCurrentIndex)
    return;
  FCurrentIndex = aIndex;
  emit CurrentIndexChanged(aIndex);
  AnnounceCurrentRow(this);
}

bool TListBox::IsRowShown(int aIndex) const {
  const TListBoxItem* lItem = ItemByIndex(aIndex);
  return lItem && lItem->Visible() && lItem->Height() > 0 && !lItem->IsFiltered();
}

void TListBox::ScrollIntoView(int aIndex) {
  F->EnsureLayout();
  const TListBoxItem* lItem = ItemByIndex(aIndex);
  if (!lItem || !F->FLayoutValid)
    return;
  const int lTop = int(F->FTops[size_t(aIndex)]);
  const int lBottom = int(std::ceil(F->FTops[size_t(aIndex)] + lItem->Height()));
  QScrollBar* lBar = verticalScrollBar();
  const int lViewTop = lTop < lBar->value() ? lTop
                       : lBottom > lBar->value() + viewport()->height()
                           ? lBottom - viewport()->height()
                           : lBar->value();
  if (lViewTop == lBar->value())
    return;
  F->FScroll->stop();
  lBar->setValue(lViewTop);
}

bool TListBox::ClickPart(int aIndex, const QString& aPartName) {
  ScrollIntoView(aIndex);
  const auto* lView = qobject_cast<TListItemView*>(ItemWidget(ItemByIndex(aIndex)));
  auto* lPart = lView ? qobject_cast<TControl*>(lView->Part(aPartName)) : nullptr;
  if (!lPart || !lPart->isVisible() || !lPart->isEnabled() || !lPart->OnClick())
    return false;
  lPart->OnClick()(lPart);
  return true;
}

// From the rows in view as they were last shown: the mark lays nothing out.
void TListBox::ShowFocusMark() {
  const QWidget* lRow = FKeyboardFocus ? F->FShown.value(ItemByIndex(FCurrentIndex)) : nullptr;
  FFocusMark->ShowAt(lRow && lRow->isVisible() ? lRow->geometry() : QRect());
}

void TListBox::ItemChanged(TListBoxItem* aItem, bool aLayout) {
  if (aLayout)
    F->InvalidateLayout();
  else if (TListItemView* lView = F->FShown.value(aItem))
    lView->Bind(aItem);
}

void TListBox::ValueChanged(TListBoxItem* aItem, const QString& aName, const QVariant& aValue) {
  if (TListItemView* lView = F->FShown.value(aItem))
    lView->Apply(aName, aValue);
  AnnounceRowChange(this, aItem, aName);
}

void TListBox::SetEmptyText(const QString& aText) {
  if (aText == FEmptyText)
    return;
  FEmptyText = aText;
  viewport()->update();
}

QString TListBox::EmptyTextShown() const {
  F->EnsureLayout();
  return F->FContentHeight > 0 ? QString() : FEmptyText;
}

// Drawn from the last layout: a paint lays nothing out. A layout that shows or hides the last
// row repaints.
void TListBox::paintEvent(QPaintEvent*) {
  if (F->FContentHeight > 0 || FEmptyText.isEmpty())
    return;
  QPainter lPainter(viewport());
  QFont lFont = font();
  lFont.setPixelSize(EmptyTextSize);
  lPainter.setFont(lFont);
  lPainter.setPen(EmptyTextColor);
  const QRect lArea =
      viewport()->rect().adjusted(EmptyTextInset, EmptyTextInset, -EmptyTextInset, -EmptyTextInset);
  lPainter.drawText(lArea, Qt::AlignCenter | Qt::TextWordWrap, FEmptyText);
}

void TListBox::resizeEvent(QResizeEvent* aEvent) {
  QAbstractScrollArea::resizeEvent(aEvent);
  F->FLayoutValid = false;
  F->EnsureLayout();
}

void TListBox::scrollContentsBy(int, int) {
  F->ShowRowsInView();
}

// Each notch glides on from where the last one was heading.
void TListBox::wheelEvent(QWheelEvent* aEvent) {
  QScrollBar* lBar = verticalScrollBar();
  if (F->FScroll->state() != QAbstractAnimation::Running)
    F->FScrollTarget = lBar->value();
  F->FScrollTarget =
      std::clamp(F->FScrollTarget - aEvent->angleDelta().y() * WheelStep / WheelNotch,
                 lBar->minimum(), lBar->maximum());
  F->FScroll->stop();
  F->FScroll->setStartValue(lBar->value());
  F->FScroll->setEndValue(F->FScrollTarget);
  F->FScroll->start();
  aEvent->accept();
}
