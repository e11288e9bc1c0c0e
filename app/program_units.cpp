#include "program_units.h"

#include "download/unit_functions_offline.h"
#include "lang/unit_language.h"
#include "wua/unit_windows_update.h"

void FinalizeUnits() {
  TWindowsUpdate::Finalize();
  TNetUtils::Finalize();
  TLanguage::Finalize();
}
