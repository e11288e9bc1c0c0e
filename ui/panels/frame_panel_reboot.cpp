#include "frame_panel_reboot.h"
#include "side_panel_type.h"

#include "ui/controls/button_control.h"
#include "ui/controls/control_looks.h"
#include "ui/controls/dock_layout.h"
#include "ui/controls/window_look.h"

#include <QGridLayout>

namespace {

// A button of the prompt, centred in the grid's next cell.
TButton_* PromptButton(QGridLayout* aGrid, const char* aName, int aTag) {
  auto* lButton = new TButton_(aGrid->parentWidget());
  lButton->setObjectName(QLatin1String(aName));
  Look::PanelButton(lButton);
  SetTag(lButton, aTag);
  const int lColumn = aGrid->count();
  aGrid->addWidget(lButton, 0, lColumn, Qt::AlignCenter);
  aGrid->setColumnStretch(lColumn, 1);
  return lButton;
}

} // namespace

TFramePanelReboot::TFramePanelReboot(QWidget* aParent) : QWidget(aParent) {
  resize(DesignSize);
  TextDescription = Place<TText>(this, "TextDescription", alClient, {}, {20, 20, 20, 10});
  TTextSettings lSettings = Look::Text(TextDescription->TextSettings(), Look::DefaultFontSize,
                                       Look::TextColor, Qt::AlignLeading, Qt::AlignTop);
  lSettings.WordWrap = true;
  TextDescription->SetTextSettings(lSettings);
  GridPanelLayoutButtons =
      Place<QWidget>(this, "GridPanelLayoutButtons", alBottom, {0, 32}, {20, 0, 20, 14});
  auto* lGrid = new QGridLayout(GridPanelLayoutButtons);
  lGrid->setContentsMargins(0, 0, 0, 0);
  lGrid->setSpacing(0);
  ButtonReboot = PromptButton(lGrid, "ButtonReboot", recReboot);
  ButtonCancel = PromptButton(lGrid, "ButtonCancel", recDecline);
}
