/*
 * Scrolls a column of items down, keeps it filled from the top and brings it to rest on the spin
 * result. init lays down filler and startSpin schedules update, which does the scrolling and
 * refilling. stopSpin stacks the result column on top, and update waits for it to come down before
 * completeStop eases it into place. The deque runs bottom to top and m_cellCount is the sum of its
 * item heights; row lookup depends on both, so a change to one must keep the other in step.
 */
#include "game/reels/SpinLine.h"

#include <cmath>

#include "engine/actions/Actions.h"
#include "engine/sprites/DrawNode.h"
#include "game/events/CustomEvents.h"
#include "game/reels/MissingContent.h"
#include "game/reels/ReelSounds.h"
#include "game/sound/SoundsHandler.h"

engine::RefPtr<SpinLine> SpinLine::createSpinLine(int reelIndex, engine::Sprite* reelBackground,
                                                  const SpinlineData& data, Spinner& spinner,
                                                  SoundEngine& soundEngine,
                                                  const LevelAssetsData& levelAssets,
                                                  std::shared_ptr<SpinItemFactory> factory) {
    return engine::createInitialized<SpinLine>(reelIndex, reelBackground, data, spinner,
                                               soundEngine, levelAssets, std::move(factory));
}

bool SpinLine::init(int reelIndex, engine::Sprite* reelBackground, const SpinlineData& data,
                    Spinner& spinner, SoundEngine& soundEngine, const LevelAssetsData& levelAssets,
                    std::shared_ptr<SpinItemFactory> factory) {
    if (!factory) {
        return false;
    }
    m_centerX = data.centerX;
    m_bottomY = data.bottomY;
    m_firstRowY = data.firstRowY;
    m_aboveTopRowY = data.aboveTopRowY;
    m_reelSize = data.reelSize;
    m_rowOffsets = data.rowOffsets;
    m_cellSize = data.cellSize;
    m_reelIndex = reelIndex;
    m_reelBackground = reelBackground;
    m_rows = data.rows;
    m_spinner = &spinner;
    m_soundEngine = &soundEngine;
    m_levelAssets = &levelAssets;
    m_factory = std::move(factory);

    engine::RefPtr<engine::DrawNode> stencil = engine::DrawNode::create();
    stencil->drawSolidRect(engine::Vec2(-0.5f * m_cellSize.width, 0.0f),
                           engine::Vec2(0.5f * m_cellSize.width, m_reelSize.height),
                           engine::Color4B{255, 255, 255, 255});
    m_clipper = engine::ClippingNode::create(stencil);
    addChild(m_clipper);

    // Fills one cell more than the visible rows, so that the cell above the top row is covered:
    // with 3 rows it stops at 4 cells, or later when the last item is a stack.
    while (m_cellCount <= m_rows) {
        const int before = m_cellCount;
        generateTileAtTop();
        if (m_cellCount == before) {
            break;  // the mode has no tiles: an empty reel rather than an endless loop
        }
    }
    return true;
}

int SpinLine::topRowIndex() const {
    return std::max(0, m_spinner->getSimulationGrid().getTopRowIndex());
}

void SpinLine::generateTileAtTop() {
    const SimulationTile drawn =
        m_factory->getPresentationTileGenerator().generateSimulationTile(true);
    if (drawn.slotTile == nullptr) {
        return;
    }
    // Such a tile is drawn with a height but shown as separate one-cell items: a draw of height 3
    // adds three items and 3 cells.
    if (drawn.slotTile->extraFlags.stackedSingle) {
        for (int i = 0; i < drawn.height; ++i) {
            addSimulationTileAtTop(SimulationTile{drawn.slotTile, 1, drawn.hasMultiplier});
        }
        return;
    }
    addSimulationTileAtTop(drawn);
}

void SpinLine::addSimulationTileAtTop(const SimulationTile& tile) {
    engine::RefPtr<SpinItem> item =
        m_factory->createSpinItemFromSimulationTile(tile, m_reelIndex, m_experiencePerRuby);
    if (!item) {
        return;
    }
    // An item sits at the centre of its bottom cell, so the next goes one cell above the last
    // one's top cell. With 100-point cells, a stack of 3 at y 50 has its top cell at 250 and the
    // next item starts at 350.
    const float y =
        m_items.empty() ? m_firstRowY : m_items.back()->getTopCellPositionY() + cellHeight();
    m_cellCount += item->getHeight();
    item->setPosition(0.0f, y);
    m_items.push_back(item.get());
    m_clipper->addChild(item);
}

void SpinLine::removeBottomItem() {
    SpinItem* bottom = m_items.front();
    // The height is read and the entry dropped before the item leaves its parent; the deque holds
    // plain pointers, so afterwards the item may be gone.
    m_cellCount -= bottom->getHeight();
    m_items.pop_front();
    bottom->removeFromParent();
}

void SpinLine::startSpin() {
    m_state = SPINNING;
    scheduleUpdate();
}

void SpinLine::stopSpin() {
    m_state = STOPPING;
    const SimulationGrid& grid = m_spinner->getSimulationGrid();
    if (m_reelIndex >= grid.getReelsCount()) {
        return;
    }
    // Each tile lands on top of the one before, so going from the highest index down to 0 leaves
    // tile 0 as the topmost item.
    for (int n = grid.getSimulationTilesCount(m_reelIndex) - 1; n >= 0; --n) {
        addSimulationTileAtTop(grid.getSimulationTile(m_reelIndex, n));
    }
}

void SpinLine::update(float dt) {
    if (m_state == IDLE) {
        return;
    }
    for (SpinItem* item : m_items) {
        item->setPositionY(item->getPositionY() - dt * SPIN_SPEED);
    }
    const float h = cellHeight();
    const int t = topRowIndex();
    // One long frame can move the column by several cells, so the checks repeat until a pass
    // changes nothing.
    bool changed = true;
    while (changed && !m_items.empty()) {
        changed = false;
        // An item goes once its top cell is a full cell below the bottom row. The last item is
        // kept, because new ones are placed relative to it.
        if (m_state != SETTLING && m_items.size() > 1 &&
            m_items.front()->getTopCellPositionY() + h <= m_firstRowY) {
            removeBottomItem();
            changed = true;
        }
        if (m_state == SPINNING && m_items.back()->getTopCellPositionY() <= m_aboveTopRowY) {
            const int before = m_cellCount;
            generateTileAtTop();
            // A draw that adds no cells is not a change; counting it as one would loop forever in
            // a mode without tiles.
            changed = m_cellCount != before || changed;
        }
        // With 100-point cells, aboveTopRowY 350 and t = 1, settling begins when the top cell is
        // below 500, and completeStop runs once it is at or below 450 plus the tolerance, 16
        // points for a frame of 1/60 s.
        if (m_state == STOPPING &&
            m_items.back()->getTopCellPositionY() < m_aboveTopRowY + (t + 0.5f) * h) {
            m_state = SETTLING;
            changed = true;
        }
    }
    if (m_state == SETTLING && !m_items.empty() &&
        m_items.back()->getTopCellPositionY() <= m_aboveTopRowY + t * h + dt * SETTLE_TOLERANCE) {
        completeStop();
    }
}

void SpinLine::completeStop() {
    const bool special = m_spinner->getTriggerDetector().gridHasTriggerTileOnReel(
        m_spinner->getSlotGrid(), m_reelIndex);
    const std::string& sound = special ? ReelSounds::specialReelStop(*m_soundEngine)
                                       : ReelSounds::reelStop(*m_soundEngine);
    SoundsHandler::getInstance().playSfx(sound, false);

    // The reel is IDLE from here on, while its items still ease for SETTLE_DURATION; the event
    // below, not the state, marks the end of the move.
    m_state = IDLE;
    unscheduleUpdate();
    const int t = topRowIndex();
    // Distance down to the resting place, where the top t cells stay hidden above the visible
    // rows. With 100-point cells, aboveTopRowY 350 and t = 1, a top cell at 460 gives 110 and ends
    // at 350; with t = 0 it gives 210 and ends at 250.
    const float d = m_items.back()->getTopCellPositionY() - m_aboveTopRowY -
                    static_cast<float>(t - 1) * cellHeight();
    for (SpinItem* item : m_items) {
        item->runAction(engine::EaseBackOut::create(
            engine::MoveBy::create(SETTLE_DURATION, engine::Vec2(0.0f, -d))));
    }
    runAction(engine::Sequence::create(
        engine::DelayTime::create(SETTLE_DURATION), engine::CallFunc::create([this]() {
            getEventDispatcher().dispatchCustomEvent(events::SPINLINE_STOPPED);
        })));
}

// Rows count from the top but the deque from the bottom, so k is the wanted cell counted from the
// bottom. With heights 1, 3, 1, 1 and t = 1, row 0 gives k = 4 and the running sum 1, 4, 5 stops
// at index 2; rows 1 to 3 all give index 1, the stack. A row below the column makes k negative and
// returns -1.
int SpinLine::getSpinItemIndexInSpinItems(int row) const {
    const int k = m_cellCount - topRowIndex() - row - 1;
    int sum = 0;
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        sum += m_items[i]->getHeight();
        if (sum > k) {
            return k < 0 ? -1 : static_cast<int>(i);
        }
    }
    return -1;
}

SpinItem* SpinLine::getSpinItemByRow(int row) const {
    const int index = getSpinItemIndexInSpinItems(row);
    return index < 0 ? nullptr : m_items[static_cast<std::size_t>(index)];
}

// The new item is made before the old one is touched, so a tile that yields no item leaves the
// reel as it was. Items above are not moved: the column keeps its spacing only if both items cover
// the same number of cells.
void SpinLine::replaceNonStackedSpinItemOnRow(const SimulationTile& tile, int row) {
    const int index = getSpinItemIndexInSpinItems(row);
    if (index < 0) {
        return;
    }
    engine::RefPtr<SpinItem> item =
        m_factory->createSpinItemFromSimulationTile(tile, m_reelIndex, m_experiencePerRuby);
    if (!item) {
        return;
    }
    SpinItem* old = m_items[static_cast<std::size_t>(index)];
    engine::Node* parent = old->getParent();
    const engine::Vec2 position = old->getPosition();
    const int z = old->getLocalZOrder();
    m_cellCount += item->getHeight() - old->getHeight();
    old->removeFromParent();
    m_items[static_cast<std::size_t>(index)] = item.get();
    item->setPosition(position);
    (parent != nullptr ? parent : m_clipper.get())->addChild(item, z);
}

void SpinLine::expand(const ExpandedTile& expandedTile) {
    const SimulationTile source = m_spinner->getSimulationGrid().getSimulationTileByPosition(
        TilePosition{m_reelIndex, expandedTile.row});
    if (source.slotTile == nullptr) {
        return;
    }
    // One cell per covered row keeps the reel's cell count as it was.
    const SimulationTile oneCell{source.slotTile, 1, source.hasMultiplier};
    for (int row : expandedTile.rows) {
        // Looked up afresh for each row, as splitting a stack shifts the indexes of the items
        // above it.
        const int index = getSpinItemIndexInSpinItems(row);
        if (index < 0) {
            continue;
        }
        SpinItem* old = m_items[static_cast<std::size_t>(index)];
        const engine::Vec2 p = old->getPosition();
        const int h = old->getHeight();
        std::vector<engine::RefPtr<SpinItem>> copies;
        for (int i = 0; i < h; ++i) {
            engine::RefPtr<SpinItem> copy =
                m_factory->createSpinItemFromSimulationTile(oneCell, m_reelIndex, -1);
            if (!copy) {
                break;
            }
            copy->setPosition(p.x, p.y + static_cast<float>(i) * cellHeight());
            copies.push_back(copy);
        }
        // The old item is taken out only when all its copies exist; otherwise it stays whole and
        // the cell count still matches.
        if (static_cast<int>(copies.size()) != h) {
            continue;
        }
        old->removeFromParent();
        m_items.erase(m_items.begin() + index);
        for (int i = 0; i < h; ++i) {
            m_items.insert(m_items.begin() + index + i, copies[static_cast<std::size_t>(i)].get());
            m_clipper->addChild(copies[static_cast<std::size_t>(i)]);
        }
    }
    const auto view = m_levelAssets->tileViews.find(source.slotTile->id);
    if (view != m_levelAssets->tileViews.end()) {
        ReelSounds::playSymbolExpansion(*m_soundEngine, view->second.itemKey);
    }
}

engine::RefPtr<engine::FiniteTimeAction> SpinLine::getReelBgAnimation(GameMode mode) {
    const auto it = m_levelAssets->gameModeViews.find(mode);
    if (it == m_levelAssets->gameModeViews.end()) {
        return engine::CallFunc::create([]() {});
    }
    const std::string frameName = it->second.reelBG;
    const bool scaleIn = it->second.reelBGAnimation == ReelBGAnimation::ScaleIn;
    // The closure holds a reference to the reel, so the reel lives as long as the action. The old
    // background is looked up when the action runs, not when it is built.
    engine::RefPtr<SpinLine> self(this);
    auto replace = engine::CallFunc::create([self, frameName, scaleIn]() {
        engine::Sprite* old = self->m_reelBackground.get();
        engine::RefPtr<engine::Sprite> next = engine::Sprite::createWithSpriteFrameName(frameName);
        if (!next) {
            next = engine::Sprite::create(frameName);
        }
        if (!next) {
            MissingContent::report("reel background", frameName);
            return;
        }
        float scaleX = 1.0f;
        if (old != nullptr) {
            next->setPosition(old->getPosition());
            next->setAnchorPoint(old->getAnchorPoint());
            next->setScale(old->getScaleX(), old->getScaleY());
            scaleX = old->getScaleX();
            next->setLocalZOrder(old->getLocalZOrder());
            engine::Node* parent = old->getParent();
            old->removeFromParent();
            if (parent != nullptr) {
                parent->addChild(next);
            }
        }
        self->m_reelBackground = next;
        if (scaleIn) {
            // A horizontal grow-in to the size the layout gave the background.
            next->setScaleX(0.0f);
            next->runAction(engine::ScaleTo::create(0.5f, scaleX, next->getScaleY()));
        }
    });
    if (!scaleIn) {
        return replace;
    }
    // The grow-in runs on the new background; the delay keeps the link waiting for it.
    return engine::Sequence::create(replace, engine::DelayTime::create(0.5f));
}

engine::Vec2 SpinLine::getReelCenterPosition() const {
    // The node stands at the bottom of the reel, so half the height of the visible rows is added:
    // 3 rows of 100 at y 20 give 170.
    return engine::Vec2(getPositionX(),
                        getPositionY() + static_cast<float>(m_rows) * cellHeight() * 0.5f);
}

engine::RefPtr<engine::Sprite> SpinLine::getReelBg() const {
    if (!m_reelBackground || m_reelBackground->getSpriteFrame() == nullptr) {
        return nullptr;
    }
    return engine::Sprite::createWithSpriteFrame(
        engine::RefPtr<engine::SpriteFrame>(m_reelBackground->getSpriteFrame()));
}
