#include "program_units.h"

#include "engine/worker_task.h"
#include "lang/language_table.h"

void FinalizeUnits() {
  TWorkerTask::WaitForAll();
  TLanguage::Finalize();
}
