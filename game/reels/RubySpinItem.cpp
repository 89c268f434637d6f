/*
 * Builds a sprite whose picture is a gem with a number drawn on it. init first sets up an ordinary
 * spin item, then swaps in the face from faceFrame and scales it to the cell. faceFrame looks in
 * the shared sprite frame cache first and otherwise renders gem and label into a texture, which it
 * stores there for later items of the same value.
 */
#include "game/reels/RubySpinItem.h"

#include "engine/actions/Actions.h"
#include "engine/sprites/Label.h"
#include "engine/sprites/RenderTexture.h"
#include "engine/sprites/SpriteFrameCache.h"
#include "game/app/TextUtils.h"
#include "game/modulecommon/CommonModuleUtils.h"
#include "game/reels/MissingContent.h"

namespace {
const char* const GEM_FRAME = "Gem_big.png";
const char* const GEM_PICTURE = "ui/Gem_big.png";
const char* const FACE_FONT = "fonts/gold_big.fnt";
}  // namespace

engine::RefPtr<RubySpinItem> RubySpinItem::create(const SlotTile* tile, const SlotTileView& view,
                                                  const engine::Size& cellSize, int experience) {
    return engine::createInitialized<RubySpinItem>(tile, view, cellSize, experience);
}

std::string RubySpinItem::faceFrameName(int experience) {
    return "rfn_" + std::to_string(experience);
}

bool RubySpinItem::init(const SlotTile* tile, const SlotTileView& view,
                        const engine::Size& cellSize, int experience) {
    m_experience = experience;
    engine::SpriteFrameCache& cache = engine::SpriteFrameCache::getInstance();
    // A null tile counts as id 0 here. The name is checked in the cache first, so a ruby tile
    // without a picture of its own falls back to the gem and is not logged as missing.
    const std::string tileFrame = std::to_string(tile != nullptr ? tile->id : 0) + "_item.png";
    if (!SpinItem::init(tile, view, cellSize,
                        cache.hasSpriteFrame(tileFrame) ? tileFrame : GEM_FRAME)) {
        return false;
    }
    engine::SpriteFrame* face = faceFrame(experience, cellSize);
    if (face == nullptr) {
        return true;  // the blank stand-in of the cell size stays
    }
    setSpriteFrame(engine::RefPtr<engine::SpriteFrame>(face));
    const float width = face->getOriginalSize().width;
    if (width > 0.0f) {
        // One factor for both axes keeps the gem's proportions: a face 200 wide in a cell 150 wide
        // gets scale 0.75. The height is not fitted.
        setScale(cellSize.width / width);
    }
    return true;
}

engine::SpriteFrame* RubySpinItem::faceFrame(int experience, const engine::Size& cellSize) {
    engine::SpriteFrameCache& cache = engine::SpriteFrameCache::getInstance();
    const std::string name = faceFrameName(experience);
    if (engine::SpriteFrame* cached = cache.getSpriteFrameByName(name)) {
        return cached;
    }
    engine::SpriteFrame* gemFrame = cache.getSpriteFrameByName(GEM_FRAME);
    if (gemFrame == nullptr) {
        // Not in a sheet: the picture file, beside the level's pictures or with the game's
        // own pictures, kept as a frame from now on.
        for (const char* file : {GEM_FRAME, GEM_PICTURE}) {
            // The cache's reference keeps the frame alive after picture goes out of scope, so the
            // raw gemFrame pointer stays usable below.
            if (engine::RefPtr<engine::SpriteFrame> picture = engine::SpriteFrame::create(file)) {
                cache.addSpriteFrame(picture, GEM_FRAME);
                gemFrame = picture.get();
                break;
            }
        }
    }
    if (gemFrame == nullptr) {
        MissingContent::report("gem picture", GEM_FRAME);
        return nullptr;
    }
    engine::RefPtr<engine::Sprite> gem =
        engine::Sprite::createWithSpriteFrame(engine::RefPtr<engine::SpriteFrame>(gemFrame));
    if (!gem) {
        return nullptr;
    }
    const engine::Size gemSize = gem->getContentSize();
    // The render target is exactly as large as the gem, so half the gem's size centres it there
    // and it fills the whole texture.
    gem->setPosition(gemSize.width * 0.5f, gemSize.height * 0.5f);
    engine::RefPtr<engine::Label> label = engine::Label::createWithBMFont(FACE_FONT, "00000");
    if (label) {
        // The real text has to be set before autofitString, which would otherwise fit the "00000"
        // placeholder.
        label->setString(TextUtils::formatWithCommas(experience, -1));
        label->setPosition(gemSize.width * 0.5f, gemSize.height * 0.5f);
        CommonModuleUtils::autofitString(label.get(), cellSize, 10.0f);
        // For 0 or below the label is hidden, and the bare gem is still cached under that value's
        // name.
        label->setVisible(experience > 0);
        gem->addChild(label);
    }
    engine::RefPtr<engine::RenderTexture> target =
        engine::RenderTexture::create(gemSize.width, gemSize.height);
    if (!target) {
        // The plain gem is returned without being stored under the face name, so the next item of
        // this value tries to render again.
        return gemFrame;
    }
    target->beginWithClear(engine::Color4B{0, 0, 0, 0});
    target->render(*gem);
    target->end();
    // Our render textures come out upright, so the face needs no flip.
    cache.addSpriteFrame(engine::SpriteFrame::createWithTexture(target->getTexture()), name);
    // The new frame is owned by the cache, so the raw pointer handed out is the cached one.
    return cache.getSpriteFrameByName(name);
}

void RubySpinItem::runScaleAnimation() {
    stopAllActions();
    // ScaleTo takes absolute scales, and init has usually set one other than 1, so the pulse is
    // worked out from the current scale. From 0.75 it goes to 0.525 and back, 0.6 s a round and
    // 2.4 s for all four.
    const float scaleX = getScaleX();
    const float scaleY = getScaleY();
    runAction(engine::Repeat::create(
        engine::Sequence::create(
            engine::ScaleTo::create(PULSE_DURATION, scaleX * PULSE_SCALE_FACTOR,
                                    scaleY * PULSE_SCALE_FACTOR),
            engine::ScaleTo::create(PULSE_DURATION, scaleX, scaleY)),
        PULSE_COUNT));
}
