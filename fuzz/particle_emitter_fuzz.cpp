// Any bytes as a particle emitter file: the property-list reader and the emitter reader must
// never crash, and an emitter they accept must run without crashing.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/files/PropertyList.h"
#include "engine/particles/ParticleEmitterConfig.h"
#include "engine/particles/ParticleSystem.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    const auto value = engine::parsePropertyList(
        std::string_view(reinterpret_cast<const char*>(data), size), &error);
    if (!value || value->getType() != engine::Value::Type::Map) {
        return 0;
    }
    const auto config = engine::parseParticleEmitter(value->asValueMap(), "fuzz.plist", &error);
    if (!config) {
        return 0;
    }
    auto system = engine::ParticleSystem::createWithConfig(*config, nullptr);
    if (system) {
        system->setSeed(static_cast<std::uint32_t>(size));
        for (int frame = 0; frame < 30; ++frame) {
            system->update(1.0f / 30.0f);
        }
    }
    return 0;
}
