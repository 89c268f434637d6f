/*
 * Defines the particle effects the generator emits: the one spark texture they share, the settings
 * of four emitters, and the text of their property lists. An emitter is an ordered list of key and
 * number pairs; a design states its own keys, withDefaults adds the missing ones, and firework
 * turns an angle and a colour into a complete burst. particleEmitters builds the table once and
 * hands out a reference, and emitterPlist turns an entry into XML, adding the texture name itself.
 */
#include "tools/contentgen/ParticleArt.h"

#include <cmath>
#include <sstream>

namespace contentgen {

namespace {

// Keys every emitter shares; each design lists what differs.
std::vector<std::pair<std::string, double>> withDefaults(
    std::vector<std::pair<std::string, double>> keys) {
    // A design's own values win: a default is appended only when its key is absent, so no default
    // can repeat a key. A firework lists 24 keys, 8 of which are also defaults, so the other 10
    // defaults are added and it ends with 34.
    const std::vector<std::pair<std::string, double>> defaults = {
        {"angleVariance", 0},
        {"blendFuncSource", 770},
        {"blendFuncDestination", 1},
        {"emitterType", 0},
        {"positionType", 0},
        {"gravityx", 0},
        {"gravityy", 0},
        {"speedVariance", 0},
        {"particleLifespanVariance", 0},
        {"startColorVarianceRed", 0},
        {"startColorVarianceGreen", 0},
        {"startColorVarianceBlue", 0},
        {"startColorVarianceAlpha", 0},
        {"finishColorAlpha", 0},
        {"rotationStart", 0},
        {"rotationEnd", 0},
        {"sourcePositionVariancex", 0},
        {"sourcePositionVariancey", 0},
    };
    for (const auto& [key, value] : defaults) {
        bool given = false;
        for (const auto& k : keys) {
            given = given || k.first == key;
        }
        if (!given) {
            keys.emplace_back(key, value);
        }
    }
    return keys;
}

// A firework burst: many sparks at once, thrown out in a wide cone and falling back.
ParticleEmitterDesign firework(const std::string& file, double angle, double red, double green,
                               double blue) {
    // Bursts differ only in file, angle and start colour; a change here reaches all three
    // fireworks, except for the values the upward one replaces afterwards.
    return {file, withDefaults({{"maxParticles", 180},
                                {"duration", 0.12},
                                {"particleLifespan", 1.3},
                                {"particleLifespanVariance", 0.4},
                                {"angle", angle},
                                {"angleVariance", 180},
                                {"speed", 420},
                                {"speedVariance", 160},
                                {"gravityy", -320},
                                {"radialAcceleration", -60},
                                {"startParticleSize", 34},
                                {"startParticleSizeVariance", 12},
                                {"finishParticleSize", 6},
                                {"startColorRed", red},
                                {"startColorGreen", green},
                                {"startColorBlue", blue},
                                {"startColorAlpha", 1},
                                {"startColorVarianceRed", 0.2},
                                {"startColorVarianceGreen", 0.2},
                                {"startColorVarianceBlue", 0.2},
                                {"finishColorRed", 1},
                                {"finishColorGreen", 0.9},
                                {"finishColorBlue", 0.5},
                                {"rotationEnd", 360}})};
}

}  // namespace

// Everything is placed from size, so the picture scales as a whole. At 64 the centre is 32, the
// glow reaches the edge, the core has a radius of 10.24 and the sparkle's 30.72 stops just inside
// the border.
void drawParticleTexture(Painter& p, double size) {
    const double c = size / 2;
    p.glow(c, c, c, {1, 1, 1, 0.85});
    p.circle(c, c, size * 0.16);
    p.fillRadial(c, c, size * 0.16, {{0, {1, 1, 1, 1}}, {1, {1, 1, 1, 0.6}}});
    // Cairo keeps a path until something clears it, so this makes the sparkle start from an empty
    // path and not from the circle.
    cairo_new_path(p.cr());
    p.sparkle(c, c, size * 0.48, {1, 1, 1, 1});
}

// The table is a function-local static: built on the first call, then shared, so the reference
// stays valid for as long as the program runs.
const std::vector<ParticleEmitterDesign>& particleEmitters() {
    static const std::vector<ParticleEmitterDesign> emitters = {
        // A gold shimmer round the counter the flying coins land on; runs until removed.
        {"coinsGlow.plist", withDefaults({{"maxParticles", 60},
                                          {"duration", -1},
                                          {"particleLifespan", 0.8},
                                          {"particleLifespanVariance", 0.3},
                                          {"angle", 90},
                                          {"angleVariance", 180},
                                          {"speed", 40},
                                          {"speedVariance", 20},
                                          {"sourcePositionVariancex", 40},
                                          {"sourcePositionVariancey", 20},
                                          {"startParticleSize", 48},
                                          {"startParticleSizeVariance", 16},
                                          {"finishParticleSize", 8},
                                          {"startColorRed", 1},
                                          {"startColorGreen", 0.85},
                                          {"startColorBlue", 0.3},
                                          {"startColorAlpha", 0.9},
                                          {"finishColorRed", 1},
                                          {"finishColorGreen", 0.6},
                                          {"finishColorBlue", 0.1},
                                          {"positionType", 2},
                                          {"rotationEnd", 180}})},
        firework("tova_lune_win_fireworks_left.plist", 110, 1, 0.35, 0.6),
        firework("tova_lune_win_fireworks_right.plist", 70, 0.35, 0.75, 1),
        // Launched from the bottom edge at the close: thrown high, fanning upwards.
        [] {
            // Starts from the shared burst and replaces three values by key: a narrower spread,
            // more speed and more particles. The keys are a list, not a map, so they are searched;
            // a key misspelt here would change nothing and raise no error.
            ParticleEmitterDesign up =
                firework("tova_lune_win_fireworks_up.plist", 90, 1, 0.85, 0.25);
            for (auto& [key, value] : up.keys) {
                if (key == "angleVariance") {
                    value = 35;
                } else if (key == "speed") {
                    value = 900;
                } else if (key == "maxParticles") {
                    value = 260;
                }
            }
            return up;
        }(),
    };
    return emitters;
}

std::string emitterPlist(const ParticleEmitterDesign& emitter) {
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n<dict>\n";
    for (const auto& [key, value] : emitter.keys) {
        out << "  <key>" << key << "</key>\n";
        // Whole numbers go out as integer elements and the rest as real: 180 and -1 become
        // integers, 0.85 a real. The bound of 1e9 keeps the cast to long long in range.
        if (value == std::floor(value) && std::abs(value) < 1e9) {
            out << "  <integer>" << static_cast<long long>(value) << "</integer>\n";
        } else {
            out << "  <real>" << value << "</real>\n";
        }
    }
    out << "  <key>textureFileName</key>\n  <string>" << PARTICLE_TEXTURE
        << "</string>\n</dict>\n</plist>\n";
    return out.str();
}

}  // namespace contentgen
