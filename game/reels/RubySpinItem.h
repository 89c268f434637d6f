#pragma once

#include <string>

#include "game/reels/SpinItem.h"

// A ruby tile: a gem face showing the experience it is worth (thousands separated), or the
// bare gem for a value of 0 or below. Faces are drawn once per value and kept in the sprite
// frame cache as "rfn_<value>".
class RubySpinItem : public SpinItem {
public:
    static constexpr float PULSE_DURATION = 0.3f;
    static constexpr int PULSE_COUNT = 4;
    static constexpr float PULSE_SCALE_FACTOR = 0.7f;

    static engine::RefPtr<RubySpinItem> create(const SlotTile* tile, const SlotTileView& view,
                                               const engine::Size& cellSize, int experience);

    // The collect pulse: stops the item's actions, then four times down to 0.7 of the current
    // scale and back, 0.3 s each way.
    void runScaleAnimation();

    int getExperience() const { return m_experience; }
    // "rfn_25" for 25.
    static std::string faceFrameName(int experience);

    using SpinItem::init;
    bool init(const SlotTile* tile, const SlotTileView& view, const engine::Size& cellSize,
              int experience);

protected:
    ~RubySpinItem() override = default;

private:
    // The face frame for the value, rendered into the frame cache when it is not there yet;
    // null when even the gem picture is missing.
    static engine::SpriteFrame* faceFrame(int experience, const engine::Size& cellSize);

    int m_experience = 0;
};
