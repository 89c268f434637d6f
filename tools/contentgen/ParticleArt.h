#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tools/contentgen/Painter.h"

namespace contentgen {

// The texture every generated emitter uses: a soft white glow with a four-pointed glint,
// tinted by the emitters' colours. Design size PARTICLE_TEXTURE_SIZE square.
inline constexpr const char* PARTICLE_TEXTURE = "particle_spark.png";
inline constexpr int PARTICLE_TEXTURE_SIZE = 64;
void drawParticleTexture(Painter& p, double size);

// One emitter file the screens load by name ("coinsGlow.plist" and the win fireworks), as the
// particle designer keys with their numbers; sizes and speeds are in design points, so the
// same file serves every resolution class.
struct ParticleEmitterDesign {
    std::string file;  // e.g. "coinsGlow.plist"
    std::vector<std::pair<std::string, double>> keys;
};

const std::vector<ParticleEmitterDesign>& particleEmitters();

// The emitter as an XML property list naming PARTICLE_TEXTURE beside it.
std::string emitterPlist(const ParticleEmitterDesign& emitter);

}  // namespace contentgen
