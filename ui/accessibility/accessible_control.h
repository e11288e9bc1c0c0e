#pragma once

#include <QAccessibleWidget>

class TControl;

// An icon or a navigation button as assistive technology sees it: a button named by its caption
// (with its counter: "Installed, 5") or by its hint, described by its hint, whose press action
// runs its click handler. An icon without a click handler is a picture. The parts it is drawn
// with are not shown.
class TAccessibleControl : public QAccessibleWidget {
public:
  explicit TAccessibleControl(TControl* aControl);

  QAccessible::Role role() const override;
  QString text(QAccessible::Text aText) const override;
  int childCount() const override { return 0; }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }

  QStringList actionNames() const override;
  void doAction(const QString& aActionName) override;

private:
  TControl* Control() const;
  bool IsClickable() const;
  QString Name() const;
};
