#pragma once

#include "sim/machine_error.h"

// The simulated machine answers the platform's calls the way Windows answers them: when its
// datastore can't be read or written, the call gives aOnDamage, what Windows gives for a damaged
// store, and no exception of the simulation reaches the program.
template <class TAnswer, class TWork> TAnswer SimulatedAnswer(TAnswer aOnDamage, TWork&& aWork) {
  try {
    return aWork();
  } catch (const sim::EMachineError&) {
    return aOnDamage;
  }
}
