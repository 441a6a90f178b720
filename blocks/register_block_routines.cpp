// Attaches every routine of the blocks (the catalogue and the hook tables
// are constant-initialised or built on first use, so the order does not
// matter).
#include "blocks/block_routines.h"

#include "blocks/random_generator.h"
#include "blocks/sample_hold.h"
#include "blocks/state_snapshot.h"
#include "blocks/time_delay.h"
#include "blocks/unit_delay.h"
#include "engine/engine_hooks.h"
#include "engine/integration.h"
#include "model/catalogue/block_type.h"
#include "model/catalogue/catalogue.h"
#include "model/extensions.h"

namespace dvx {

void registerBlockRoutines() {
    registerArithmeticRoutines();
    registerBooleanRoutines();
    registerComparisonRoutines();
    registerNonlinearRoutines();
    registerMergeBlock();
    registerCrossDetectRoutines();
    registerTranscendentalRoutines();
    registerVariableRoutine();
    registerProducerRoutines();
    registerPulseTrainRoutines();
    registerConsumerRoutines();
    registerAnnotationBlocks();
    registerVectorBlocks();
    registerCompoundBlock();
    engineHooks().seedRandom = seedRandomGenerator;
}

void registerStateBlockRoutines() {
    registerIntegratorBlocks();
    registerUnitDelayRoutines();
    registerTimeDelayRoutines();
    registerSampleHoldRoutines();
    EngineHooks& engine = engineHooks();
    engine.saveBlockMemories = saveBlockMemories;
    engine.restoreBlockMemories = restoreBlockMemories;
}

}  // namespace dvx
