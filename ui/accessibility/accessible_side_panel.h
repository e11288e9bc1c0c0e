#pragma once

#include <QAccessibleWidget>

class TFrameSidePanel;

// A side panel as assistive technology sees it: a dialog named by its header's title.
class TAccessibleSidePanel : public QAccessibleWidget {
public:
  explicit TAccessibleSidePanel(TFrameSidePanel* aPanel);

  QString text(QAccessible::Text aText) const override;
};
