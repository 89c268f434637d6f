#pragma once

#include <optional>
#include <string>

#include "engine/render/RenderDevice.h"
#include "engine/value/Value.h"

namespace engine {

// Colour with float channels 0..1, as emitter files store them.
struct ParticleColor {
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
};

// Where live particles are kept: Free leaves them where they were born when the emitter moves
// (trails), Relative and Grouped move them with the emitter.
enum class ParticlePositionType { Free = 0, Relative = 1, Grouped = 2 };

enum class ParticleEmitterMode { Gravity = 0, Radius = 1 };

// An emitter as the property-list files describe it (the common particle designer keys).
// Angles in degrees counter-clockwise from +x, times in seconds, sizes in points.
struct ParticleEmitterConfig {
    int maxParticles = 0;
    float duration = -1.0f;  // negative: emits forever
    float lifespan = 1.0f;
    float lifespanVariance = 0.0f;
    float angle = 0.0f;
    float angleVariance = 0.0f;
    float speed = 0.0f;
    float speedVariance = 0.0f;
    float gravityX = 0.0f;
    float gravityY = 0.0f;
    float radialAcceleration = 0.0f;
    float radialAccelerationVariance = 0.0f;
    float tangentialAcceleration = 0.0f;
    float tangentialAccelerationVariance = 0.0f;
    float sourceVarianceX = 0.0f;
    float sourceVarianceY = 0.0f;
    float startSize = 0.0f;
    float startSizeVariance = 0.0f;
    float finishSize = -1.0f;  // negative: keeps the start size
    float finishSizeVariance = 0.0f;
    float rotationStart = 0.0f;
    float rotationStartVariance = 0.0f;
    float rotationEnd = 0.0f;
    float rotationEndVariance = 0.0f;
    ParticleColor startColor;
    ParticleColor startColorVariance{0, 0, 0, 0};
    ParticleColor finishColor;
    ParticleColor finishColorVariance{0, 0, 0, 0};
    ParticleEmitterMode mode = ParticleEmitterMode::Gravity;
    // Radius mode: particles circle the emitter from maxRadius towards minRadius.
    float maxRadius = 0.0f;
    float maxRadiusVariance = 0.0f;
    float minRadius = 0.0f;
    float rotatePerSecond = 0.0f;
    float rotatePerSecondVariance = 0.0f;
    ParticlePositionType positionType = ParticlePositionType::Free;
    std::string textureFileName;
    BlendMode blend = BlendMode::Alpha;

    // Particles born per second: enough to keep maxParticles alive over one lifespan.
    float emissionRate() const { return lifespan > 0.0f ? maxParticles / lifespan : 0.0f; }
};

// Largest emitter a file may ask for; more is a typing error, not an effect.
inline constexpr int MAX_PARTICLES_PER_EMITTER = 10000;

// Reads an emitter from its property-list dictionary. A value of the wrong kind or out of range
// is refused with a message naming `file`, the key and the value.
std::optional<ParticleEmitterConfig> parseParticleEmitter(const ValueMap& map,
                                                          const std::string& file,
                                                          std::string* error);

}  // namespace engine
