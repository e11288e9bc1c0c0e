#pragma once

// The names of the program's icons, as LoadIconPath (icon_loader.h) finds them.

#include "lang/named_constant.h"

CORVALLE_DEFINE(icon_cancel);
CORVALLE_DEFINE(icon_checked_checkbox);
CORVALLE_DEFINE(icon_unchecked_checkbox);
CORVALLE_DEFINE(icon_close_pane);
CORVALLE_DEFINE(icon_collapse_arrow);
CORVALLE_DEFINE(icon_expand_arrow);
CORVALLE_DEFINE(icon_copy);
CORVALLE_DEFINE(icon_donate);
CORVALLE_DEFINE(icon_downloading_updates);
CORVALLE_DEFINE(icon_installing_updates);
CORVALLE_DEFINE(icon_uninstalling_updates);
CORVALLE_DEFINE(icon_help);
CORVALLE_DEFINE(icon_info);
CORVALLE_DEFINE(icon_mark_view_as_hidden);
CORVALLE_DEFINE(icon_mark_view_as_non_hidden);
CORVALLE_DEFINE(icon_reboot);
CORVALLE_DEFINE(icon_rules);
CORVALLE_DEFINE(icon_search);
CORVALLE_DEFINE(icon_synchronize);
CORVALLE_DEFINE(icon_time_machine);
