/*
 * Runs the reels of a slot grid and draws what lies over them: expansions, sticky tiles, skeleton
 * animations and win borders, each in its own child layer. A spin goes from `startSpin` through a
 * timer to `stopSpin`, which stops the reels in turn; every stop event is counted, and the last
 * one sends the spin-ended event. The win methods then place skeletons and borders over the items,
 * hiding the items that a skeleton replaces. `clearAnimationsAndStopSounds` undoes this. Positions
 * pass through world space because the reel layout and these layers may sit in different branches
 * of the scene.
 */
#include "game/reels/GridLayer.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/Actions.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/sprites/DrawNode.h"
#include "game/events/CustomEvents.h"
#include "game/reels/MissingContent.h"
#include "game/reels/ReelSounds.h"
#include "game/reels/WinAnimationTypes.h"
#include "game/sound/SoundsHandler.h"

namespace {
// Both stop timers use this key, which lets `stopAllSpins` cancel the regular one and put a
// shorter one in its place.
const char* const STOP_SPIN_KEY = "GridLayer::stopSpin";

// A zero-length action for callers that need something to run even when there is nothing to do.
engine::RefPtr<engine::FiniteTimeAction> nothing() {
    return engine::DelayTime::create(0.0f);
}
}  // namespace

engine::RefPtr<GridLayer> GridLayer::create(std::shared_ptr<SlotGridStructure> gridStructure,
                                            std::vector<SpinLine*> spinLines,
                                            GridAnimationManager& gridAnimationManager,
                                            Spinner& spinner, SoundEngine& soundEngine,
                                            const LevelAssetsData& levelAssets,
                                            std::shared_ptr<SpinItemFactory> spinItemFactory) {
    return engine::createInitialized<GridLayer>(std::move(gridStructure), std::move(spinLines),
                                                gridAnimationManager, spinner, soundEngine,
                                                levelAssets, std::move(spinItemFactory));
}

bool GridLayer::init(std::shared_ptr<SlotGridStructure> gridStructure,
                     std::vector<SpinLine*> spinLines, GridAnimationManager& gridAnimationManager,
                     Spinner& spinner, SoundEngine& soundEngine, const LevelAssetsData& levelAssets,
                     std::shared_ptr<SpinItemFactory> spinItemFactory) {
    if (!engine::Layer::init() || !gridStructure || !spinItemFactory) {
        return false;
    }
    m_gridStructure = std::move(gridStructure);
    m_cellSize = m_gridStructure->getCellSize();
    m_layout = m_gridStructure->getSpinlineLayout();
    m_spinLines = std::move(spinLines);
    m_gridAnimationManager = &gridAnimationManager;
    m_spinner = &spinner;
    m_soundEngine = &soundEngine;
    m_levelAssets = &levelAssets;
    m_spinItemFactory = std::move(spinItemFactory);
    m_invertedPositions = m_gridStructure->getInvertedGridPositionMatrix();

    m_expansionLayer = engine::Node::create();
    m_stickyLayer = engine::ClippingNode::create();
    m_customAnimationLayer = engine::ClippingNode::create();
    m_borderLayer = engine::ClippingNode::create();
    // Children are drawn in the order they are added, so expansions lie lowest and win borders on
    // top.
    addChild(m_expansionLayer);
    addChild(m_stickyLayer);
    addChild(m_customAnimationLayer);
    addChild(m_borderLayer);
    updateStencils();

    m_spinner->getTensionDetector().setTensionSequenceEnabled(levelAssets.hasTensionSequence);
    // A value of 1 or less leaves the spinner's multiplier as it is.
    if (levelAssets.teaserStrip > 1.0f) {
        m_spinner->setTeaserStripMultiplier(levelAssets.teaserStrip);
    }
    // The callback uses a plain `this`, so the id is kept and the destructor removes the listener;
    // otherwise an event could reach a destroyed layer.
    m_listeners.push_back(getEventDispatcher().addCustomEventListener(
        events::SPINLINE_STOPPED, [this](engine::EventCustom&) { onSpinlineStopped(); }, 1));
    // Sticky tiles that already exist get views built from their own slot tile, not from the
    // simulation grid.
    addStickyTileViews(true);
    return true;
}

GridLayer::~GridLayer() {
    for (engine::ListenerId id : m_listeners) {
        getEventDispatcher().removeEventListener(id);
    }
}

void GridLayer::onExit() {
    // The animation manager lives on with the process; the views it keeps are this scene's.
    m_gridAnimationManager->stopAllWinAnimations();
    m_gridAnimationManager->stopAllWinBorderAnimations();
    m_gridAnimationManager->clearSpinItemToSpineAnimationMapping();
    engine::Layer::onExit();
}

void GridLayer::onEnter() {
    engine::Layer::onEnter();
    // The layout may have moved since creation (it is placed after this layer is made).
    updateStencils();
    // Not from inside onEnter: the parent may be walking its children right now.
    scheduleOnce([this](float) { keepReelsBelow(); }, 0.0f, "GridLayer::keepReelsBelow");
}

// Climbs from the reel layout to the ancestor that shares this layer's parent, because only
// siblings can be reordered against each other. Nothing is done when there is no such ancestor or
// when the layout lies inside this layer.
void GridLayer::keepReelsBelow() {
    engine::Node* parent = getParent();
    engine::Node* branch = m_layout;
    while (branch != nullptr && branch->getParent() != parent) {
        branch = branch->getParent();
    }
    if (parent == nullptr || branch == nullptr || branch == this) {
        return;
    }
    const auto& siblings = parent->getChildren();
    const auto position = [&](const engine::Node* node) {
        return std::find_if(siblings.begin(), siblings.end(),
                            [node](const engine::RefPtr<engine::Node>& child) {
                                return child.get() == node;
                            }) -
               siblings.begin();
    };
    if (position(branch) > position(this)) {
        // The reels drawn over this layer would hide the sticky views, skeletons and borders.
        parent->reorderChild(branch, getLocalZOrder() - 1);
        updateStencils();
    }
}

// Goes from the layout through world space to `target`, so it holds wherever the two nodes stand
// in the scene. Without a layout the point is taken as a world point already.
engine::Vec2 GridLayer::layoutToNode(const engine::Vec2& layoutPoint,
                                     const engine::Node* target) const {
    const engine::Vec2 world =
        m_layout != nullptr ? m_layout->convertToWorldSpace(layoutPoint) : layoutPoint;
    return target->convertToNodeSpace(world);
}

// A position off the grid comes out as the layout's origin, not as an error, so check `isOnGrid`
// first where that matters.
engine::Vec2 GridLayer::cellCentreIn(const TilePosition& position,
                                     const engine::Node* target) const {
    return layoutToNode(getInvertedGridPosition(position.reel, position.row), target);
}

// Limits the sticky, skeleton and border layers to the reel window, so that moving or oversized
// views do not show above or below it. The expansion layer is not clipped. Without reels the
// regions stay unchanged. It has to run again whenever the layout or this layer moves, since the
// regions are computed from their present positions.
void GridLayer::updateStencils() {
    if (m_spinLines.empty() || m_spinLines.front() == nullptr) {
        return;
    }
    const SpinLine* first = m_spinLines.front();
    const engine::Node* firstParent = first->getParent();
    const engine::Vec2 reelBottom = firstParent != nullptr
                                        ? firstParent->convertToWorldSpace(first->getPosition())
                                        : first->getPosition();
    const std::vector<SpinlineData> data = m_gridStructure->getSpinlineData();
    const float reelHeight = data.empty() ? 0.0f : data.front().reelSize.height;
    for (engine::ClippingNode* layer :
         {m_stickyLayer.get(), m_customAnimationLayer.get(), m_borderLayer.get()}) {
        const float y0 = layer->convertToNodeSpace(reelBottom).y;
        const float left =
            layoutToNode(engine::Vec2(m_gridStructure->getGridLeftEdgeX(), 0.0f), layer).x;
        const float right =
            layoutToNode(engine::Vec2(m_gridStructure->getGridRightEdgeX(), 0.0f), layer).x;
        // The region is half a cell wider than the grid on both sides: edges at 100 and 500 with
        // 100 wide cells give x = 50 and a width of 500, ending at 550.
        layer->setClippingRegion(engine::Rect(left - m_cellSize.width * 0.5f, y0,
                                              right - left + m_cellSize.width, reelHeight));
    }
}

SpinLine* GridLayer::reelAt(int reel) const {
    if (reel < 0 || reel >= static_cast<int>(m_spinLines.size())) {
        return nullptr;
    }
    return m_spinLines[static_cast<std::size_t>(reel)];
}

// The row limit is read per reel, so reels may have different heights. The reel is tested first
// because it indexes the matrix.
bool GridLayer::isOnGrid(const TilePosition& position) const {
    return position.reel >= 0 && position.reel < static_cast<int>(m_invertedPositions.size()) &&
           position.row >= 0 &&
           position.row < static_cast<int>(m_invertedPositions[position.reel].size());
}

// --- spinning ------------------------------------------------------------------------------

void GridLayer::startSpin() {
    // Sticky views are settled before the reels move: expired ones are handed to the reel items
    // under them and leave with those, the others start moving to their new cells.
    updateStickyTiles();
    for (SpinLine* reel : m_spinLines) {
        reel->startSpin();
    }
    m_gridStatus = SPINNING;
    m_quickStop = false;
    m_stoppedReels = 0;
    // Reels stop by this timer unless `stopAllSpins` replaces it with a shorter one.
    scheduleOnce([this](float dt) { stopSpin(dt); }, STOP_DELAY, STOP_SPIN_KEY);
}

// Works only while the status is SPINNING. Once `stopSpin` has set STOPPING, or after a first
// early stop, further calls change nothing, so the stop sequence cannot be started twice.
void GridLayer::stopAllSpins() {
    if (m_gridStatus != SPINNING) {
        return;
    }
    m_gridStatus = STOPPING;
    m_quickStop = true;
    unschedule(STOP_SPIN_KEY);
    scheduleOnce([this](float dt) { stopSpin(dt); }, EARLY_STOP_DELAY, STOP_SPIN_KEY);
}

// Builds one sequence of waits and stops, so the delays add up: reel i stops after the sum of its
// own wait and those of the reels before it, and the first reel waits a step too.
void GridLayer::stopSpin(float /*dt*/) {
    m_gridStatus = STOPPING;
    const float step = m_quickStop ? QUICK_REEL_STOP_STEP : REEL_STOP_STEP;
    const int tensionReel = m_spinner->getTensionDetector().getReelPosition();
    std::vector<engine::RefPtr<engine::FiniteTimeAction>> steps;
    for (int i = 0; i < static_cast<int>(m_spinLines.size()); ++i) {
        // From the tension reel on, the long step applies even in a quick stop. With five reels
        // and tension at 3, reels 0 to 2 use the normal or quick step and reels 3 and 4 the
        // tension step. A position of -1 means no tension.
        const bool afterTension = tensionReel != -1 && i >= tensionReel;
        steps.push_back(engine::DelayTime::create(afterTension ? TENSION_REEL_STOP_STEP : step));
        SpinLine* reel = m_spinLines[static_cast<std::size_t>(i)];
        steps.push_back(engine::CallFunc::create([reel]() { reel->stopSpin(); }));
    }
    if (!steps.empty()) {
        runAction(engine::Sequence::create(std::move(steps)));
    }
}

// The count is raised before the tension check, because that check uses it as the index of the
// next reel to stop.
void GridLayer::onSpinlineStopped() {
    ++m_stoppedReels;
    playTensionSequenceAnimation();
    if (m_stoppedReels == static_cast<int>(m_spinLines.size())) {
        // Status and counter are reset before the event goes out, so a listener that starts the
        // next spin at once does not have its values overwritten here.
        m_gridStatus = STOPPED;
        m_borderLayer->removeAllChildren();
        m_stoppedReels = 0;
        getEventDispatcher().dispatchCustomEvent(events::SPIN_ENDED_EVENT);
    }
}

// Moves the tension effect to the reel that will stop next. With tension at 3 on five reels, the
// third stop starts it on reel 3, the fourth ends that sound and starts it on reel 4, and the
// fifth only plays the finish. The number of stopped reels serves as the next reel's index, which
// relies on the reels stopping in index order.
void GridLayer::playTensionSequenceAnimation() {
    const int tensionReel = m_spinner->getTensionDetector().getReelPosition();
    const int stopped = m_stoppedReels;
    if (tensionReel == -1 || stopped < tensionReel) {
        return;
    }
    m_borderLayer->removeAllChildren();
    SoundsHandler& sounds = SoundsHandler::getInstance();
    // At the first tension reel no earlier effect is running, so there is no sound to stop and no
    // finish to play.
    if (stopped != tensionReel) {
        if (ReelSounds::tensionSoundId(*m_soundEngine) != -1) {
            sounds.stopSfx(ReelSounds::tensionSoundId(*m_soundEngine));
            ReelSounds::setTensionSoundId(*m_soundEngine, -1);
        }
        sounds.playSfx(ReelSounds::tensionFinish(*m_soundEngine), false);
    }
    SpinLine* next = reelAt(stopped);
    // After the last reel there is no next one: the old effect has been removed and its sound
    // ended, and nothing new starts.
    if (next == nullptr) {
        return;
    }
    const engine::Vec2 centre = layoutToNode(next->getReelCenterPosition(), m_borderLayer.get());
    m_gridAnimationManager->getSlotAnimationBank().createSkeletonAnimation(
        m_levelAssets->tensionSequence, centre, m_borderLayer.get(), -1,
        "loop_" + std::to_string(next->getRowCount()), true);
    // The id is stored with the sound engine so that the next stop can end this sound.
    ReelSounds::setTensionSoundId(*m_soundEngine,
                                  sounds.playSfx(ReelSounds::tensionStart(*m_soundEngine), false));
}

// --- lookups -------------------------------------------------------------------------------

SpinItem* GridLayer::getSpinItem(int reel, int row) const {
    const SpinLine* line = reelAt(reel);
    return line != nullptr ? line->getSpinItemByRow(row) : nullptr;
}

// A sticky view covers the reel item at its position, so it is searched first. Win effects,
// borders and skeletons therefore act on the tile the player sees.
SpinItem* GridLayer::getSpinItemAtPosition(const TilePosition& position) const {
    for (const StickyTileAndSpinItemPair& pair : m_stickyViews) {
        if (pair.stickyTile->position == position) {
            return pair.spinItem.get();
        }
    }
    return getSpinItem(position.reel, position.row);
}

engine::Vec2 GridLayer::getInvertedGridPosition(int reel, int row) const {
    if (!isOnGrid(TilePosition{reel, row})) {
        return engine::Vec2();
    }
    return m_invertedPositions[static_cast<std::size_t>(reel)][static_cast<std::size_t>(row)];
}

void GridLayer::replaceNonStackedSpinItemAtPosition(const SimulationTile& tile,
                                                    const TilePosition& position) {
    if (SpinLine* reel = reelAt(position.reel)) {
        reel->replaceNonStackedSpinItemOnRow(tile, position.row);
    }
}

void GridLayer::updateCurrentXpPerRuby(int experience) {
    for (SpinLine* reel : m_spinLines) {
        reel->updateCurrentXpPerRuby(experience);
    }
}

// --- sticky tiles --------------------------------------------------------------------------

void GridLayer::addStickyTileViews(bool fromSlotTile) {
    const SimulationGrid& grid = m_spinner->getSimulationGrid();
    for (const std::shared_ptr<StickySlotTile>& sticky :
         m_spinner->getStickyTileProcessor().getStickyDataArray()) {
        // Views are matched by the identity of the shared sticky object, not by position, so
        // repeated calls add views only for new stickies, and two stickies are kept apart even if
        // they meet on one cell.
        const bool hasView = std::any_of(
            m_stickyViews.begin(), m_stickyViews.end(),
            [&](const StickyTileAndSpinItemPair& pair) { return pair.stickyTile == sticky; });
        if (hasView || !isOnGrid(sticky->position)) {
            continue;
        }
        engine::RefPtr<SpinItem> item;
        if (fromSlotTile) {
            item = m_spinItemFactory->createSpinItemFromSlotTile(sticky->slotTile,
                                                                 sticky->position.reel, -1);
        } else {
            // If a mystery tile is recorded for the position, its tile is used in preference to
            // the one in the simulation grid.
            const std::vector<MysteryTileData>& mysteries = grid.getMysteryDataArray();
            const auto mystery = std::find_if(
                mysteries.begin(), mysteries.end(),
                [&](const MysteryTileData& m) { return m.position == sticky->position; });
            const SimulationTile& tile = mystery != mysteries.end()
                                             ? mystery->tile
                                             : grid.getSimulationTileByPosition(sticky->position);
            item = m_spinItemFactory->createSpinItemFromSimulationTile(tile, sticky->position.reel,
                                                                       -1);
        }
        if (!item) {
            continue;
        }
        item->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        item->setPosition(cellCentreIn(sticky->position, m_stickyLayer.get()));
        const engine::Size size = item->getContentSize();
        // Each axis is scaled separately to fill the cell, so a 200 x 100 item in a 100 x 100 cell
        // gets 0.5 and 1. An item without a size keeps its scale, which avoids a division by zero.
        if (size.width > 0.0f && size.height > 0.0f) {
            item->setScale(m_cellSize.width / size.width, m_cellSize.height / size.height);
        }
        m_stickyLayer->addChild(item);
        m_stickyViews.push_back({sticky, item});
    }
}

// Expired views go first, so the move step handles only stickies that are still in force.
void GridLayer::updateStickyTiles() {
    removeExpiredStickyTileViews();
    moveStickyTileViews();
}

// A view has expired when its sticky object is no longer in the processor's list. It is not simply
// deleted: it becomes a child of the reel item at the same position, keeping its place on the
// screen. If there is no such item it just disappears.
void GridLayer::removeExpiredStickyTileViews() {
    const auto& current = m_spinner->getStickyTileProcessor().getStickyDataArray();
    for (auto it = m_stickyViews.begin(); it != m_stickyViews.end();) {
        if (std::find(current.begin(), current.end(), it->stickyTile) != current.end()) {
            ++it;
            continue;
        }
        SpinItem* view = it->spinItem.get();
        SpinItem* carrier =
            getSpinItem(it->stickyTile->position.reel, it->stickyTile->position.row);
        // The world position must be read before the view is detached, because it depends on the
        // old parent.
        const engine::Vec2 world = view->getParent() != nullptr
                                       ? view->getParent()->convertToWorldSpace(view->getPosition())
                                       : view->getPosition();
        engine::RefPtr<SpinItem> keep = it->spinItem;
        view->stopAllActions();
        view->removeFromParent();
        if (carrier != nullptr) {
            // It rides out with the reel item under it on the next spin.
            view->setPosition(carrier->convertToNodeSpace(world));
            // The view now inherits the carrier's scale, so its own is divided by it: 0.8 under a
            // carrier at 0.5 becomes 1.6 and looks the same size. A carrier scale of zero counts
            // as 1.
            const float carrierScaleX = carrier->getScaleX() != 0.0f ? carrier->getScaleX() : 1.0f;
            const float carrierScaleY = carrier->getScaleY() != 0.0f ? carrier->getScaleY() : 1.0f;
            view->setScale(view->getScaleX() / carrierScaleX, view->getScaleY() / carrierScaleY);
            carrier->addChild(keep);
        }
        it = m_stickyViews.erase(it);
    }
}

// Slides each view from where it is to the cell its sticky now has. The two axes are separate
// actions run together, since a sticky may wrap on one axis and not on the other.
void GridLayer::moveStickyTileViews() {
    const engine::Node* layer = m_stickyLayer.get();
    const float halfW = m_cellSize.width * 0.5f;
    const float halfH = m_cellSize.height * 0.5f;
    // The bounds are the centres of the outermost cells, not the grid's edges, because the views
    // are positioned by their centres.
    const engine::Vec2 topLeft =
        layoutToNode(engine::Vec2(m_gridStructure->getGridLeftEdgeX() + halfW,
                                  m_gridStructure->getGridTopEgdeY() - halfH),
                     layer);
    const engine::Vec2 bottomRight =
        layoutToNode(engine::Vec2(m_gridStructure->getGridRightEdgeX() - halfW,
                                  m_gridStructure->getGridBottomEgdeY() + halfH),
                     layer);
    const std::pair<float, float> horizontal{topLeft.x, bottomRight.x};
    const std::pair<float, float> vertical{topLeft.y, bottomRight.y};
    for (const StickyTileAndSpinItemPair& pair : m_stickyViews) {
        const StickySlotTile& sticky = *pair.stickyTile;
        if (!isOnGrid(sticky.position)) {
            continue;
        }
        const engine::Vec2 from = pair.spinItem->getPosition();
        const engine::Vec2 to = cellCentreIn(sticky.position, layer);
        // A wrapped sticky may end on the cell it started from and still has to travel to the edge
        // and back, so the "already there" test applies only without a wrap.
        const bool bounced = sticky.reelDisplacement.wrapped || sticky.rowDisplacement.wrapped;
        if (!bounced && std::fabs(from.x - to.x) < 0.01f && std::fabs(from.y - to.y) < 0.01f) {
            continue;
        }
        pair.spinItem->stopAllActions();
        pair.spinItem->runAction(engine::Spawn::create(
            createMoveAction(sticky.reelDisplacement, horizontal, from.x, to.x, false),
            createMoveAction(sticky.rowDisplacement, vertical, from.y, to.y, true)));
    }
}

// Returns the movement along one axis. Without a wrap it is a single straight move; with one it
// goes to the edge in the direction of the step and from there back to the target. Both forms last
// the same total time, the number of reels times CELL_MOVE_TIME, so the two axes finish together.
// `MoveBy` is used because each axis must leave the other's coordinate alone.
engine::RefPtr<engine::FiniteTimeAction> GridLayer::createMoveAction(
    const StickyDisplacement& displacement, std::pair<float, float> bounds, float from, float to,
    bool vertical) const {
    const float total = static_cast<float>(m_spinLines.size()) * CELL_MOVE_TIME;
    auto along = [vertical](float distance) {
        return vertical ? engine::Vec2(0.0f, distance) : engine::Vec2(distance, 0.0f);
    };
    if (!displacement.wrapped || displacement.step == 0) {
        return engine::MoveBy::create(total, along(to - from));
    }
    // A positive step heads for the second bound, which is the right on the horizontal axis and
    // the bottom on the vertical one.
    const float edge = displacement.step > 0 ? bounds.second : bounds.first;
    const float out = std::fabs(from - edge);
    const float back = std::fabs(to - edge);
    const float sum = out + back;
    // Time is shared out by distance to keep the speed even: from 300 to an edge at 400 and back
    // to 100 is 100 out and 300 back, so the way out gets a quarter of the time. If both distances
    // are zero the time is halved, which avoids dividing by zero.
    const float outTime = sum > 0.0f ? total * out / sum : total * 0.5f;
    return engine::Sequence::create(engine::MoveBy::create(outTime, along(edge - from)),
                                    engine::MoveBy::create(total - outTime, along(to - edge)));
}

// --- win presentation ----------------------------------------------------------------------

bool GridLayer::isUnderExpandedTile(const TilePosition& position) const {
    const SpinLine* reel = reelAt(position.reel);
    if (reel == nullptr) {
        return false;
    }
    for (const ExpandedTile& expanded : m_spinner->getWinDetector().getExpandedTiles()) {
        // The tile's own row is not counted in `rows`, hence the + 1: on a reel of three rows an
        // expansion into two others covers it all. Per-cell expansions do not count, as they leave
        // separate items on the rows.
        if (expanded.reel == position.reel && !expanded.perCellExpansion &&
            static_cast<int>(expanded.rows.size()) + 1 >= reel->getRowCount()) {
            return true;
        }
    }
    return false;
}

// Tiles with a "Custom" view get their effect on the mapped skeleton, so
// `displayCustomWinAnimations` has to run before this for them to show one. Positions under a
// whole-reel expansion are skipped because the expansion's skeleton has its own effect.
void GridLayer::displayGenericWinAnimations(const std::vector<TilePosition>& positions) {
    for (const TilePosition& position : positions) {
        if (!isOnGrid(position) || isUnderExpandedTile(position)) {
            continue;
        }
        m_gridAnimationManager->playAnimationsForSpinItem(getSpinItemAtPosition(position));
    }
}

// Draws one border per item instead of one per position. For each item it works out the first row
// and the number of cells to enclose, then places the border from the centre of that first cell.
void GridLayer::displayWinBorderAnimations(const std::vector<TilePosition>& positions,
                                           float duration, bool loop) {
    std::vector<const SpinItem*> done;
    for (const TilePosition& position : positions) {
        SpinItem* item = isOnGrid(position) ? getSpinItemAtPosition(position) : nullptr;
        const SpinLine* reel = reelAt(position.reel);
        if (item == nullptr || reel == nullptr ||
            std::find(done.begin(), done.end(), item) != done.end()) {
            continue;  // a stack named twice in one win gets one border
        }
        done.push_back(item);
        int startRow = position.row;
        int cells = 1;
        // An item one cell high gets a border of one cell, unless an expansion covers its reel;
        // then the border runs from row 0 over the full reel.
        if (item->getHeight() == 1) {
            if (isUnderExpandedTile(position)) {
                startRow = 0;
                cells = reel->getRowCount();
            }
        } else {
            startRow = -1;
            cells = 0;
            // A stack may be partly outside the window, so its visible rows are counted instead of
            // using its height: a stack of 3 seen on rows 0 and 1 gives a start row of 0 and 2
            // cells.
            for (int row = 0; row < reel->getRowCount(); ++row) {
                if (reel->getSpinItemByRow(row) == item) {
                    startRow = startRow < 0 ? row : startRow;
                    ++cells;
                }
            }
            // A sticky view is not one of the reel's own items, so no row matches it and the
            // border falls back to the single named cell.
            if (startRow < 0) {
                startRow = position.row;
                cells = 1;
            }
        }
        const engine::Vec2 start =
            cellCentreIn(TilePosition{position.reel, startRow}, m_borderLayer.get());
        m_gridAnimationManager->playWinBorderAnimationsForSpinItem(
            m_borderLayer.get(), start, item, m_cellSize, duration, cells, 1, loop);
    }
}

// Height 1 gives an empty text and height 3 gives "_3", so the animation names become "loop" and
// "loop_3".
std::string GridLayer::getCustomAnimationNameHeightPostfix(int height) {
    std::string postfix;
    if (height > 1) {
        postfix.push_back('_');
        postfix += std::to_string(height);
    }
    return postfix;
}

// Uses the item's real place when it has a parent, since a stack or a moving sticky view may not
// be at the cell's centre. Otherwise the cell's centre is used.
engine::Vec2 GridLayer::getCustomAnimationPosition(const TilePosition& position, int height) const {
    const SpinItem* item = getSpinItemAtPosition(position);
    engine::Vec2 at;
    if (item != nullptr && item->getParent() != nullptr) {
        at = m_customAnimationLayer->convertToNodeSpace(
            item->getParent()->convertToWorldSpace(item->getPosition()));
    } else {
        at = cellCentreIn(position, m_customAnimationLayer.get());
    }
    // Raises the point from the centre of one cell to the middle of the stack: with cells 100
    // high, a height of 3 adds 100 and a height of 1 adds nothing.
    at.y += static_cast<float>(height - 1) * m_cellSize.height * 0.5f;
    return at;
}

// The view's own sound is remembered so that `stopCustomSounds` can end it; the symbol sound that
// follows is not recorded here.
void GridLayer::playCustomAnimationSfx(const SlotTileView& view) {
    if (!view.customAnimationSound.empty()) {
        m_customSoundIds.push_back(
            SoundsHandler::getInstance().playSfx(view.customAnimationSound, false));
    }
    ReelSounds::playSymbolAnimation(*m_soundEngine, view.itemKey);
}

bool GridLayer::isHidden(const SpinItem* item) const {
    return std::any_of(m_hiddenItems.begin(), m_hiddenItems.end(),
                       [item](const engine::RefPtr<SpinItem>& hidden) { return hidden == item; });
}

// The list holds a reference to each hidden item, so it can be made visible again later even if
// its reel has let it go. An item enters the list once.
void GridLayer::hideItem(SpinItem* item) {
    if (item == nullptr || isHidden(item)) {
        return;
    }
    item->setVisible(false);
    m_hiddenItems.emplace_back(item);
}

// `item` is set even when the answer is false, and is null for a position off the grid. The
// `isHidden` test keeps a stack that covers several positions from getting a second skeleton, as
// its first one has already hidden it.
bool GridLayer::wantsCustomAnimation(const TilePosition& position, SpinItem*& item) const {
    item = isOnGrid(position) ? getSpinItemAtPosition(position) : nullptr;
    return item != nullptr && item->getTileView().winAnimationId == WinAnimationId::Custom &&
           !isUnderExpandedTile(position) && !isHidden(item);
}

void GridLayer::displayCustomWinAnimations(const std::vector<TilePosition>& positions) {
    for (const TilePosition& position : positions) {
        SpinItem* item = nullptr;
        if (!wantsCustomAnimation(position, item)) {
            continue;
        }
        const SlotTileView& view = item->getTileView();
        const int height = item->getHeight();
        engine::RefPtr<engine::SkeletonAnimation> animation =
            m_gridAnimationManager->getSlotAnimationBank().createSkeletonAnimation(
                view.customAnimationFileName, getCustomAnimationPosition(position, height),
                m_customAnimationLayer.get(), position.row,
                "loop" + getCustomAnimationNameHeightPostfix(height), true);
        if (!animation) {
            continue;  // without its stand-in the tile itself stays in view
        }
        // The tile is hidden and mapped only once the skeleton exists. The mapping lets later
        // effects act on the skeleton in place of the hidden tile.
        hideItem(item);
        m_gridAnimationManager->mapSpinItemToSpineAnimation(item, animation.get());
        playCustomAnimationSfx(view);
    }
}

// Works like `displayCustomWinAnimations`, but plays a "start" animation once and then changes to
// a loop chosen by the multiplier. A stack of height 2 with multiplier 5 plays "start_2" and then
// "loop_2_x5".
void GridLayer::displayCustomMultiplierAnimations(const std::vector<TilePosition>& positions) {
    for (const TilePosition& position : positions) {
        SpinItem* item = nullptr;
        if (!wantsCustomAnimation(position, item)) {
            continue;
        }
        const SlotTileView& view = item->getTileView();
        const int height = item->getHeight();
        const std::string postfix = getCustomAnimationNameHeightPostfix(height);
        engine::RefPtr<engine::SkeletonAnimation> animation =
            m_gridAnimationManager->getSlotAnimationBank().createSkeletonAnimation(
                view.customAnimationFileName, getCustomAnimationPosition(position, height),
                m_customAnimationLayer.get(), position.row, "start" + postfix, false);
        if (!animation) {
            continue;
        }
        const SlotTile* tile = item->getTile();
        // A missing tile or multiplier flag counts as 0, which makes the loop name end in "_x0".
        const int value =
            tile != nullptr && tile->extraFlags.multiplier ? tile->extraFlags.multiplier->value : 0;
        const std::string loopName = "loop" + postfix + "_x" + std::to_string(value);
        engine::SkeletonAnimation* raw = animation.get();
        animation->setCompleteListener([raw, loopName](int, const std::string&) {
            raw->setCompleteListener(nullptr);
            raw->setAnimation(0, loopName, true);
        });
        hideItem(item);
        m_gridAnimationManager->mapSpinItemToSpineAnimation(item, animation.get());
        playCustomAnimationSfx(view);
    }
}

// Plays one reveal per mystery item and calls `done` once, after the last has finished. The count
// and the callback are shared by the listeners, since they are needed long after this method has
// returned. The items stay visible under their skeletons, so `seen`, not the hidden list, stops a
// stack from being revealed twice.
void GridLayer::displayMysteryTileAnimations(const std::vector<TilePosition>& positions,
                                             std::function<void()> done) {
    auto remaining = std::make_shared<int>(0);
    auto callback = std::make_shared<std::function<void()>>(std::move(done));
    std::vector<const SpinItem*> seen;
    std::vector<engine::RefPtr<engine::SkeletonAnimation>> created;
    for (const TilePosition& position : positions) {
        SpinItem* item = isOnGrid(position) ? getSpinItemAtPosition(position) : nullptr;
        if (item == nullptr || item->getTileView().winAnimationId != WinAnimationId::Custom ||
            std::find(seen.begin(), seen.end(), item) != seen.end()) {
            continue;
        }
        seen.push_back(item);
        const SlotTileView& view = item->getTileView();
        const int height = item->getHeight();
        engine::RefPtr<engine::SkeletonAnimation> animation =
            m_gridAnimationManager->getSlotAnimationBank().createSkeletonAnimation(
                view.customAnimationFileName, getCustomAnimationPosition(position, height),
                m_customAnimationLayer.get(), position.row,
                "loop" + getCustomAnimationNameHeightPostfix(height), false);
        if (!animation) {
            continue;
        }
        playCustomAnimationSfx(view);
        created.push_back(animation);
    }
    *remaining = static_cast<int>(created.size());
    // With nothing to reveal `done` is called at once, so a caller waiting for it is not left
    // hanging.
    if (*remaining == 0) {
        if (*callback) {
            (*callback)();
        }
        return;
    }
    // Listeners are attached only after all the skeletons are made and counted, so the count
    // cannot reach zero while some are still to come.
    for (const engine::RefPtr<engine::SkeletonAnimation>& animation : created) {
        engine::SkeletonAnimation* raw = animation.get();
        animation->setCompleteListener([raw, remaining, callback](int, const std::string&) {
            raw->setCompleteListener(nullptr);
            // The reveal is over: its last pose must not hide the tile it revealed.
            raw->removeFromParent();
            if (--*remaining == 0 && *callback) {
                (*callback)();
            }
        });
    }
}

// Ends only the effects; skeletons stay on screen and the tiles they replace stay hidden until
// `clearAnimationsAndStopSounds`.
void GridLayer::hideAllWinAnimations() {
    m_gridAnimationManager->stopAllWinAnimations();
}

void GridLayer::hideAllWinBorderAnimations() {
    m_gridAnimationManager->stopAllWinBorderAnimations();
}

// The tiles become visible again but stay in the hidden list, so `wantsCustomAnimation` still
// refuses them and no second skeleton is put over them.
void GridLayer::showCustomAnimationTileInBackground() {
    for (const engine::RefPtr<SpinItem>& item : m_hiddenItems) {
        item->setVisible(true);
    }
}

void GridLayer::stopCustomSounds() {
    for (int id : m_customSoundIds) {
        SoundsHandler::getInstance().stopSfx(id);
    }
    m_customSoundIds.clear();
}

// Returns the grid to its plain look: effects, borders, expansions and skeletons go, and hidden
// tiles come back. Sticky views are left alone, as they belong to the grid's state and not to a
// win. The mapping is dropped along with the skeletons it points to, so no later effect is played
// on a removed one.
void GridLayer::clearAnimationsAndStopSounds() {
    m_gridAnimationManager->clearSpinItemToSpineAnimationMapping();
    m_gridAnimationManager->stopAllWinAnimations();
    m_gridAnimationManager->stopAllWinBorderAnimations();
    m_expansionLayer->removeAllChildren();
    for (const engine::RefPtr<SpinItem>& item : m_hiddenItems) {
        item->setVisible(true);
    }
    m_hiddenItems.clear();
    m_customAnimationLayer->removeAllChildren();
    stopCustomSounds();
}

// --- expansions and backgrounds ------------------------------------------------------------

engine::RefPtr<engine::FiniteTimeAction> GridLayer::wholeReelExpansion(
    const ExpandedTile& expanded) {
    SpinLine* reel = reelAt(expanded.reel);
    SpinItem* item = reel != nullptr ? reel->getSpinItemByRow(expanded.row) : nullptr;
    if (item == nullptr || item->getTileView().winAnimationId != WinAnimationId::Expand) {
        return nullptr;
    }
    // The view is copied because the callbacks use it later, when `expand` may have replaced the
    // item it came from.
    const SlotTileView view = item->getTileView();
    engine::RefPtr<GridLayer> self(this);
    // The action ends as soon as the skeleton has been started; the reel itself expands later,
    // when "start" completes. Code that runs this in a sequence therefore goes on before the
    // expansion is finished. `self` keeps the layer alive as long as the action exists.
    return engine::Sequence::create(
        engine::DelayTime::create(0.01f), engine::CallFunc::create([self, expanded, view]() {
            SpinLine* line = self->reelAt(expanded.reel);
            if (line == nullptr) {
                return;
            }
            const engine::Vec2 centre =
                self->layoutToNode(line->getReelCenterPosition(), self->m_expansionLayer.get());
            engine::RefPtr<engine::SkeletonAnimation> animation =
                self->m_gridAnimationManager->getSlotAnimationBank().createSkeletonAnimation(
                    view.customAnimationFileName, centre, self->m_expansionLayer.get(), -1, "start",
                    false);
            if (!animation) {
                line->expand(expanded);  // no art: the reel still shows the expanded tiles
                return;
            }
            GridLayer* layer = self.get();
            engine::SkeletonAnimation* raw = animation.get();
            animation->setCompleteListener([layer, raw, expanded, view](int, const std::string&) {
                raw->setCompleteListener(nullptr);
                SpinLine* target = layer->reelAt(expanded.reel);
                if (target == nullptr) {
                    return;
                }
                target->expand(expanded);
                raw->setAnimation(0, "loop", true);
                // The rows are hidden after `expand`, so that it is the items then on the reel
                // that disappear behind the looping skeleton.
                for (int row = 0; row < target->getRowCount(); ++row) {
                    layer->hideItem(target->getSpinItemByRow(row));
                }
                // Going through the manager records the skeleton, so `stopAllWinAnimations` also
                // ends its effect.
                layer->m_gridAnimationManager->playAnimationEffectById(raw,
                                                                       view.customAnimationEffect);
            });
        }));
}

engine::RefPtr<engine::FiniteTimeAction> GridLayer::partialExpansion(const ExpandedTile& expanded) {
    SpinLine* reel = reelAt(expanded.reel);
    if (reel == nullptr) {
        return nullptr;
    }
    const TilePosition origin{expanded.reel, expanded.row};
    const engine::Vec2 start = cellCentreIn(origin, m_expansionLayer.get());
    const SimulationTile tile = m_spinner->getSimulationGrid().getSimulationTileByPosition(origin);
    std::vector<engine::RefPtr<engine::FiniteTimeAction>> moves;
    std::vector<engine::RefPtr<SpinItem>> copies;
    for (int row : expanded.rows) {
        engine::RefPtr<SpinItem> copy =
            m_spinItemFactory->createSpinItemFromSimulationTile(tile, expanded.reel, -1);
        if (!copy) {
            continue;
        }
        copy->setPosition(start);
        // The copies are added while the action is being built, not when it runs, so they lie over
        // the origin cell at once. An action that is built but not run leaves them there until the
        // expansion layer is cleared.
        m_expansionLayer->addChild(copy);
        copies.push_back(copy);
        // Flight time grows with distance: from row 1 to row 3 takes two CELL_MOVE_TIME, so all
        // copies move at the same speed. `TargetedAction` moves the copy whichever node runs the
        // combined action.
        const float time = static_cast<float>(std::abs(expanded.row - row)) * CELL_MOVE_TIME;
        moves.push_back(engine::TargetedAction::create(
            copy, engine::MoveTo::create(time, cellCentreIn(TilePosition{expanded.reel, row},
                                                            m_expansionLayer.get()))));
    }
    engine::RefPtr<GridLayer> self(this);
    // The reel takes on the expanded tiles before the copies are removed, so the cells do not show
    // their old tiles in between. The callback holds the copies and the layer until it has run.
    auto finish = engine::CallFunc::create([self, expanded, copies]() {
        if (SpinLine* line = self->reelAt(expanded.reel)) {
            line->expand(expanded);
        }
        for (const engine::RefPtr<SpinItem>& copy : copies) {
            copy->removeFromParent();
        }
    });
    engine::RefPtr<engine::FiniteTimeAction> grow =
        moves.empty() ? engine::RefPtr<engine::FiniteTimeAction>(finish)
                      : engine::Sequence::create(engine::Spawn::create(std::move(moves)), finish);
    const int rows = reel->getRowCount();
    // One sound per cell of the longest possible way: on 4 rows from row 1 that is max(1, 2) = 2
    // sounds, spaced CELL_MOVE_TIME apart. A reel of one row gives 0 and gets no sound.
    const int soundCount = std::max(std::abs(expanded.row), std::abs(rows - 1 - expanded.row));
    if (soundCount <= 0) {
        return grow;
    }
    SoundEngine* soundEngine = m_soundEngine;
    auto sound = engine::Sequence::create(engine::CallFunc::create([soundEngine]() {
                                              SoundsHandler::getInstance().playSfx(
                                                  ReelSounds::expandingSingle(*soundEngine), false);
                                          }),
                                          engine::DelayTime::create(CELL_MOVE_TIME));
    return engine::Spawn::create(grow,
                                 engine::Repeat::create(sound, static_cast<unsigned>(soundCount)));
}

// Joins the expansions of all reels into one action that runs them together. Building it already
// places the copies for per-cell expansions, so call it once per win and run the result.
// Expansions that yield no action are left out, and if none remain a zero-length action is
// returned, never null.
engine::RefPtr<engine::FiniteTimeAction> GridLayer::getExpansionAction() {
    std::vector<engine::RefPtr<engine::FiniteTimeAction>> parts;
    for (const ExpandedTile& expanded : m_spinner->getWinDetector().getExpandedTiles()) {
        engine::RefPtr<engine::FiniteTimeAction> part =
            expanded.perCellExpansion ? partialExpansion(expanded) : wholeReelExpansion(expanded);
        if (part) {
            parts.push_back(part);
        }
    }
    return parts.empty() ? nothing() : engine::Spawn::create(std::move(parts));
}

// The reels change their backgrounds together, so the action lasts as long as the slowest of them.
// Without reels it is a zero-length action.
engine::RefPtr<engine::FiniteTimeAction> GridLayer::getSpinlineBgUpdateAction(GameMode mode) {
    std::vector<engine::RefPtr<engine::FiniteTimeAction>> parts;
    for (SpinLine* reel : m_spinLines) {
        parts.push_back(reel->getReelBgAnimation(mode));
    }
    return parts.empty() ? nothing() : engine::Spawn::create(std::move(parts));
}
