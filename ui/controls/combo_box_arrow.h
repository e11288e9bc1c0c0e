#pragma once

class QComboBox;

// Draws the expand arrow of a drop-down box over the box once the box has drawn itself, as long as
// the box lives: the expand-arrow icon on a 9-pixel square centred in the drop-down area the
// style sheet gives the box, in the icon colour, or while the box is disabled in the colour of
// its disabled text. The style sheet leaves the arrow out: an image there would need Qt's SVG
// plugin.
void ShowExpandArrow(QComboBox* aBox);
