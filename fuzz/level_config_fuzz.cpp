// Any bytes as a level file: loading must never crash, and a level that loads must spin,
// change modes and evaluate without crashing either.
#include <cstdint>
#include <string>

#include "engine/events/EventDispatcher.h"
#include "game/slot/DiscardingOutcomeStorage.h"
#include "game/slot/GameModeManager.h"
#include "game/slot/LevelManager.h"
#include "game/slot/RandomNumberGenerator.h"
#include "game/slot/Spinner.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    engine::json::ConfigReport report("LevelConfig.json");
    LevelManager levels;
    if (!levels.load(text, 0, report)) {
        return 0;
    }
    engine::EventDispatcher dispatcher;
    DiscardingOutcomeStorage outcome;
    GameModeManager modes(dispatcher);
    Spinner spinner(modes, outcome);
    spinner.getTensionDetector().setTensionSequenceEnabled(true);
    modes.setLevelData(&levels.getLevelData(0));
    RandomNumberGenerator::seed(static_cast<std::uint32_t>(size));
    for (int spin = 0; spin < 40; ++spin) {
        spinner.spin();
        spinner.getSimulationGrid().normaliseGrid();
        (void)spinner.logOutput();
        modes.updateGameMode(spinner.getTriggerDetector().getTriggerTransitions());
    }
    return 0;
}
