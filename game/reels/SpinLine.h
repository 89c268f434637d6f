#pragma once

#include <cstdint>
#include <deque>
#include <memory>

#include "engine/actions/Action.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"
#include "engine/sprites/ClippingNode.h"
#include "engine/sprites/Sprite.h"
#include "game/levels/LevelAssetsData.h"
#include "game/reels/SpinItem.h"
#include "game/reels/SpinItemFactory.h"
#include "game/reels/SpinlineData.h"
#include "game/slot/Spinner.h"

class SoundEngine;

// One reel: a column of spin items under a clipping node, placed at the bottom centre of its
// reel rectangle. While spinning it scrolls down at a fixed speed and refills itself with
// filler tiles at the top; told to stop it appends the spin grid's column for its reel, lets
// it run in, settles it with a short overshooting move and sends "SPINLINE_STOPPED".
//
// Motion is driven by the scheduler's frame step only, and the final move is measured from
// where the items actually are, so the result lands on the rows at any frame rate.
//
// The Spinner, SoundEngine, level assets and factory outlive the reel (the scene owns them).
class SpinLine : public engine::Node {
public:
    enum State : std::uint8_t { SPINNING = 0, STOPPING = 1, SETTLING = 2, IDLE = 3 };

    static constexpr float SPIN_SPEED = 3000.0f;       // points per second
    static constexpr float SETTLE_TOLERANCE = 960.0f;  // points per second of frame step
    static constexpr float SETTLE_DURATION = 0.5f;

    static engine::RefPtr<SpinLine> createSpinLine(int reelIndex, engine::Sprite* reelBackground,
                                                   const SpinlineData& data, Spinner& spinner,
                                                   SoundEngine& soundEngine,
                                                   const LevelAssetsData& levelAssets,
                                                   std::shared_ptr<SpinItemFactory> factory);

    virtual void startSpin();
    void stopSpin();

    // The item showing a visible row (0 = top) once the reel has stopped; null when none.
    SpinItem* getSpinItemByRow(int row) const;
    int getSpinItemIndexInSpinItems(int row) const;
    void replaceNonStackedSpinItemOnRow(const SimulationTile& tile, int row);
    void expand(const ExpandedTile& expandedTile);
    void updateCurrentXpPerRuby(int experience) { m_experiencePerRuby = experience; }
    // An instant action that changes the reel background for the mode (nothing when the level
    // has no view for it).
    engine::RefPtr<engine::FiniteTimeAction> getReelBgAnimation(GameMode mode);
    engine::Vec2 getReelCenterPosition() const;
    int getRowCount() const { return m_rows; }
    // A new sprite showing the background's picture; null without a background.
    engine::RefPtr<engine::Sprite> getReelBg() const;

    State getState() const { return m_state; }
    int getReelIndex() const { return m_reelIndex; }
    int getCellCount() const { return m_cellCount; }
    const std::deque<SpinItem*>& getSpinItems() const { return m_items; }
    engine::ClippingNode* getItemsNode() const { return m_clipper.get(); }
    engine::Sprite* getReelBackground() const { return m_reelBackground.get(); }

    void update(float dt) override;

    using engine::Node::init;
    bool init(int reelIndex, engine::Sprite* reelBackground, const SpinlineData& data,
              Spinner& spinner, SoundEngine& soundEngine, const LevelAssetsData& levelAssets,
              std::shared_ptr<SpinItemFactory> factory);

protected:
    ~SpinLine() override = default;

private:
    void generateTileAtTop();
    void addSimulationTileAtTop(const SimulationTile& tile);
    void removeBottomItem();
    void completeStop();
    int topRowIndex() const;
    float cellHeight() const { return m_cellSize.height; }

    float m_centerX = 0.0f;
    float m_bottomY = 0.0f;
    float m_firstRowY = 0.0f;
    float m_aboveTopRowY = 0.0f;
    engine::Size m_reelSize;
    std::vector<float> m_rowOffsets;
    engine::Size m_cellSize;
    int m_reelIndex = 0;
    int m_cellCount = 0;
    engine::RefPtr<engine::Sprite> m_reelBackground;
    int m_rows = 0;
    Spinner* m_spinner = nullptr;
    SoundEngine* m_soundEngine = nullptr;
    engine::RefPtr<engine::ClippingNode> m_clipper;
    State m_state = IDLE;
    std::deque<SpinItem*> m_items;  // bottom first; each is a child of m_clipper
    int m_experiencePerRuby = 0;
    const LevelAssetsData* m_levelAssets = nullptr;
    std::shared_ptr<SpinItemFactory> m_factory;
};
