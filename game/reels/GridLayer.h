#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/base/RefPtr.h"
#include "engine/events/EventDispatcher.h"
#include "engine/scene/Layer.h"
#include "engine/sprites/ClippingNode.h"
#include "game/levels/LevelAssetsData.h"
#include "game/reels/GridAnimationManager.h"
#include "game/reels/SlotGridStructure.h"
#include "game/reels/SpinItemFactory.h"
#include "game/reels/SpinLine.h"
#include "game/slot/Spinner.h"

class SoundEngine;

// A sticky tile of the slot engine and the view that shows it over the reels.
struct StickyTileAndSpinItemPair {
    std::shared_ptr<StickySlotTile> stickyTile;
    engine::RefPtr<SpinItem> spinItem;
};

// Drives the reels of one game scene and shows everything that happens on the tiles: the
// staggered stop (faster on an early stop, slower after a tension trigger), the end of the
// spin ("SPIN_ENDED_EVENT" once per spin, after the last "SPINLINE_STOPPED"), win effects and
// borders, skeletal tile animations, expansions, mystery reveals, sticky views and tension.
//
// The reels are children of the reel layout node, not of this layer; this layer's own
// animation layers (expansion, sticky, custom, border, in that drawing order) convert every
// reel position through world coordinates, so they line up wherever the layout node sits.
// Its views must draw over the reels: when the reel layout's branch shares this layer's parent
// and comes after it, the layer moves that branch just below itself once on screen.
//
// Everything passed to create() outlives the layer (the scene and the composition root own it);
// the grid animation manager at least until the layer has left the screen.
// Positions are (reel, row) with row 0 at the top; positions off the grid are ignored.
class GridLayer : public engine::Layer {
public:
    enum GridStatus { SPINNING = 0, STOPPING = 1, STOPPED = 2 };

    static constexpr float STOP_DELAY = 2.0f;
    static constexpr float EARLY_STOP_DELAY = 0.001f;
    static constexpr float REEL_STOP_STEP = 0.5f;
    static constexpr float QUICK_REEL_STOP_STEP = 0.2f;
    static constexpr float TENSION_REEL_STOP_STEP = 3.0f;
    static constexpr float CELL_MOVE_TIME = 0.2f;

    static engine::RefPtr<GridLayer> create(std::shared_ptr<SlotGridStructure> gridStructure,
                                            std::vector<SpinLine*> spinLines,
                                            GridAnimationManager& gridAnimationManager,
                                            Spinner& spinner, SoundEngine& soundEngine,
                                            const LevelAssetsData& levelAssets,
                                            std::shared_ptr<SpinItemFactory> spinItemFactory);

    // --- spinning ------------------------------------------------------------------------
    void startSpin();
    void stopSpin(float dt);
    // An early stop; only meaningful while spinning.
    void stopAllSpins();
    int getGridStatus() const { return m_gridStatus; }
    void onSpinlineStopped();

    // --- lookups --------------------------------------------------------------------------
    SpinItem* getSpinItem(int reel, int row) const;
    // The sticky view standing at the position, else the reel's item for the row.
    SpinItem* getSpinItemAtPosition(const TilePosition& position) const;
    // The cell centre in the reel layout's coordinates.
    engine::Vec2 getInvertedGridPosition(int reel, int row) const;
    void replaceNonStackedSpinItemAtPosition(const SimulationTile& tile,
                                             const TilePosition& position);
    void updateCurrentXpPerRuby(int experience);

    // --- sticky tiles ---------------------------------------------------------------------
    void addStickyTileViews(bool fromSlotTile);
    void updateStickyTiles();
    void removeExpiredStickyTileViews();
    void moveStickyTileViews();
    engine::RefPtr<engine::FiniteTimeAction> createMoveAction(
        const StickyDisplacement& displacement, std::pair<float, float> bounds, float from,
        float to, bool vertical) const;
    const std::vector<StickyTileAndSpinItemPair>& getStickyTileViews() const {
        return m_stickyViews;
    }

    // --- win presentation -----------------------------------------------------------------
    void displayGenericWinAnimations(const std::vector<TilePosition>& positions);
    void displayWinBorderAnimations(const std::vector<TilePosition>& positions, float duration,
                                    bool loop);
    void displayCustomWinAnimations(const std::vector<TilePosition>& positions);
    void displayCustomMultiplierAnimations(const std::vector<TilePosition>& positions);
    // `done` runs once every reveal animation has played through (at once when there is none);
    // each reveal leaves the screen when it ends, uncovering the tile that replaced the mystery.
    void displayMysteryTileAnimations(const std::vector<TilePosition>& positions,
                                      std::function<void()> done);
    void hideAllWinAnimations();
    void hideAllWinBorderAnimations();
    void clearAnimationsAndStopSounds();
    // Shows the tiles hidden behind their skeletal animations again, animations kept.
    void showCustomAnimationTileInBackground();
    void stopCustomSounds();
    void playCustomAnimationSfx(const SlotTileView& view);

    engine::RefPtr<engine::FiniteTimeAction> getExpansionAction();
    engine::RefPtr<engine::FiniteTimeAction> getSpinlineBgUpdateAction(GameMode mode);
    bool isUnderExpandedTile(const TilePosition& position) const;
    engine::Vec2 getCustomAnimationPosition(const TilePosition& position, int height) const;
    static std::string getCustomAnimationNameHeightPostfix(int height);

    void playTensionSequenceAnimation();

    // --- inspection -----------------------------------------------------------------------
    const std::vector<SpinLine*>& getSpinLines() const { return m_spinLines; }
    engine::Node* getExpansionLayer() const { return m_expansionLayer.get(); }
    engine::ClippingNode* getStickyLayer() const { return m_stickyLayer.get(); }
    engine::ClippingNode* getCustomAnimationLayer() const { return m_customAnimationLayer.get(); }
    engine::ClippingNode* getBorderLayer() const { return m_borderLayer.get(); }
    const std::vector<engine::RefPtr<SpinItem>>& getHiddenItems() const { return m_hiddenItems; }
    bool isQuickStop() const { return m_quickStop; }

    void onEnter() override;
    // Leaving the screen stops and forgets the effects, borders and skeletons the grid
    // animation manager keeps for this layer.
    void onExit() override;

    using engine::Layer::init;
    bool init(std::shared_ptr<SlotGridStructure> gridStructure, std::vector<SpinLine*> spinLines,
              GridAnimationManager& gridAnimationManager, Spinner& spinner,
              SoundEngine& soundEngine, const LevelAssetsData& levelAssets,
              std::shared_ptr<SpinItemFactory> spinItemFactory);

protected:
    ~GridLayer() override;

private:
    SpinLine* reelAt(int reel) const;
    bool isOnGrid(const TilePosition& position) const;
    // A point of the reel layout in the coordinates of `target` (one of this layer's layers).
    engine::Vec2 layoutToNode(const engine::Vec2& layoutPoint, const engine::Node* target) const;
    engine::Vec2 cellCentreIn(const TilePosition& position, const engine::Node* target) const;
    void updateStencils();
    void keepReelsBelow();
    bool isHidden(const SpinItem* item) const;
    void hideItem(SpinItem* item);
    // The custom-animation selection shared by wins and multipliers.
    bool wantsCustomAnimation(const TilePosition& position, SpinItem*& item) const;
    engine::RefPtr<engine::FiniteTimeAction> wholeReelExpansion(const ExpandedTile& expanded);
    engine::RefPtr<engine::FiniteTimeAction> partialExpansion(const ExpandedTile& expanded);

    std::shared_ptr<SlotGridStructure> m_gridStructure;
    engine::Size m_cellSize;
    engine::Node* m_layout = nullptr;
    std::vector<SpinLine*> m_spinLines;
    bool m_quickStop = false;
    int m_stoppedReels = 0;
    int m_gridStatus = STOPPED;
    GridAnimationManager* m_gridAnimationManager = nullptr;
    Spinner* m_spinner = nullptr;
    SoundEngine* m_soundEngine = nullptr;
    const LevelAssetsData* m_levelAssets = nullptr;
    std::shared_ptr<SpinItemFactory> m_spinItemFactory;
    SlotGridStructure::PositionMatrix m_invertedPositions;
    engine::RefPtr<engine::Node> m_expansionLayer;
    engine::RefPtr<engine::ClippingNode> m_stickyLayer;
    engine::RefPtr<engine::ClippingNode> m_customAnimationLayer;
    engine::RefPtr<engine::ClippingNode> m_borderLayer;
    std::vector<engine::ListenerId> m_listeners;
    std::vector<int> m_customSoundIds;
    std::vector<StickyTileAndSpinItemPair> m_stickyViews;
    std::vector<engine::RefPtr<SpinItem>> m_hiddenItems;
};
