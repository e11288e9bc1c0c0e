#pragma once

// The fleet report page's style (screen and print) and its script (sortable tables), written
// into the page itself so that it opens offline and asks no server for anything.
extern const char* const ReportPageStyle;
extern const char* const ReportPageScript;
