#pragma once

#include <optional>
#include <string>

#include "engine/base/Geometry.h"
#include "engine/scene/Node.h"
#include "engine/value/Value.h"

namespace engine {
class ParticleSystem;
class Sprite;
}  // namespace engine
class IAnimationCallBack;

// Entry point of the coin effects and the celebrations. Each effect gets a container of its own
// added to the parent it plays on; the coins fly on the parent itself. A container removes
// itself from its parent once its coins are done, so an effect leaves nothing behind; coins
// already flying keep their container alive. The shared instance (getInstance) is never shown
// and lives to the end of the process. Main thread only; "random" below is lrand48().
class AnimationsContainer : public engine::Node {
public:
    static constexpr int FOUNTAIN_COINS = 40;
    static constexpr float FOUNTAIN_WIDTH = 153.0f;
    static constexpr float FOUNTAIN_HEIGHT = 384.0f;
    static constexpr float FOUNTAIN_FLIGHT = 1.3f;
    static constexpr const char* GLOW_FILE = "coinsGlow.plist";
    static constexpr const char* COIN_FLIGHT_SFX = "fx-bee";
    static constexpr const char* FOUNTAIN_SFX = "fx-coin-add";

    static AnimationsContainer* getInstance();
    static engine::RefPtr<AnimationsContainer> create();

    // Coins fly from `from` to `to` (world coordinates) over `duration` seconds each, one after
    // another, and a glow lights up at `to` when the first lands. `wide` spreads them over a
    // band of the parent's height. `image` is a sprite frame name or a picture file. Returns the
    // container (owned by `parent`), null when there is no parent.
    static AnimationsContainer* playCollectAnimation(engine::Node* parent, const engine::Vec2& from,
                                                     const engine::Vec2& to,
                                                     const std::string& image, bool wide,
                                                     float duration, int count, bool sounds);

    // 40 coins spray up from `position` (the parent's coordinates) and fall off the bottom.
    // `callback` (not owned, may be null) hears when the last one has gone.
    static AnimationsContainer* playFountainAnimation(
        engine::Node* parent, IAnimationCallBack* callback, const std::string& image,
        const engine::Vec2& position, const std::string& tag,
        const std::optional<engine::ValueMap>& values, bool sounds);

    // Plays every celebration and coin effect once into a node that is never shown and drops
    // it, filling the layout, timeline, particle and picture caches (at start and on return to
    // the foreground). `image` is the fountain's coin picture. Part of the celebrations library.
    static void preloadAllAnimations(const std::string& image);

    virtual const std::string& getAnimationTag() const { return m_tag; }
    virtual void setAnimationTag(const std::string& tag) { m_tag = tag; }
    const engine::ValueMap& getCustomParams() const { return m_customValues; }

    int getExpectedCoins() const { return m_expectedCoins; }
    int getLandedCoins() const { return m_landedCoins; }
    engine::ParticleSystem* getGlow() const { return m_glow.get(); }

    bool init() override;
    AnimationsContainer() = default;

protected:
    ~AnimationsContainer() override = default;

private:
    static void addResourceSearchPaths();
    static engine::RefPtr<engine::Sprite> makeCoin(const std::string& image);
    void coinsAnimationCallBack(engine::Node* coin);
    void fountainAnimationCallBack();

    int m_expectedCoins = 0;
    int m_landedCoins = 0;
    int m_fountainCoins = FOUNTAIN_COINS;
    IAnimationCallBack* m_fountainCallback = nullptr;
    engine::RefPtr<engine::ParticleSystem> m_glow;
    std::string m_tag;
    engine::ValueMap m_customValues;
};
