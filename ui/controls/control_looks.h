#pragma once

class TButton_;
class TCheckBox_;

// The looks the window's controls share with its side panels.
namespace Look {

// A check box of the window: its colours, icon margins and text; the icons and the text itself
// are given with the texts.
TCheckBox_* CheckBox(TCheckBox_* aCheckBox);
// A framed button of a side panel, of the panel's button size.
TButton_* PanelButton(TButton_* aButton);

} // namespace Look
