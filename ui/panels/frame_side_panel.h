#pragma once

#include "side_panel_type.h"

#include "ui/controls/control.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class TCardRectangle;
class TFloatAnimation;
class TIcon_;
class TText;

// How a side panel takes its size: from its content (plus the header), or as a share of its
// parent's size.
enum TPanelSizeAlign { psaContent, psaParent };

// Raised when a panel has finished hiding, with the code of what closed it.
using THideNotifyEvent = std::function<void(QObject* aSender, int aExitCode)>;

// A panel that slides in from the right edge of its parent over a darkening veil, with a header
// (icon, title, close icon) above its content, and slides out again when closed. The veil takes
// the clicks meant for what lies under it. When the slide-out ends the panel reports its exit
// code and frees itself, its content and its veil with it. Panels don't know of each other: one
// opened while another is shown lies over it with a veil of its own.
class TFrameSidePanel : public QWidget {
  Q_OBJECT

public:
  static constexpr int SlideMs = 400;
  static constexpr qreal HeaderHeight = 38;
  static constexpr qreal VeilOpacity = 0.7;
  // The share of the parent's width and height a psaParent panel takes.
  static constexpr qreal ParentShare = 0.7;

  explicit TFrameSidePanel(QWidget* aParent);
  ~TFrameSidePanel() override;

  // Slides the panel in; nothing when it has no parent.
  void ShowPanel();
  // Slides the panel out; once it is out of sight it reports and frees itself. Nothing when it
  // has no parent, or is already on its way out.
  void HidePanel();
  // Closes the panel with the sender's tag as the exit code: the close icon's and, on a reboot
  // prompt, the buttons' click handler.
  void IconHideClick(QObject* aSender);

  QWidget* Content() const { return FContent; }
  // Puts the frame into the panel's content area; the panel sizes itself from the frame's size
  // at this moment (psaContent).
  void SetContent(QWidget* aContent);
  TPanelSizeAlign PanelSizeAlign() const { return FPanelSizeAlign; }
  void SetPanelSizeAlign(TPanelSizeAlign aAlign) { FPanelSizeAlign = aAlign; }
  void SetOnShow(const TNotifyEvent& aOnShow) { FOnShow = aOnShow; }
  void SetOnHide(const THideNotifyEvent& aOnHide) { FOnHide = aOnHide; }
  // From the end of the slide-in to the end of the slide-out.
  bool IsShowed() const { return FIsShowed; }
  // The slide-out has begun.
  bool IsClosing() const { return FIsClosing; }

  TCardRectangle* RectangleBackground;
  QWidget* LayoutHeader;
  TCardRectangle* RectangleHeaderBackground;
  TIcon_* IconHide;
  TIcon_* Icon;
  TText* TextHeaderTitle;
  QWidget* LayoutContent;
  TFloatAnimation* FloatAnimationSidePanel;

protected:
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
  void CreateHeader();
  void SlideFinished();
  // Follows the parent's size once the panel is shown: the veil covers the parent, so its size
  // is the parent's.
  void RectangleParentBackgroundResized(QObject* aSender);
  QSizeF OwnSize(const QSizeF& aParentSize) const;
  void SlideTo(qreal aX, qreal aVeilOpacity);

  // The veil is watched by the panel, and may be watched while it is being destroyed: it is held
  // as a plain widget, which it still is then.
  QPointer<QWidget> FRectangleParentBackground;
  TFloatAnimation* FFloatAnimationParentBackground;
  QPointer<QWidget> FContent;
  QSizeF FContentSize;
  bool FIsShowed = false;
  bool FIsClosing = false;
  TPanelSizeAlign FPanelSizeAlign = psaContent;
  int FExitCode = 0;
  TNotifyEvent FOnShow;
  THideNotifyEvent FOnHide;
};
