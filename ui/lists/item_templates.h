#pragma once

#include <QString>

class TListItemView;

// Builds the parts of the named row template (item_update_style, item_update_group_style,
// item_history_style, item_history_group_style) into aRow and names them; the row stretches them
// to its width. An unknown name leaves the row empty.
void BuildItemTemplate(const QString& aStyleLookup, TListItemView* aRow);
