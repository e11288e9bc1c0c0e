#pragma once

// The plain values kept on a row, each under its own name (a name without a dot; see list_box.h).

#include "lang/named_constant.h"

CORVALLE_DEFINE(item_status);
CORVALLE_DEFINE(item_group_id);
CORVALLE_DEFINE(item_group_expanded);
CORVALLE_DEFINE(item_support_url);
// The agent would select the update itself; kept only where it would.
CORVALLE_DEFINE(item_selected_by_wu);
// A rule keeps the update out of "Select all"; kept only where one does.
CORVALLE_DEFINE(item_kept_out);
