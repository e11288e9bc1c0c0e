#pragma once

#include <QWidget>

class TButton_;
class TText;

// The reboot prompt: a description above a Reboot and a Cancel button. Whoever shows it gives the
// texts, the icons and the click handler; the buttons' tags are the exit codes they close with.
class TFramePanelReboot : public QWidget {
  Q_OBJECT

public:
  static constexpr QSize DesignSize{580, 120};

  explicit TFramePanelReboot(QWidget* aParent = nullptr);

  TText* TextDescription;
  QWidget* GridPanelLayoutButtons;
  TButton_* ButtonReboot;
  TButton_* ButtonCancel;
};
