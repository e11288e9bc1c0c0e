#pragma once

// What assistive technology is told of a list row, read from the row's values whether or not
// the row has a widget at the moment.

#include <QString>

class TListBoxItem;

// The row's title; a group row's with its count: "Security Updates, 2".
QString RowName(const TListBoxItem& aItem);
// The row's other texts that are shown, joined: the status (or the progress of the operation
// under way), the date, the size, the KB article and, on a history row, the program that ran the
// operation.
QString RowDescription(const TListBoxItem& aItem);
// The row has a check box: update rows and their groups.
bool RowIsCheckable(const TListBoxItem& aItem);
// A group row: it has an expand icon.
bool RowIsGroup(const TListBoxItem& aItem);
// Writing a value of this name on a row changes its name, or its description.
bool ChangesRowName(const QString& aValueName);
bool ChangesRowDescription(const QString& aValueName);
