#include "program_units.h"

#include "engine/worker_task.h"
#include "lang/unit_language.h"

void FinalizeUnits() {
  TWorkerTask::WaitForAll();
  TLanguage::Finalize();
}
