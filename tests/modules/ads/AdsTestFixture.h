#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../ModuleTestFixture.h"
#include "engine/audio/AudioEngine.h"
#include "engine/bridge/HostBridge.h"
#include "engine/events/EventDispatcher.h"
#include "engine/scene/Director.h"
#include "game/events/CustomEvents.h"
#include "game/modulecommon/CommonModule.h"
#include "game/modulecommon/ParseHandler.h"
#include "game/modules/ads/AdsHandler.h"
#include "game/sound/SoundsHandler.h"
#include "host/AdsService.h"
#include "host/DesktopHost.h"

// The ads module under a director of its own (its frames drive the readiness refresh and the
// closed callbacks), over the real desktop host and its ads service, a real store file and
// the packaged configuration files. Without a backend client every class request fails at
// once, so the module runs on what it loaded.
class AdsTest : public ModuleTest {
protected:
    using Kind = AdsHandler::eAdKind;

    void SetUp() override {
        ModuleTest::SetUp();
        m_director.startAnimation();
        m_director.getEventDispatcher().addCustomEventListener(
            events::MANAGED_BACKGROUND_TASK_STARTED,
            [this](engine::EventCustom&) { ++m_backgroundTasks; }, 1);
    }

    void TearDown() override {
        AdsHandler::destroyInstance();
        SoundsHandler::destroyInstance();
        CommonModule::destroyInstance();
        ParseHandler::destroyInstance();
        m_bridge.setHost(nullptr);
        m_host.reset();
        ModuleTest::TearDown();
    }

    // The desktop host with these build settings (DESKTOP_ADS_* and others).
    void startHost(const engine::ValueMap& settings = {}) {
        host::DesktopHostOptions options;
        options.writableDirectory = m_folder / "host";
        options.log = [this](const std::string& line) { m_hostLog.push_back(line); };
        options.settingsFile = m_folder / "host" / "Settings.plist";
        writeFile(options.settingsFile,
                  engine::serializePropertyList(engine::Value(settings),
                                                engine::PropertyListFormat::Xml));
        m_bridge.setHost(nullptr);
        m_host = host::createDesktopHost(options, m_bridge.getCallbackChannel());
        m_bridge.setHost(m_host);
    }

    // The module's start, then the frames until the first readiness answer arrived.
    void startAds() {
        AdsHandler::initializeAds();
        advance(AdsHandler::CACHE_STATUS_INTERVAL_SECONDS + 0.1f);
    }

    AdsHandler& ads() { return *AdsHandler::getInstance(); }

    // Frames of at most 1/20 s until `seconds` have passed.
    void advance(float seconds) {
        const float frame = 0.05f;
        while (seconds > 1e-6f) {
            const float dt = seconds < frame ? seconds : frame;
            m_director.step(dt);
            seconds -= dt;
        }
    }

    // Lets queued host answers arrive without moving time on.
    void deliver() { m_director.step(0.0f); }

    // A network configuration file in the writable folder, as a backend answer leaves it.
    void writeCachedClass(const std::string& className, const engine::ValueVector& rows) {
        writeConfiguration(
            m_folder / (std::string(AdsHandler::CONFIGURATION_FILE_PREFIX) + className + ".plist"),
            rows);
    }

    std::vector<std::string> networkNames(Kind kind) {
        std::vector<std::string> names;
        for (const auto& network : ads().getNetworks(kind)) {
            names.push_back(network.getNetworkName());
        }
        return names;
    }

    bool isCached(Kind kind, const std::string& name) {
        for (const auto& network : ads().getNetworks(kind)) {
            if (network.getNetworkName() == name) {
                return network.getIsCached();
            }
        }
        ADD_FAILURE() << "no network " << name;
        return false;
    }

    bool hostLogHas(const std::string& part) const {
        for (const auto& line : m_hostLog) {
            if (line.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    std::size_t logCount(const std::string& part) const {
        std::size_t count = 0;
        for (const auto& line : m_log) {
            count += line.find(part) != std::string::npos;
        }
        return count;
    }

    // A minute of silent music playing through the sound service (a real WAV file, so the
    // silent player knows its length).
    int playMusic() {
        const std::uint32_t rate = 1000;
        const std::uint32_t bytes = rate * 60;
        std::string wav = "RIFF";
        const auto put32 = [&](std::uint32_t v) {
            for (int i = 0; i < 4; ++i) {
                wav.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
            }
        };
        const auto put16 = [&](std::uint16_t v) {
            wav.push_back(static_cast<char>(v & 0xff));
            wav.push_back(static_cast<char>(v >> 8));
        };
        put32(36 + bytes);
        wav += "WAVEfmt ";
        put32(16);
        put16(1);     // PCM
        put16(1);     // mono
        put32(rate);  // samples per second
        put32(rate);  // bytes per second
        put16(1);     // block align
        put16(8);     // bits per sample
        wav += "data";
        put32(bytes);
        wav.append(bytes, static_cast<char>(0x80));
        writeFile(m_folder / "music.wav", wav);
        return SoundsHandler::getInstance().playMusic((m_folder / "music").string(), true);
    }

    engine::AudioState audioState(int id) {
        return engine::AudioEngine::getInstance().getState(id);
    }

    engine::Director m_director;
    engine::HostBridge m_bridge{m_director.getMainThreadQueue()};
    std::shared_ptr<host::DesktopHost> m_host;
    std::vector<std::string> m_hostLog;
    int m_backgroundTasks = 0;
};
