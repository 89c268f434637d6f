/*
 * Checks the generated particle effects twice over: the emitter designs as held in memory, and the
 * files that content-manifest.json lists under the content directory. The loading test follows a
 * manifest entry to its file for a resolution class, builds a ParticleSystem from it while a
 * Director is running, then steps time and counts particles. The fixture empties the process-wide
 * texture cache after a test, so the pictures of one test are not carried into the next.
 */
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "engine/particles/ParticleSystem.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "tools/contentgen/Generator.h"
#include "tools/contentgen/ParticleArt.h"

namespace fs = std::filesystem;

namespace {

const fs::path CONTENT_DIR = SLOTS_CONTENT_DIR;

rapidjson::Document readManifest() {
    std::ifstream in(CONTENT_DIR / "content-manifest.json", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    rapidjson::Document manifest;
    // A file that cannot be opened gives empty text, and a failed parse leaves the document null,
    // so callers test IsObject before they look up a member.
    manifest.Parse(text.str().c_str());
    return manifest;
}

class GeneratedEmittersTest : public ::testing::Test {
protected:
    void TearDown() override { engine::TextureCache::getInstance().removeAllTextures(); }
};

TEST_F(GeneratedEmittersTest, TheEffectsTheScreensNameAreListed) {
    rapidjson::Document manifest = readManifest();
    ASSERT_TRUE(manifest.IsObject() && manifest.HasMember("emitters")) << CONTENT_DIR;
    std::set<std::string> names;
    for (const auto& emitter : manifest["emitters"].GetArray()) {
        names.insert(emitter["name"].GetString());
        EXPECT_EQ(std::string(emitter["texture"].GetString()), contentgen::PARTICLE_TEXTURE);
    }
    // Comparing whole sets fails on an unexpected emitter as well as on a lost one, whatever the
    // order in the manifest.
    EXPECT_EQ(names, (std::set<std::string>{"coinsGlow.plist", "tova_lune_win_fireworks_left.plist",
                                            "tova_lune_win_fireworks_right.plist",
                                            "tova_lune_win_fireworks_up.plist"}));
}

TEST_F(GeneratedEmittersTest, EveryEmitterLoadsWithItsTextureInEveryClassAndEmits) {
    rapidjson::Document manifest = readManifest();
    ASSERT_TRUE(manifest.IsObject() && manifest.HasMember("emitters"));
    for (const auto& emitter : manifest["emitters"].GetArray()) {
        const std::string name = emitter["name"].GetString();
        for (const auto& rc : contentgen::resolutionClasses()) {
            const fs::path file = CONTENT_DIR / emitter["files"][rc.name.c_str()].GetString();
            ASSERT_TRUE(fs::is_regular_file(file)) << file;
            // The system schedules itself with the director running when it is made.
            engine::Director director;
            engine::RefPtr<engine::Scene> scene = engine::Scene::create();
            director.runWithScene(scene);
            testing::internal::CaptureStderr();
            engine::RefPtr<engine::ParticleSystem> system =
                engine::ParticleSystem::create(file.string());
            // The capture has to end before the assertions below: a failed ASSERT returns from the
            // test at once and would leave stderr captured. The text is kept to explain a failure.
            const std::string log = testing::internal::GetCapturedStderr();
            // Loaded, not the empty system a broken file gives, and with its picture found.
            ASSERT_TRUE(system->isLoaded()) << file << ": " << log;
            EXPECT_GT(system->getConfig().maxParticles, 0) << file;
            EXPECT_NE(system->getTexture(), nullptr) << file << ": " << log;
            EXPECT_EQ(system->getConfig().blend, engine::BlendMode::Additive) << file;

            // A fixed seed makes the random part of the emission repeat from run to run.
            system->setSeed(7);
            scene->addChild(system);
            // Six steps of 1/30 s give the system 0.2 s in which to emit its first particle.
            for (int i = 0; i < 6; ++i) {
                director.step(1.0f / 30.0f);
            }
            EXPECT_GT(system->getParticleCount(), 0u) << file << " emits nothing";
        }
    }
}

TEST(EmitterPlistTest, EveryDesignKeyIsWrittenOnceWithTheTexture) {
    for (const auto& design : contentgen::particleEmitters()) {
        const std::string plist = contentgen::emitterPlist(design);
        std::set<std::string> keys;
        for (const auto& [key, value] : design.keys) {
            // insert reports false in second when the key is already in the set, which is how a
            // repeat shows.
            EXPECT_TRUE(keys.insert(key).second) << design.file << " repeats " << key;
        }
        EXPECT_TRUE(keys.count("maxParticles") && keys.count("particleLifespan")) << design.file;
        EXPECT_NE(plist.find("<string>particle_spark.png</string>"), std::string::npos);
    }
}

}  // namespace
