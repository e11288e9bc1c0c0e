#pragma once

// The end of the program's units, once the window is gone: programs still waited for are waited
// for, the language tables emptied.
void FinalizeUnits();
