#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/particles/ParticleEmitterConfig.h"
#include "engine/render/Texture.h"
#include "engine/scene/Node.h"

namespace engine {

// A particle emitter node: small textured quads born at its origin, moved by the emitter's
// gravity or radius rules and faded from start to finish colour and size. It advances with the
// scheduler (every Director step while on screen), stops emitting after the file's duration and,
// with auto-removal on, takes itself out of its parent when the last particle has died.
//
// create(file) reads a property-list emitter (textures are looked for next to the file first).
// A broken file gives an empty, inactive system with a message naming the file and key, so the
// screen that asked for it goes on without the effect.
class ParticleSystem : public Node {
public:
    static RefPtr<ParticleSystem> create(const std::string& plistFile);
    static RefPtr<ParticleSystem> createWithConfig(const ParticleEmitterConfig& config,
                                                   const RefPtr<Texture>& texture);

    using Node::init;
    bool init(const std::string& plistFile);
    bool initWithConfig(const ParticleEmitterConfig& config, const RefPtr<Texture>& texture);

    // False when the emitter file could not be read (the system is empty).
    bool isLoaded() const { return m_loaded; }
    const ParticleEmitterConfig& getConfig() const { return m_config; }
    const std::string& getFileName() const { return m_file; }

    // Same seed, same particles: tests and screenshots fix it.
    void setSeed(std::uint32_t seed) { m_random.seed(seed); }

    // Starts emitting again from time zero, dropping live particles ("restart").
    void resetSystem();
    // Stops emitting; live particles finish their lives.
    void stopSystem();
    bool isActive() const { return m_active; }
    // Emitting stopped and every particle gone.
    bool isFinished() const { return !m_active && m_particles.empty(); }
    std::size_t getParticleCount() const { return m_particles.size(); }

    void setAutoRemoveOnFinish(bool remove) { m_autoRemoveOnFinish = remove; }
    bool isAutoRemoveOnFinish() const { return m_autoRemoveOnFinish; }

    void setBlendMode(BlendMode blend) { m_config.blend = blend; }
    Texture* getTexture() const { return m_texture.get(); }

    void update(float dt) override;
    void draw(DrawContext& context, const AffineTransform& nodeToWorld) override;

    ParticleSystem();

protected:
    ~ParticleSystem() override = default;

private:
    struct Particle {
        Vec2 position;    // from the emitter origin, points
        Vec2 birthWorld;  // free particles: where the emitter was when it was born
        Vec2 direction;   // gravity mode: velocity
        float radialAcceleration = 0.0f;
        float tangentialAcceleration = 0.0f;
        float angle = 0.0f;  // radius mode, radians
        float degreesPerSecond = 0.0f;
        float radius = 0.0f;
        float deltaRadius = 0.0f;
        ParticleColor color;
        ParticleColor deltaColor;
        float size = 0.0f;
        float deltaSize = 0.0f;
        float rotation = 0.0f;
        float deltaRotation = 0.0f;
        float timeToLive = 0.0f;
    };

    float randomMinus1To1();
    void emitParticle();
    void advanceParticle(Particle& particle, float dt) const;
    void loadTexture(const std::string& plistFullPath);

    ParticleEmitterConfig m_config;
    RefPtr<Texture> m_texture;
    std::string m_file;
    std::vector<Particle> m_particles;
    std::mt19937 m_random;
    float m_elapsed = 0.0f;
    float m_emitCounter = 0.0f;
    bool m_loaded = false;
    bool m_active = false;
    bool m_autoRemoveOnFinish = false;
};

}  // namespace engine
