/*
 * Walks the reel geometry from the grid structure, pairs entry 0 with the layout node "reelRect0"
 * and so on, and builds, places and attaches a reel for each entry. Without a layout the reels are
 * still made, but they have no parent and no background.
 */
#include "game/reels/SpinLineFactory.h"

#include "game/reels/MissingContent.h"

SpinLineFactory::SpinLineFactory(std::shared_ptr<SlotGridStructure> gridStructure, Spinner& spinner,
                                 SoundEngine& soundEngine, const LevelAssetsData& levelAssets)
    : m_gridStructure(std::move(gridStructure)),
      m_spinner(spinner),
      m_soundEngine(soundEngine),
      m_levelAssets(levelAssets) {}

std::vector<engine::RefPtr<SpinLine>> SpinLineFactory::generateSpinlines(
    const std::shared_ptr<SpinItemFactory>& itemFactory) {
    std::vector<engine::RefPtr<SpinLine>> reels;
    engine::Node* layout = m_gridStructure->getSpinlineLayout();
    const std::vector<SpinlineData> data = m_gridStructure->getSpinlineData();
    for (int i = 0; i < static_cast<int>(data.size()); ++i) {
        const std::string rectName = "reelRect" + std::to_string(i);
        engine::Node* rect = layout != nullptr ? layout->getChildByName(rectName) : nullptr;
        engine::Sprite* background =
            rect != nullptr ? rect->getChildByName<engine::Sprite>("reel_bg") : nullptr;
        // A rectangle without a background sprite is reported, yet its reel is still built.
        if (rect != nullptr && background == nullptr) {
            MissingContent::report("reel background node", rectName + "/reel_bg");
        }
        engine::RefPtr<SpinLine> reel = SpinLine::createSpinLine(
            i, background, data[i], m_spinner, m_soundEngine, m_levelAssets, itemFactory);
        if (!reel) {
            MissingContent::report("reel", rectName);
            // After a skip the list is shorter, so a reel's place in it can differ from its
            // getReelIndex().
            continue;
        }
        reel->setPosition(data[i].centerX, data[i].bottomY);
        if (layout != nullptr) {
            layout->addChild(reel);
        }
        reels.push_back(reel);
    }
    return reels;
}
