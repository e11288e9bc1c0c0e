#include "control_looks.h"

#include "button_control.h"
#include "check_box_control.h"
#include "window_look.h"

namespace Look {

TCheckBox_* CheckBox(TCheckBox_* aCheckBox) {
  aCheckBox->SetColorChecked(IconColor);
  aCheckBox->SetColorUnchecked(IconColor);
  aCheckBox->SetIconMargins({4, 4, 4, 4});
  aCheckBox->SetTextSettings(
      Text(aCheckBox->TextSettings(), CheckBoxFontSize, TextColor, Qt::AlignLeading));
  return aCheckBox;
}

TButton_* PanelButton(TButton_* aButton) {
  aButton->SetSize({120, 32});
  aButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  aButton->SetBorderEnabled(true);
  aButton->SetColorBackground(SelectedColor);
  aButton->SetColorBorder(ProgressBorderColor);
  aButton->SetColorIcon(IconColor);
  aButton->SetColorGlowEffect(BorderColor);
  aButton->SetTextSettings(
      Text(aButton->TextSettings(), DefaultFontSize, TextColor, Qt::AlignLeading));
  return aButton;
}

} // namespace Look
