// The main menu's frames on the offscreen CPU renderer of a 1280x720 phone: the level row of
// every packaged machine dragged back and forth under a finger (input, step and draw per
// frame), and an idle frame.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <filesystem>
#include <memory>
#include <string>

#include "bench/HeadlessScreen.h"
#include "engine/files/FileUtils.h"
#include "engine/platform/InputMapper.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/value/ValueJson.h"
#include "game/app/MainMenuLayer.h"
#include "game/app/MainMenuScene.h"
#include "game/economy/GameSettingsManager.h"
#include "game/economy/PlayerProgressManager.h"
#include "game/economy/UserDefaultsDataStorageManager.h"
#include "game/levels/LevelConfigHandler.h"
#include "game/modulecommon/CommonModule.h"

namespace {

namespace fs = std::filesystem;

// The packaged machines, as the packaged catalogue lists them.
const char* const PACKAGED = R"({"results":[
    {"level":0,"level_index":0,"UnlockStars":0,"isResourceLocal":true,"platform":"all"},
    {"level":1,"level_index":1,"UnlockStars":4,"isResourceLocal":true,"platform":"all"},
    {"level":2,"level_index":2,"UnlockStars":8,"isResourceLocal":true,"platform":"all"},
    {"level":3,"level_index":3,"UnlockStars":12,"isResourceLocal":true,"platform":"all"}]})";

struct MenuScreen {
    MenuScreen() {
        view = bench::headlessPhone(director);
        folder = fs::temp_directory_path() / "slots-main-menu-bench";
        fs::remove_all(folder);
        fs::create_directories(folder);
        auto& files = engine::FileUtils::getInstance();
        files.setWritablePath(folder.string() + "/");
        for (const std::string& path :
             {std::string(SLOTS_SOURCE_DIR) + "/content",
              std::string(SLOTS_CONTENT_DIR) + "/gfx/HDR", std::string(SLOTS_CONTENT_DIR)}) {
            files.addSearchPath(path);
        }
        store = std::make_unique<engine::KeyValueStore>((folder / "UserDefault.json").string());
        CommonModule::initialize("1.5.0", *store, 1766000000);
        LevelConfigHandler::setKeyValueStore(store.get());
        LevelConfigHandler::setEventDispatcher(&director.getEventDispatcher());
        LevelConfigHandler::initializeLevelConfigKeys("HDR");
        LevelConfigHandler::parseLevelConfig(engine::valueFromJson(PACKAGED)->asValueMap());
        settings = std::make_unique<GameSettingsManager>(std::string(SLOTS_SOURCE_DIR) +
                                                         "/content/data/GameSettings.json");
        progress = std::make_unique<PlayerProgressManager>(
            *settings, std::make_shared<UserDefaultsDataStorageManager>(*store), false,
            &director.getEventDispatcher());
        MainMenuSources sources;
        sources.gfxPath = "gfx/HDR";
        sources.levelButtonImagePath = [](int level) {
            return "levels/level" + std::to_string(level) + "/gfx/HDR/level_button.png";
        };
        sources.selectLevel = [](int) { return false; };
        menu = MainMenuScene::create(*progress, sources);
        director.runWithScene(menu);
        // Every picture loaded and drawn once before timing.
        for (int i = 0; i < 3; ++i) {
            frame();
        }
    }
    ~MenuScreen() {
        menu = nullptr;
        director.getRunningScene()->removeAllChildren();
        LevelConfigHandler::destroyInstance();
        CommonModule::destroyInstance();
        store.reset();
        fs::remove_all(folder);
    }
    void frame() {
        director.step(1.0f / 60.0f);
        view->renderFrame(director);
    }
    void mouse(Uint32 type, int x) {
        SDL_Event event{};
        event.type = type;
        if (type == SDL_MOUSEMOTION) {
            event.motion.x = x;
            event.motion.y = 360;
            event.motion.state = SDL_BUTTON_LMASK;
        } else {
            event.button.button = SDL_BUTTON_LEFT;
            event.button.x = x;
            event.button.y = 360;
        }
        input.handleEvent(event, director);
    }

    engine::Director director;
    std::unique_ptr<engine::PlatformView> view;
    engine::InputMapper input;
    fs::path folder;
    std::unique_ptr<engine::KeyValueStore> store;
    std::unique_ptr<GameSettingsManager> settings;
    std::unique_ptr<PlayerProgressManager> progress;
    engine::RefPtr<MainMenuScene> menu;
};

// One frame of a drag: the finger moves 12 pixels, the row and the background follow, the
// screen is drawn. The finger sweeps the whole row and back.
void BM_MainMenuScrollFrame(benchmark::State& state) {
    MenuScreen screen;
    const int buttons = static_cast<int>(screen.menu->getMainMenuLayer()->getLevelButtons().size());
    int x = 1200;
    int step = -12;
    screen.mouse(SDL_MOUSEBUTTONDOWN, x);
    for (auto _ : state) {
        x += step;
        if (x < 80 || x > 1200) {
            // Lift the finger and put it down again at the other side.
            screen.mouse(SDL_MOUSEBUTTONUP, x);
            step = -step;
            x += 2 * step;
            screen.mouse(SDL_MOUSEBUTTONDOWN, x);
        }
        screen.mouse(SDL_MOUSEMOTION, x);
        screen.frame();
    }
    screen.mouse(SDL_MOUSEBUTTONUP, x);
    state.counters["level_buttons"] = buttons;
}
BENCHMARK(BM_MainMenuScrollFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A frame with nothing touched: the background's loop and the draw.
void BM_MainMenuIdleFrame(benchmark::State& state) {
    MenuScreen screen;
    for (auto _ : state) {
        screen.frame();
    }
}
BENCHMARK(BM_MainMenuIdleFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
