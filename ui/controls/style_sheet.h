#pragma once

#include <QString>

class QWidget;

// The program's style sheet. It holds the named looks of the window's widgets; a widget takes one
// through its styleLookup property. Install it once for the application.
QString LoadStyleSheet();

// Gives a widget one of the named looks ("groupbox_style", "memo_style", ...), also when the
// style sheet has already styled it.
void SetStyleLookup(QWidget* aWidget, const QString& aStyleName);
