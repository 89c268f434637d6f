#pragma once

#include <memory>
#include <vector>

#include "engine/base/RefPtr.h"
#include "game/levels/LevelAssetsData.h"
#include "game/reels/SlotGridStructure.h"
#include "game/reels/SpinItemFactory.h"
#include "game/reels/SpinLine.h"
#include "game/slot/Spinner.h"

class SoundEngine;

// Builds one SpinLine per "reelRect%d" of the reel layout, each placed at the bottom centre of
// its rectangle and added to the layout node. Everything it keeps outlives it.
class SpinLineFactory {
public:
    SpinLineFactory(std::shared_ptr<SlotGridStructure> gridStructure, Spinner& spinner,
                    SoundEngine& soundEngine, const LevelAssetsData& levelAssets);

    // In reel order. A reel that cannot be made is logged and left out.
    std::vector<engine::RefPtr<SpinLine>> generateSpinlines(
        const std::shared_ptr<SpinItemFactory>& itemFactory);

private:
    std::shared_ptr<SlotGridStructure> m_gridStructure;
    Spinner& m_spinner;
    SoundEngine& m_soundEngine;
    const LevelAssetsData& m_levelAssets;
};
