/*
 * Turns an emitter's property-list dictionary into a ParticleEmitterConfig, or into one message
 * that says what was wrong. The reader looks keys up in the dictionary and keeps an error string
 * that is empty until something fails. Once it is set, later reads do nothing, so the parse
 * function lists its keys in a row and tests for failure at the end. The order of the reads
 * therefore decides which of several bad values is reported.
 */
#include "engine/particles/ParticleEmitterConfig.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace engine {
namespace {

// Reads the numbers of one emitter dictionary, stopping at the first bad value.
class EmitterReader {
public:
    EmitterReader(const ValueMap& map, const std::string& file) : m_map(map), m_file(file) {}

    // The message doubles as the failure flag, which works because fail() never stores an empty
    // one.
    bool failed() const { return !m_error.empty(); }
    const std::string& error() const { return m_error; }

    // Absent keys keep `target`; numbers written as text (some tools do that) are accepted.
    void number(const char* key, float& target) {
        if (failed()) {
            return;
        }
        auto it = m_map.find(key);
        if (it == m_map.end()) {
            return;
        }
        std::optional<double> value = toNumber(it->second);
        // from_chars also parses "nan" and "inf", so text can yield a value that is not finite; it
        // is refused here with the same message as a word. Text such as "1e39" is finite as a
        // double and goes on to the float range check below.
        if (!value || !std::isfinite(*value)) {
            fail(key, "is not a number", it->second.asString());
            return;
        }
        // A double beyond float's range has no float value; converting it is undefined.
        if (std::fabs(*value) > static_cast<double>(std::numeric_limits<float>::max())) {
            fail(key, "is too large", it->second.asString());
            return;
        }
        target = static_cast<float>(*value);
    }

    // A whole count in [minimum, maximum], checked as a double before it becomes an int.
    void count(const char* key, int& target, int minimum, int maximum) {
        if (failed()) {
            return;
        }
        auto it = m_map.find(key);
        if (it == m_map.end()) {
            fail(key, "is missing", "");
            return;
        }
        std::optional<double> value = toNumber(it->second);
        if (!value || !std::isfinite(*value)) {
            fail(key, "is not a number", it->second.asString());
            return;
        }
        // The range is tested before the cast because converting a double that does not fit an int
        // is undefined.
        if (!(*value >= minimum && *value <= maximum)) {
            fail(key,
                 "must be between " + std::to_string(minimum) + " and " + std::to_string(maximum),
                 it->second.asString());
            return;
        }
        // The cast drops a fraction, so 250.9 is stored as 250.
        target = static_cast<int>(*value);
    }

    // After an earlier failure this falls through to number(), which returns at once and leaves
    // the first message in place.
    void required(const char* key, float& target) {
        if (!failed() && m_map.find(key) == m_map.end()) {
            fail(key, "is missing", "");
            return;
        }
        number(key, target);
    }

    // Tests a value that has already been read, so it must follow the read of the same key. The
    // limit itself passes: with a minimum of 0, -0.5 is refused and 0 is kept.
    void atLeast(const char* key, float value, float minimum) {
        if (!failed() && value < minimum) {
            fail(key, "must be at least " + std::to_string(minimum), std::to_string(value));
        }
    }

    // Builds four keys from the prefix: "startColor" reads "startColorRed" through
    // "startColorAlpha". A missing channel keeps its own default. Values outside 0..1 are stored
    // as they are; the particle system clamps them when a particle is born.
    void color(const char* prefix, ParticleColor& target) {
        const std::string base(prefix);
        number((base + "Red").c_str(), target.r);
        number((base + "Green").c_str(), target.g);
        number((base + "Blue").c_str(), target.b);
        number((base + "Alpha").c_str(), target.a);
    }

    // Stricter than number(), which takes text for numbers: here a number in place of text is an
    // error. A missing key keeps the target.
    void text(const char* key, std::string& target) {
        auto it = m_map.find(key);
        if (!failed() && it != m_map.end()) {
            if (it->second.getType() != Value::Type::String) {
                fail(key, "is not a text", it->second.asString());
                return;
            }
            target = it->second.asString();
        }
    }

    // Replaces whatever message is stored, so callers check failed() first to keep the earliest
    // one. A result looks like: fx.plist: "duration" is not a number ("abc"). An empty value, as
    // for a missing key, leaves out the bracketed part.
    void fail(const std::string& key, const std::string& problem, const std::string& value) {
        m_error = m_file + ": \"" + key + "\" " + problem;
        if (!value.empty()) {
            m_error += " (\"" + value + "\")";
        }
    }

private:
    static std::optional<double> toNumber(const Value& value) {
        if (value.isNumber()) {
            return value.asDouble();
        }
        if (value.getType() != Value::Type::String) {
            return std::nullopt;
        }
        const std::string text = value.asString();
        double parsed = 0.0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
        // The number must use up the whole text: "1.5" passes, while "1.5s" stops one character
        // early and is refused. from_chars does not skip leading spaces or accept a leading plus,
        // so those fail too, as does a number beyond the range of double.
        if (ec != std::errc() || end != text.data() + text.size() || text.empty()) {
            return std::nullopt;
        }
        return parsed;
    }

    // Both are references, so the dictionary and the file name must outlive the reader.
    const ValueMap& m_map;
    const std::string& m_file;
    std::string m_error;
};

}  // namespace

// The config starts from the defaults in its struct, and those stay for absent keys; only
// "maxParticles" and "particleLifespan" must be present. On success `error` is left untouched.
std::optional<ParticleEmitterConfig> parseParticleEmitter(const ValueMap& map,
                                                          const std::string& file,
                                                          std::string* error) {
    ParticleEmitterConfig config;
    EmitterReader reader(map, file);
    // Zero is accepted and makes emissionRate() zero, so such an emitter never gives birth.
    reader.count("maxParticles", config.maxParticles, 0, MAX_PARTICLES_PER_EMITTER);
    reader.required("particleLifespan", config.lifespan);
    reader.atLeast("particleLifespan", config.lifespan, 0.0f);
    reader.number("particleLifespanVariance", config.lifespanVariance);
    reader.number("duration", config.duration);
    reader.number("angle", config.angle);
    reader.number("angleVariance", config.angleVariance);
    reader.number("speed", config.speed);
    reader.number("speedVariance", config.speedVariance);
    // Keys must match exactly, including the lower-case axis letter. A misspelt key counts as
    // absent and silently leaves the default.
    reader.number("gravityx", config.gravityX);
    reader.number("gravityy", config.gravityY);
    reader.number("radialAcceleration", config.radialAcceleration);
    reader.number("radialAccelVariance", config.radialAccelerationVariance);
    reader.number("tangentialAcceleration", config.tangentialAcceleration);
    reader.number("tangentialAccelVariance", config.tangentialAccelerationVariance);
    reader.number("sourcePositionVariancex", config.sourceVarianceX);
    reader.number("sourcePositionVariancey", config.sourceVarianceY);
    reader.number("startParticleSize", config.startSize);
    reader.number("startParticleSizeVariance", config.startSizeVariance);
    reader.number("finishParticleSize", config.finishSize);
    reader.number("finishParticleSizeVariance", config.finishSizeVariance);
    reader.number("rotationStart", config.rotationStart);
    reader.number("rotationStartVariance", config.rotationStartVariance);
    reader.number("rotationEnd", config.rotationEnd);
    reader.number("rotationEndVariance", config.rotationEndVariance);
    reader.color("startColor", config.startColor);
    reader.color("startColorVariance", config.startColorVariance);
    reader.color("finishColor", config.finishColor);
    reader.color("finishColorVariance", config.finishColorVariance);
    reader.number("maxRadius", config.maxRadius);
    reader.number("maxRadiusVariance", config.maxRadiusVariance);
    reader.number("minRadius", config.minRadius);
    reader.number("rotatePerSecond", config.rotatePerSecond);
    reader.number("rotatePerSecondVariance", config.rotatePerSecondVariance);

    // Starting at 0 makes gravity the mode for files without the key. Exact float comparison works
    // because 0 and 1 have exact float values; 0.5 is refused.
    float emitterType = 0.0f;
    reader.number("emitterType", emitterType);
    if (!reader.failed() && emitterType != 0.0f && emitterType != 1.0f) {
        reader.fail("emitterType", "must be 0 (gravity) or 1 (radius)",
                    std::to_string(emitterType));
    }
    config.mode = emitterType == 1.0f ? ParticleEmitterMode::Radius : ParticleEmitterMode::Gravity;

    // Files without the key get 0, Free. The cast below relies on the enum having the same numbers
    // as the files, so its values must not be renumbered.
    float positionType = 0.0f;
    reader.number("positionType", positionType);
    if (!reader.failed() && positionType != 0.0f && positionType != 1.0f && positionType != 2.0f) {
        reader.fail("positionType", "must be 0 (free), 1 (relative) or 2 (grouped)",
                    std::to_string(positionType));
    }
    config.positionType = static_cast<ParticlePositionType>(static_cast<int>(positionType));

    // GL blend factors: a destination of GL_ONE adds light; anything else is transparency.
    float blendDestination = 771.0f;  // GL_ONE_MINUS_SRC_ALPHA
    reader.number("blendFuncDestination", blendDestination);
    config.blend = blendDestination == 1.0f ? BlendMode::Additive : BlendMode::Alpha;

    reader.text("textureFileName", config.textureFileName);

    // The one check for all the reads above; a caller that does not want the message may pass a
    // null `error`.
    if (reader.failed()) {
        if (error) {
            *error = reader.error();
        }
        return std::nullopt;
    }
    return config;
}

}  // namespace engine
