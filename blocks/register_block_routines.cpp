// Attaches every routine of the elementwise, producer and consumer blocks
// when the core library is loaded (the catalogue and the hook tables are
// constant-initialised or built on first use, so the order of static
// initialisers does not matter).
#include "blocks/block_routines.h"

namespace dvx {

void registerBlockRoutines() {
    registerArithmeticRoutines();
    registerBooleanRoutines();
    registerComparisonRoutines();
    registerNonlinearRoutines();
    registerCrossDetectRoutines();
    registerTranscendentalRoutines();
    registerVariableRoutine();
    registerProducerRoutines();
    registerPulseTrainRoutines();
    registerConsumerRoutines();
}

}  // namespace dvx
