/*
 * Runs a particle emitter as a scene node. Creation from a file parses the config, starts the
 * system and then looks for the picture; creation from a config skips the parsing and the search.
 * Each update ages and moves the live particles, then emits new ones from a time counter, and draw
 * paints what is left as squares or textured quads. The particle list never grows past the
 * config's maximum, and the active flag decides whether births go on while older particles live
 * out their time.
 */
#include "engine/particles/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>

#include "engine/files/FileUtils.h"
#include "engine/render/Canvas.h"
#include "engine/render/TextureCache.h"

namespace engine {
namespace {

float clamp01(float value) {
    return std::clamp(value, 0.0f, 1.0f);
}

// Multiplies a 0..1 channel by a byte such as the node's tint: 0.5 with a tint of 200 gives 100.
// Clamping keeps the result between 0 and `scale`, so the cast cannot overflow.
unsigned char toByte(float unit, unsigned char scale) {
    return static_cast<unsigned char>(std::lround(clamp01(unit) * static_cast<float>(scale)));
}

}  // namespace

RefPtr<ParticleSystem> ParticleSystem::create(const std::string& plistFile) {
    return createInitialized<ParticleSystem>(plistFile);
}

// The result of initWithConfig is not checked because it returns true on every path.
RefPtr<ParticleSystem> ParticleSystem::createWithConfig(const ParticleEmitterConfig& config,
                                                        const RefPtr<Texture>& texture) {
    RefPtr<ParticleSystem> system = makeRef<ParticleSystem>();
    system->initWithConfig(config, texture);
    return system;
}

ParticleSystem::ParticleSystem() : m_random(std::random_device{}()) {}

// Returns true even when the file cannot be used, so callers learn of that from isLoaded(). In
// that case initWithConfig is not reached: the system stays inactive and schedules no updates.
bool ParticleSystem::init(const std::string& plistFile) {
    m_file = plistFile;
    std::string error;
    std::optional<ValueMap> map = FileUtils::getInstance().getValueMapFromFile(plistFile, &error);
    std::optional<ParticleEmitterConfig> config;
    if (map) {
        config = parseParticleEmitter(*map, plistFile, &error);
    } else if (error.empty()) {
        error = plistFile + ": not a readable emitter property list";
    }
    if (!config) {
        // An empty node in place of the effect: the screen carries on without it.
        std::fprintf(stderr, "[particles] %s; the emitter is left empty\n", error.c_str());
        return true;
    }
    initWithConfig(*config, nullptr);
    // Must come after initWithConfig, which resets the texture to the null passed in and stores
    // the config that holds the picture's name.
    loadTexture(FileUtils::getInstance().fullPathForFilename(plistFile));
    return true;
}

bool ParticleSystem::initWithConfig(const ParticleEmitterConfig& config,
                                    const RefPtr<Texture>& texture) {
    m_config = config;
    // Configs built in code get the same bound as files.
    m_config.maxParticles = std::clamp(config.maxParticles, 0, MAX_PARTICLES_PER_EMITTER);
    m_texture = texture;
    // Set before resetSystem(), which copies this flag into m_active; the other way round the
    // system would start switched off.
    m_loaded = true;
    // Room for the full count up front: update() emits only below maxParticles, so births do not
    // reallocate the list.
    m_particles.reserve(static_cast<std::size_t>(m_config.maxParticles));
    resetSystem();
    scheduleUpdate();
    return true;
}

// Tries the emitter file's own folder first: "fx/coins.plist" naming "gold.png" looks for
// "fx/gold.png". If that gives no texture, the bare name goes to the texture cache. When both fail
// the system keeps running without a texture.
void ParticleSystem::loadTexture(const std::string& plistFullPath) {
    const std::string& name = m_config.textureFileName;
    if (name.empty()) {
        return;  // untextured: particles are drawn as coloured squares
    }
    // Emitter files name their picture relative to themselves.
    const std::filesystem::path besideFile =
        std::filesystem::path(plistFullPath).parent_path() / name;
    std::error_code ec;
    if (!plistFullPath.empty() && std::filesystem::is_regular_file(besideFile, ec)) {
        m_texture = TextureCache::getInstance().addImage(besideFile.string());
    }
    if (!m_texture) {
        std::string error;
        m_texture = TextureCache::getInstance().addImage(name, &error);
    }
    if (!m_texture) {
        std::fprintf(stderr,
                     "[particles] %s: \"textureFileName\" \"%s\" cannot be loaded; particles are "
                     "drawn as squares\n",
                     m_file.c_str(), name.c_str());
    }
}

void ParticleSystem::resetSystem() {
    m_particles.clear();
    m_elapsed = 0.0f;
    m_emitCounter = 0.0f;
    // A system whose file failed to load stays inactive even when it is restarted.
    m_active = m_loaded;
}

// Leaves the particle list alone, so update() keeps ageing what is alive and isFinished() turns
// true only once the list is empty.
void ParticleSystem::stopSystem() {
    m_active = false;
    m_elapsed = m_config.duration;
    m_emitCounter = 0.0f;
}

float ParticleSystem::randomMinus1To1() {
    return std::uniform_real_distribution<float>(-1.0f, 1.0f)(m_random);
}

// Rolls each property as base plus variance times a number in -1..1, and stores changes as amounts
// per second, so that the finish values are reached as the lifetime runs out. All rolls come from
// one generator: adding, removing or reordering one changes what a fixed seed produces.
void ParticleSystem::emitParticle() {
    const ParticleEmitterConfig& c = m_config;
    Particle p;
    // A lifespan of 2 with variance 0.5 gives 1.5 to 2.5 seconds. A large variance can bring this
    // to 0, which is why the divisions below are guarded.
    p.timeToLive = std::max(0.0f, c.lifespan + c.lifespanVariance * randomMinus1To1());
    p.position = Vec2(c.sourceVarianceX * randomMinus1To1(), c.sourceVarianceY * randomMinus1To1());
    if (c.positionType == ParticlePositionType::Free) {
        p.birthWorld = getNodeToWorldTransform().apply(Vec2());
    }

    // Both ends are clamped before the rate is taken: from 1 to 0 over 2 seconds is -0.5 per
    // second.
    auto channel = [&](float start, float startVar, float finish, float finishVar, float& value,
                       float& delta) {
        value = clamp01(start + startVar * randomMinus1To1());
        const float end = clamp01(finish + finishVar * randomMinus1To1());
        delta = p.timeToLive > 0.0f ? (end - value) / p.timeToLive : 0.0f;
    };
    channel(c.startColor.r, c.startColorVariance.r, c.finishColor.r, c.finishColorVariance.r,
            p.color.r, p.deltaColor.r);
    channel(c.startColor.g, c.startColorVariance.g, c.finishColor.g, c.finishColorVariance.g,
            p.color.g, p.deltaColor.g);
    channel(c.startColor.b, c.startColorVariance.b, c.finishColor.b, c.finishColorVariance.b,
            p.color.b, p.deltaColor.b);
    channel(c.startColor.a, c.startColorVariance.a, c.finishColor.a, c.finishColorVariance.a,
            p.color.a, p.deltaColor.a);

    p.size = std::max(0.0f, c.startSize + c.startSizeVariance * randomMinus1To1());
    // With a negative finish size deltaSize stays 0 and the particle keeps its size. Otherwise 20
    // shrinking to 5 over 3 seconds gives -5 per second.
    if (c.finishSize >= 0.0f) {
        const float end = std::max(0.0f, c.finishSize + c.finishSizeVariance * randomMinus1To1());
        p.deltaSize = p.timeToLive > 0.0f ? (end - p.size) / p.timeToLive : 0.0f;
    }
    p.rotation = c.rotationStart + c.rotationStartVariance * randomMinus1To1();
    // The end rotation is an absolute angle, not an added turn: a start of 90 with the end left at
    // 0 turns the particle back to 0 over its life.
    const float endRotation = c.rotationEnd + c.rotationEndVariance * randomMinus1To1();
    p.deltaRotation = p.timeToLive > 0.0f ? (endRotation - p.rotation) / p.timeToLive : 0.0f;

    const float angle =
        (c.angle + c.angleVariance * randomMinus1To1()) * std::numbers::pi_v<float> / 180.0f;
    if (c.mode == ParticleEmitterMode::Gravity) {
        const float speed = c.speed + c.speedVariance * randomMinus1To1();
        p.direction = Vec2(std::cos(angle), std::sin(angle)) * speed;
        p.radialAcceleration =
            c.radialAcceleration + c.radialAccelerationVariance * randomMinus1To1();
        p.tangentialAcceleration =
            c.tangentialAcceleration + c.tangentialAccelerationVariance * randomMinus1To1();
    } else {
        p.radius = c.maxRadius + c.maxRadiusVariance * randomMinus1To1();
        // Brings the particle to minRadius at the end of its life: from 100 to 20 over 4 seconds
        // is -20 per second.
        p.deltaRadius = p.timeToLive > 0.0f ? (c.minRadius - p.radius) / p.timeToLive : 0.0f;
        p.angle = angle;
        // Holds radians per second despite the field's name, because advanceParticle adds it to an
        // angle in radians.
        p.degreesPerSecond = (c.rotatePerSecond + c.rotatePerSecondVariance * randomMinus1To1()) *
                             std::numbers::pi_v<float> / 180.0f;
        // Replaces the scattered start position, so the source variance has no effect in radius
        // mode. The minus signs put angle 0 on the left: radius 100 starts at (-100, 0).
        // advanceParticle uses the same formula, and the two must stay alike or particles jump on
        // their first step.
        p.position = Vec2(-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius);
    }
    m_particles.push_back(p);
}

void ParticleSystem::advanceParticle(Particle& p, float dt) const {
    if (m_config.mode == ParticleEmitterMode::Gravity) {
        Vec2 radial;
        const float length = std::hypot(p.position.x, p.position.y);
        // A particle exactly at the origin has no outward direction; radial stays zero, which
        // avoids dividing by zero.
        if (length > 0.0f) {
            radial = p.position / length;
        }
        // The outward direction turned a quarter counter-clockwise: (1, 0) becomes (0, 1).
        const Vec2 tangential = Vec2(-radial.y, radial.x) * p.tangentialAcceleration;
        const Vec2 acceleration =
            radial * p.radialAcceleration + tangential + Vec2(m_config.gravityX, m_config.gravityY);
        // Velocity changes first and the new velocity moves the particle: from rest with an
        // acceleration of -100 and a step of 0.1, velocity becomes -10 and the move is -1.
        p.direction += acceleration * dt;
        p.position += p.direction * dt;
    } else {
        p.angle += p.degreesPerSecond * dt;
        p.radius += p.deltaRadius * dt;
        p.position = Vec2(-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius);
    }
    // Colours are not clamped here, so rounding may carry them slightly past 0 or 1; toByte clamps
    // them when drawing.
    p.color.r += p.deltaColor.r * dt;
    p.color.g += p.deltaColor.g * dt;
    p.color.b += p.deltaColor.b * dt;
    p.color.a += p.deltaColor.a * dt;
    p.size = std::max(0.0f, p.size + p.deltaSize * dt);
    p.rotation += p.deltaRotation * dt;
}

void ParticleSystem::update(float dt) {
    // Written as a negation so that NaN is refused along with zero and negative steps.
    if (!(dt > 0.0f) || !std::isfinite(dt)) {
        return;
    }
    // Age first so that particles born in this step start their lives whole.
    for (std::size_t i = 0; i < m_particles.size();) {
        Particle& p = m_particles[i];
        p.timeToLive -= dt;
        if (p.timeToLive > 0.0f) {
            advanceParticle(p, dt);
            ++i;
        } else {
            // The last particle fills the gap, and the index stays put so that the moved one is
            // aged in this step too. Removal is cheap this way, but the list does not keep birth
            // order.
            p = m_particles.back();
            m_particles.pop_back();
        }
    }

    if (m_active) {
        const float rate = m_config.emissionRate();
        // The rate is zero when maxParticles or the lifespan is zero, and the division below needs
        // it positive.
        if (rate > 0.0f) {
            const float interval = 1.0f / rate;
            // For 100 particles living 2 seconds the rate is 50 and the interval 0.02. A step of
            // 0.05 gives two births and carries 0.01 over to the next step.
            m_emitCounter += dt;
            while (m_particles.size() < static_cast<std::size_t>(m_config.maxParticles) &&
                   m_emitCounter >= interval) {
                emitParticle();
                m_emitCounter -= interval;
            }
            // A full system does not save up births for later.
            m_emitCounter = std::min(m_emitCounter, interval);
        }
        m_elapsed += dt;
        // A negative duration never ends. The check follows the births, so the step that reaches
        // the duration still emits, and a duration of 0 stops at the end of the first step.
        if (m_config.duration >= 0.0f && m_elapsed >= m_config.duration) {
            stopSystem();
        }
    }

    if (m_autoRemoveOnFinish && isFinished() && getParent()) {
        // Leaving the parent may drop the last other reference, so this one keeps the object alive
        // until the function returns. Code that touches members must not run after this block.
        RefPtr<ParticleSystem> keepAlive(this);
        removeFromParentAndCleanup(true);
    }
}

void ParticleSystem::draw(DrawContext& context, const AffineTransform& nodeToWorld) {
    Canvas* canvas = Canvas::from(context);
    if (!canvas || m_particles.empty()) {
        return;
    }
    const Color3B tint = getDisplayedColor();
    const unsigned char opacity = getDisplayedOpacity();
    const bool free = m_config.positionType == ParticlePositionType::Free;
    // Inverted once per draw, since every particle uses the same matrix; the other position types
    // do not need it.
    const AffineTransform worldToNode = free ? nodeToWorld.inverse() : AffineTransform();
    TextureRegion region;
    if (m_texture) {
        region.pixels = Rect(0, 0, m_texture->getContentSizeInPixels().width,
                             m_texture->getContentSizeInPixels().height);
    }
    for (const Particle& p : m_particles) {
        // Such particles are only skipped: they stay in the list and count towards the maximum
        // until their time is up.
        if (p.size <= 0.0f || p.color.a <= 0.0f) {
            continue;
        }
        Vec2 at = p.position;
        if (free) {
            // Cancels the emitter's movement since the birth. Born with the emitter at x = 100 and
            // drawn with it at 130, unrotated and unscaled, the particle is shifted by -30 and so
            // appears where it started.
            at += worldToNode.apply(p.birthWorld);
        }
        const Color4B color{toByte(p.color.r, tint.r), toByte(p.color.g, tint.g),
                            toByte(p.color.b, tint.b), toByte(p.color.a, opacity)};
        const float half = p.size * 0.5f;
        AffineTransform transform = nodeToWorld;
        Rect box(at.x - half, at.y - half, p.size, p.size);
        // A rotated particle gets a transform of its own with the square centred on the origin, so
        // that it turns about its middle. The translation must stand to the left of the rotation,
        // or the particle would swing around the emitter instead.
        if (p.rotation != 0.0f) {
            transform = nodeToWorld * AffineTransform::translation(at.x, at.y) *
                        AffineTransform::rotationDegreesClockwise(p.rotation);
            box = Rect(-half, -half, p.size, p.size);
        }
        if (m_texture) {
            canvas->drawTexture(*m_texture, region, box, transform, color, m_config.blend);
        } else {
            canvas->fillRect(box, transform, color, m_config.blend);
        }
    }
}

}  // namespace engine
