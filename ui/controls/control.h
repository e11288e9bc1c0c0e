#pragma once

#include "click_tracker.h"
#include "dock_layout.h"

#include <QWidget>
#include <functional>

class QHelpEvent;
class TFocusMark;

// An event slot: the handler gets the control that raised the event.
using TNotifyEvent = std::function<void(QObject* aSender)>;
Q_DECLARE_METATYPE(TNotifyEvent)

// The spare integer of every component, by which one handler tells its senders apart (a side
// panel's purpose, the exit code a button closes a panel with). 0 until set.
int Tag(const QObject* aObject);
void SetTag(QObject* aObject, int aTag);

// What the program's own controls share: their place as properties of their TDock, a click
// event that the mouse and the keyboard (Enter, Space) raise, hover tracking, hints and the
// keyboard's focus mark. Every property can be set by name at run time.
class TControl : public QWidget {
  Q_OBJECT
  Q_PROPERTY(TDock::TAlignLayout Align READ Align WRITE SetAlign)
  Q_PROPERTY(Qt::Edges Anchors READ Anchors WRITE SetAnchors)
  Q_PROPERTY(QMarginsF Margins READ Margins WRITE SetMargins)
  Q_PROPERTY(QPointF Position READ Position WRITE SetPosition)
  Q_PROPERTY(QSizeF Size READ Size WRITE SetSize)
  Q_PROPERTY(qreal Width READ Width WRITE SetWidth)
  Q_PROPERTY(qreal Height READ Height WRITE SetHeight)
  Q_PROPERTY(bool Enabled READ isEnabled WRITE setEnabled)
  Q_PROPERTY(bool Visible READ Visible WRITE setVisible)
  Q_PROPERTY(bool HitTest READ HitTest WRITE SetHitTest)
  Q_PROPERTY(QString Hint READ toolTip WRITE setToolTip)
  Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
  Q_PROPERTY(bool ParentShowHint READ ParentShowHint WRITE SetParentShowHint)
  Q_PROPERTY(TNotifyEvent OnClick READ OnClick WRITE SetOnClick)
  Q_PROPERTY(bool TabStop READ TabStop WRITE SetTabStop)

public:
  explicit TControl(QWidget* aParent);

  TAlignLayout Align() const { return Dock()->Align(); }
  void SetAlign(TAlignLayout aAlign) { Dock()->SetAlign(aAlign); }
  Qt::Edges Anchors() const { return Dock()->Anchors(); }
  void SetAnchors(Qt::Edges aAnchors) { Dock()->SetAnchors(aAnchors); }
  QMarginsF Margins() const { return Dock()->Margins(); }
  void SetMargins(const QMarginsF& aMargins) { Dock()->SetMargins(aMargins); }
  QPointF Position() const { return Dock()->Bounds().topLeft(); }
  void SetPosition(const QPointF& aPosition);
  QSizeF Size() const { return Dock()->Bounds().size(); }
  void SetSize(const QSizeF& aSize) { Dock()->SetSize(aSize); }
  qreal Width() const { return Dock()->Width(); }
  void SetWidth(qreal aWidth) { Dock()->SetWidth(aWidth); }
  qreal Height() const { return Dock()->Height(); }
  void SetHeight(qreal aHeight) { Dock()->SetHeight(aHeight); }
  // The control's own flag: false only when the control itself is hidden.
  bool Visible() const { return !isHidden(); }
  // Without hit testing the control lets the mouse through to what lies beneath.
  bool HitTest() const { return !testAttribute(Qt::WA_TransparentForMouseEvents); }
  void SetHitTest(bool aHitTest) { setAttribute(Qt::WA_TransparentForMouseEvents, !aHitTest); }
  bool ShowHint() const { return FShowHint; }
  void SetShowHint(bool aShowHint);
  // The parent control's ShowHint decides while this is true.
  bool ParentShowHint() const { return FParentShowHint; }
  void SetParentShowHint(bool aParentShowHint) { FParentShowHint = aParentShowHint; }
  const TNotifyEvent& OnClick() const { return FOnClick; }
  void SetOnClick(const TNotifyEvent& aOnClick);
  // A control with a click handler is reached by Tab unless this is false (the parts of a list's
  // rows, which the list's own keys reach).
  bool TabStop() const { return FTabStop; }
  void SetTabStop(bool aTabStop);

  bool IsMouseOver() const { return FIsMouseOver; }
  QSize sizeHint() const override;

  // Marks a part built by a control: it ignores the mouse, so that clicks reach the control.
  static void MakeInternal(QWidget* aPart);

protected:
  TDock* Dock() const { return TDock::Of(const_cast<TControl*>(this)); }
  // Hover hooks. Enter is not reported while the control is disabled; leave always is, so that
  // what enter started can be undone.
  virtual void DoMouseEnter() {}
  virtual void DoMouseLeave() {}
  // The control's enabled state changed, by its own setting or its parent's.
  virtual void EnabledChanged() {}

  bool event(QEvent* aEvent) override;
  void changeEvent(QEvent* aEvent) override;
  void enterEvent(QEnterEvent* aEvent) override;
  void leaveEvent(QEvent* aEvent) override;
  void mousePressEvent(QMouseEvent* aEvent) override;
  void mouseReleaseEvent(QMouseEvent* aEvent) override;
  void keyPressEvent(QKeyEvent* aEvent) override;
  void focusInEvent(QFocusEvent* aEvent) override;
  void focusOutEvent(QFocusEvent* aEvent) override;
  void resizeEvent(QResizeEvent* aEvent) override;

private:
  void UpdateFocusPolicy();
  bool HintsShown() const;
  bool ShowWholeTextOfPart(const QHelpEvent* aEvent);

  TNotifyEvent FOnClick;
  bool FIsMouseOver = false;
  TClickTracker FClicks;
  bool FShowHint = true;
  bool FParentShowHint = true;
  bool FTabStop = true;
  TFocusMark* FFocusMark = nullptr;
};
