#pragma once

// The changes assistive technology is told of as they happen.

#include <QString>

class TFrameSidePanel;
class TListBox;
class TListBoxItem;

// A value written on a shown row: a new title or count changes its name, a new status, progress,
// date, size or KB its description, a tick its checked state.
void AnnounceRowChange(TListBox* aListBox, const TListBoxItem* aItem, const QString& aValueName);
// The list's current row moved: while the list has the focus, the row has it for assistive
// technology.
void AnnounceCurrentRow(TListBox* aListBox);
// The panel has slid in: it is announced with its title.
void AnnouncePanel(TFrameSidePanel* aPanel);
