#pragma once

class QAbstractScrollArea;

// The thin scroll bars of a rounded text box keep clear of its corner and of each other: the
// vertical one stops 4 above the horizontal one, or 10 above the corner when that one is hidden;
// the horizontal one stops 10 before the corner.
void ApplyScrollBarMargins(QAbstractScrollArea* aArea);

// Applies them whenever the box changes size, a scroll bar appears or goes, or the view scrolls.
void KeepScrollBarMargins(QAbstractScrollArea* aArea);
