#pragma once

#include <memory>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/scene/Layer.h"
#include "game/reels/SlotGridStructure.h"
#include "game/reels/WinlineDisplay.h"
#include "game/slot/GameModeManager.h"

// The winlines of the game mode current at creation, one hidden display each, over the reels.
// Added to the reel layout node, so it shares the reels' coordinates. The GameModeManager
// outlives the layer.
class WinlineLayer : public engine::Layer {
public:
    static engine::RefPtr<WinlineLayer> create(GameModeManager& gameModeManager,
                                               std::shared_ptr<SlotGridStructure> gridStructure);

    // -1 (a win without a line, such as a scatter) and indices outside the list show nothing.
    void displayWinline(int index) const;
    void displayAllWinlinesOfWin(const std::vector<int>& winlineIds) const;
    void hideAllWinlines() const;

    const std::vector<engine::RefPtr<WinlineDisplay>>& getWinlineDisplays() const {
        return m_displays;
    }

    using engine::Layer::init;
    bool init(GameModeManager& gameModeManager, std::shared_ptr<SlotGridStructure> gridStructure);

protected:
    ~WinlineLayer() override = default;

private:
    GameModeManager* m_gameModeManager = nullptr;
    Winlines m_winlines;
    std::vector<engine::RefPtr<WinlineDisplay>> m_displays;
};
