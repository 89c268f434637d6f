/*
 * Walks one placement at a time through the shared order of kinds, starting a task for each entry
 * that is allowed and continuing when that task answers. The current index doubles as the running
 * flag, and each started task carries its own number so that its answer can be matched. Control
 * moves from the public entry point into the walk, out to a task, back through the completion
 * callback and into the walk again, until the order is exhausted and the caller is answered. Both
 * configurations must be loaded before any placement can offer something. Backend answers take a
 * separate path: they are checked and written to the cache, leaving the loaded data untouched.
 */
#include "game/modules/placement/PlacementHandler.h"

#include <utility>
#include <vector>

#include "engine/files/FileUtils.h"
#include "engine/scene/Node.h"
#include "game/modulecommon/ModuleLog.h"
#include "game/modulecommon/ParseHandler.h"
#include "game/modulecommon/RemoteConfigurationCache.h"
#include "game/modules/placement/PlacementAdsHandler.h"
#include "game/modules/placement/PlacementConfig.h"
#include "game/modules/placement/PlacementRateHandler.h"

PlacementHandler* PlacementHandler::s_instance = nullptr;
bool PlacementHandler::s_skipAds = false;
std::uint64_t PlacementHandler::s_lastTask = 0;

namespace {

constexpr const char* LOG_PREFIX = "placements: ";

void report(const std::vector<std::string>& messages) {
    for (const auto& line : messages) {
        modulecommon::logModuleLine(LOG_PREFIX + line);
    }
}

// The packaged default of `fileName`, for a cache that turned out to hold nothing usable.
std::optional<modulecommon::RemoteConfiguration> loadPackagedDefault(const std::string& fileName) {
    auto& files = engine::FileUtils::getInstance();
    const std::string path = files.fullPathForFilename(fileName);
    // A file that cannot be found yields nothing without a log line; one that is found but cannot
    // be read is logged with the reader's own error.
    if (path.empty()) {
        return std::nullopt;
    }
    std::string error;
    auto map = files.getValueMapFromFile(path, &error);
    if (!map) {
        modulecommon::logModuleLine(LOG_PREFIX + error);
        return std::nullopt;
    }
    return modulecommon::RemoteConfiguration{std::move(*map), path};
}

}  // namespace

PlacementHandler::PlacementHandler()
    : m_adsTask(std::make_unique<PlacementAdsHandler>()),
      m_rateTask(std::make_unique<PlacementRateHandler>()),
      m_random(std::random_device{}()) {}

PlacementHandler::~PlacementHandler() {
    // initializePlacement hands this object's raw pointer to ParseHandler, so it is withdrawn here
    // before the object is gone.
    ParseHandler::forgetHandler(this);
}

// Created on first use and kept until destroyInstance. An instance made after that starts with no
// placements and no order until loadConfiguration runs again.
PlacementHandler* PlacementHandler::getInstance() {
    if (!s_instance) {
        s_instance = new PlacementHandler();
    }
    return s_instance;
}

// The skip-ads flag and the task counter are static and outlive the instance. A task still out
// finds either no instance or one whose running number differs from its own.
void PlacementHandler::destroyInstance() {
    delete s_instance;
    s_instance = nullptr;
}

void PlacementHandler::initializePlacement(bool skipAds) {
    auto& files = engine::FileUtils::getInstance();
    // The search paths come first because loadConfiguration, further down, looks up the packaged
    // files by bare name.
    files.addSearchPath("ModulePlacementResources");
    files.addSearchPath("ModulePlacementResources/Configs");
    setSkipAds(skipAds);
    PlacementHandler* handler = getInstance();
    ParseHandler::getParseClassData(PLACEMENTS_CLASS, handler);
    ParseHandler::getParseClassData(ORDER_CLASS, handler);
    handler->loadConfiguration();
}

void PlacementHandler::setSkipAds(bool skipAds) {
    s_skipAds = skipAds;
}

bool PlacementHandler::isSkipAds() {
    return s_skipAds;
}

void PlacementHandler::seedRandom(std::uint32_t seed) {
    getInstance()->m_random.seed(seed);
}

void PlacementHandler::loadConfiguration() {
    // A cache with no usable row at all is as good as broken: the packaged default stands in.
    const auto load = [](const char* cache, const char* file, const auto& read) {
        // `read` applies a configuration to this handler and returns its count of well-formed
        // rows; that count decides whether the fallback is needed.
        auto loaded = modulecommon::loadRemoteConfiguration(cache, file);
        if (!loaded) {
            modulecommon::logModuleLine(std::string(LOG_PREFIX) + "no readable " + file +
                                        "; no placement offers anything");
            return;
        }
        // The source path tells a cached file from the packaged one. Without this test a packaged
        // file with no usable row would be read, and its problems logged, a second time.
        const bool fromCache =
            loaded->source != engine::FileUtils::getInstance().fullPathForFilename(file);
        if (read(*loaded) == 0 && fromCache) {
            modulecommon::logModuleLine(std::string(LOG_PREFIX) + loaded->source +
                                        ": results: no usable row; using the packaged default");
            // This second read replaces the empty result that the cache left behind. Its count is
            // ignored because there is nothing further to fall back to.
            if (auto packaged = loadPackagedDefault(file)) {
                read(*packaged);
            }
        }
    };
    // The two files fall back independently, so a cached set of placements can end up working with
    // the packaged order, or the reverse.
    load(PLACEMENTS_CACHE, PLACEMENTS_FILE, [this](const modulecommon::RemoteConfiguration& c) {
        return applyPlacements(c.configuration, c.source);
    });
    load(ORDER_CACHE, ORDER_FILE, [this](const modulecommon::RemoteConfiguration& c) {
        return applyOrder(c.configuration, c.source);
    });
}

std::size_t PlacementHandler::applyPlacements(const engine::ValueMap& configuration,
                                              const std::string& source) {
    std::vector<std::string> messages;
    auto rows = placement::readPlacements(configuration, source, messages);
    report(messages);
    // The map is replaced whole, even by an empty one. A walk in progress holds its own shared
    // pointer to its model, so that model stays valid.
    m_placements = std::move(rows.placements);
    // This counts well-formed rows, not stored placements: a configuration that deliberately
    // offers nothing on this platform still counts as usable and does not trigger the packaged
    // default.
    return rows.wellFormedRows;
}

std::size_t PlacementHandler::applyOrder(const engine::ValueMap& configuration,
                                         const std::string& source) {
    std::vector<std::string> messages;
    auto rows = placement::readPlacementOrder(configuration, source, messages);
    report(messages);
    m_order = std::move(rows.order);
    return rows.wellFormedRows;
}

void PlacementHandler::showPlacementAt(const std::string& name, engine::Node* parent,
                                       DoneCallback done) {
    PlacementHandler* handler = getInstance();
    if (handler->m_currentOrderIndex >= 0) {
        // The running placement keeps its caller; this one is answered now rather than lost.
        modulecommon::logModuleLine(std::string(LOG_PREFIX) + "\"" + name + "\" while \"" +
                                    handler->m_placementName +
                                    "\" is running; it offers nothing this time");
        if (done) {
            done();
        }
        return;
    }
    // An unknown name or an empty order is answered directly. No state has been set yet, so the
    // index stays at -1 and the next call is accepted.
    if (!handler->m_placements.count(name) || handler->m_order.empty()) {
        if (done) {
            done();
        }
        return;
    }
    // All of this must be stored before the walk starts: a task may answer at once, and the whole
    // placement can then finish inside the call below.
    handler->m_currentOrderIndex = 0;
    handler->m_placementName = name;
    handler->m_parent = parent;
    handler->m_done = std::move(done);
    handler->_checkAndShowPlacementAt(name);
}

bool PlacementHandler::isPlacementRunning() {
    return s_instance && s_instance->m_currentOrderIndex >= 0;
}

// Each call draws a new number, so the kinds of one placement are decided separately. With a
// probability of 30, draws 30 to 99 pass, which is 70 in 100. "onExit" is accepted before the
// lookup and so needs no configured entry here.
bool PlacementHandler::canRunPlacement(const std::string& name, const std::string& /*kind*/) {
    if (name == placement::ON_EXIT) {
        return true;
    }
    const auto found = m_placements.find(name);
    if (found == m_placements.end()) {
        return false;
    }
    std::uniform_int_distribution<int> percent(0, 99);
    // The configured figure is the chance in percent that the placement is passed over (0
    // always offers, 100 never): the remote configuration is written to that meaning.
    return percent(m_random) >= found->second->getProbability();
}

// `name` is a copy: a task may finish the placement (and clear the stored name) before it
// returns.
void PlacementHandler::_checkAndShowPlacementAt(const std::string& placementName) {
    const std::string name = placementName;
    // The lookup is repeated at each step of the walk, since the configuration may have been
    // replaced while a task was running. If the name has disappeared, the caller is still
    // answered.
    const auto found = m_placements.find(name);
    if (found == m_placements.end()) {
        finishPlacement();
        return;
    }
    const std::shared_ptr<PlacementModel> model = found->second;
    // Entries without a task are stepped over in the same pass. With the order VideoAd, Ad, Rate
    // and only the rate flag set, indexes 0 and 1 are skipped, Rate starts at 2, and its answer
    // moves the index to 3, which ends the placement.
    while (m_currentOrderIndex >= 0 && m_currentOrderIndex < static_cast<int>(m_order.size())) {
        const std::shared_ptr<PlacementOrderModel> entry = m_order[m_currentOrderIndex];
        if (IPlacementTaskHandler* task = taskFor(*entry, *model, name)) {
            const std::uint64_t id = ++s_lastTask;
            // The number is recorded before the task starts. A task that answers immediately would
            // otherwise be taken for a late one, and the placement would never move on.
            m_runningTask = task;
            m_runningTaskId = id;
            const std::string kind = entry->getPlacementName();
            // The callback captures only the number and looks the instance up again, so it can be
            // called after destroyInstance without touching the old object.
            task->handlePlacementTask(
                name, kind,
                [id] {
                    if (s_instance) {
                        s_instance->placementCompleteCallback(id);
                    }
                },
                m_parent.get());
            // Nothing may be changed after the task has started: if it answered at once, a nested
            // call has already advanced the walk or finished it.
            return;
        }
        ++m_currentOrderIndex;
    }
    finishPlacement();
}

// Null means that this entry is skipped, whether by its flag, by chance or because the kind has no
// task. The skip-ads flag is read per entry, so changing it during a placement affects the entries
// still to come; when it is set, no random number is drawn for an ad.
IPlacementTaskHandler* PlacementHandler::taskFor(const PlacementOrderModel& entry,
                                                 const PlacementModel& model,
                                                 const std::string& name) {
    const std::string& kind = entry.getPlacementName();
    if ((kind == placement::KIND_AD && model.getAdFlag()) ||
        (kind == placement::KIND_VIDEO_AD && model.getVideoAdFlag())) {
        return !s_skipAds && canRunPlacement(name, kind) ? m_adsTask.get() : nullptr;
    }
    if (kind == placement::KIND_RATE && model.getRateFlag()) {
        return canRunPlacement(name, kind) ? m_rateTask.get() : nullptr;
    }
    // "ICP", "Share", "FreeSpins" and "EmailCollection" have no task here.
    return nullptr;
}

void PlacementHandler::placementCompleteCallback(std::uint64_t task) {
    // Numbers start at 1 and the running number drops to 0 once answered, so a second answer from
    // the same task cannot match.
    if (m_currentOrderIndex < 0 || task != m_runningTaskId) {
        modulecommon::logModuleLine(std::string(LOG_PREFIX) +
                                    "a task answered after it had ended; ignored");
        return;
    }
    m_runningTask = nullptr;
    m_runningTaskId = 0;
    ++m_currentOrderIndex;
    _checkAndShowPlacementAt(m_placementName);
}

void PlacementHandler::finishPlacement() {
    m_currentOrderIndex = -1;
    m_placementName.clear();
    m_parent.reset();
    m_runningTask = nullptr;
    m_runningTaskId = 0;
    // Cleared first: the caller may start the next placement from its callback.
    if (DoneCallback done = std::exchange(m_done, nullptr)) {
        done();
    }
}

void PlacementHandler::parseDataRetrievedSuccess(const std::string& tag,
                                                 const engine::Value& data) {
    const bool placements = tag == PLACEMENTS_CLASS;
    if (!placements && tag != ORDER_CLASS) {
        modulecommon::logModuleLine(std::string(LOG_PREFIX) + "an answer for \"" + tag +
                                    "\", which this module did not ask for; ignored");
        return;
    }
    const char* cache = placements ? PLACEMENTS_CACHE : ORDER_CACHE;
    const std::string source = "backend class " + tag;
    // Only an answer with at least one usable row replaces the cache; it takes effect from the
    // next start, so a placement never changes its mind within a run.
    std::vector<std::string> messages;
    std::size_t usable = 0;
    // The shape is checked before asValueMap is used. The rows read here are thrown away; only
    // their count matters.
    if (modulecommon::isConfigurationAnswer(data)) {
        usable =
            placements
                ? placement::readPlacements(data.asValueMap(), source, messages).wellFormedRows
                : placement::readPlacementOrder(data.asValueMap(), source, messages).wellFormedRows;
    } else {
        messages.push_back(
            source + ": results: expected a list of rows, found " +
            (data.getType() == engine::Value::Type::Map ? std::string("none") : data.describe()));
    }
    // Row problems are logged here only when the answer is refused. Those of an accepted answer
    // are reported when the stored copy is loaded.
    if (usable == 0) {
        report(messages);
        modulecommon::logModuleLine(std::string(LOG_PREFIX) + source +
                                    ": no usable row; the cached configuration stays");
        return;
    }
    // The answer is stored as received rather than as parsed rows, so malformed rows stay in the
    // cache and are skipped at each load.
    modulecommon::storeRemoteConfiguration(cache, data);
}

void PlacementHandler::parseDataRetrievedFailed(const std::string& error) {
    modulecommon::logModuleLine(std::string(LOG_PREFIX) + error +
                                "; the cached configuration stays");
}
