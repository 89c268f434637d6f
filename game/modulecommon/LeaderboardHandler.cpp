/*
 * Keeps the player's leaderboard row in step with the backend, reads the top list and the rank,
 * and schedules local notifications from backend rules. The static methods work on one shared
 * instance: each stores its callback, sends a request under a tag through ParseHandler, and the
 * answer comes back to parseDataRetrievedSuccess or parseDataRetrievedFailed, where the tag picks
 * the branch and the callback. Progress is created with POST or updated with PUT depending on
 * whether the row's object id is known, so a post made before that is settled waits in
 * m_deferredPost. initialize has to run first, since it sets the player id that queries and posts
 * use.
 */
#include "game/modulecommon/LeaderboardHandler.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <memory>

#include "engine/files/FileUtils.h"
#include "game/modulecommon/CommonModuleUtils.h"
#include "game/modulecommon/LocalizationHandler.h"
#include "game/modulecommon/ModuleLog.h"
#include "game/modulecommon/ParseHandler.h"
#include "game/modulecommon/ParseQuery.h"

namespace {

// A tag goes out with its request and is compared again in the success and failure branches, so
// each must be unique among them.
constexpr const char* TAG_PLAYER_DATA = "get_player_data";
constexpr const char* TAG_TOP_N = "get_top_n";
constexpr const char* TAG_RANK = "get_player_rank";
constexpr const char* TAG_POST = "post_player_data";
constexpr const char* TAG_PUT = "put_player_data";
constexpr const char* TAG_DELETE = "delete_player_data";
constexpr const char* TAG_NOTIFICATIONS = "load_notifications";

// Held in a function-local slot so that destroyInstance can empty it and a later getInstance can
// fill it again with a fresh object, without the earlier player id, callbacks or rules.
std::unique_ptr<LeaderboardHandler>& instanceSlot() {
    static std::unique_ptr<LeaderboardHandler> instance;
    return instance;
}

// The rows of a class read; nothing when the answer has no "results" list.
const engine::ValueVector* resultsOf(const engine::Value& data) {
    const auto& map = data.asValueMap();
    const auto results = map.find("results");
    if (data.getType() != engine::Value::Type::Map || results == map.end() ||
        results->second.getType() != engine::Value::Type::Vector) {
        return nullptr;
    }
    // Points into the answer itself, so it may be used only while that answer lives; the callers
    // parse the rows into their own structs before returning.
    return &results->second.asValueVector();
}

bool has(const engine::Value& data, const char* key) {
    return data.asValueMap().count(key) != 0;
}

// Replaces one occurrence per call: a text with "__rank__" twice keeps the second as it is. A text
// without the token is left alone.
void replaceFirst(std::string& text, const std::string& token, const std::string& value) {
    const auto position = text.find(token);
    if (position != std::string::npos) {
        text.replace(position, token.size(), value);
    }
}

// Empties the slot and then calls what was in it, so a stored callback runs at most once and an
// unset one is simply skipped.
template <typename Callback, typename... Arguments>
void callOnce(Callback& callback, Arguments&&... arguments) {
    // Cleared before the call: the callback may start the next request of its kind.
    Callback taken = std::move(callback);
    // A moved-from std::function may still hold something, so the slot is emptied explicitly.
    callback = nullptr;
    if (taken) {
        taken(std::forward<Arguments>(arguments)...);
    }
}

}  // namespace

LeaderboardHandler* LeaderboardHandler::getInstance() {
    auto& instance = instanceSlot();
    if (!instance) {
        instance.reset(new LeaderboardHandler());
    }
    return instance.get();
}

void LeaderboardHandler::destroyInstance() {
    instanceSlot().reset();
}

// Every request hands ParseHandler a raw pointer to this object, so it must be told before the
// object is gone.
LeaderboardHandler::~LeaderboardHandler() {
    ParseHandler::forgetHandler(this);
}

// The order matters: the player id goes into the query that requestPlayerData builds, the search
// paths are added before the language file is looked up, and that file is loaded before the
// notification rules, whose texts are localised as they are parsed.
void LeaderboardHandler::initialize(const std::string& playerId) {
    LeaderboardHandler* self = getInstance();
    self->m_playerId = playerId;
    auto& files = engine::FileUtils::getInstance();
    files.addSearchPath("ModuleLeaderboardResources");
    files.addSearchPath("ModuleLeaderboardResources/" + CommonModuleUtils::getDeviceType());
    LocalizationHandler::setDefaultLanguage("en");
    LocalizationHandler::loadCurrentLanguageFile("localizations/", "localizable");
    self->requestPlayerData();
    loadNotifications();
}

const std::string& LeaderboardHandler::getCurrentPlayerId() {
    return getInstance()->m_playerId;
}

void LeaderboardHandler::setNotificationSink(NotificationSink sink) {
    getInstance()->m_notificationSink = std::move(sink);
}

void LeaderboardHandler::setClock(std::function<std::time_t()> clock) {
    getInstance()->m_clock = std::move(clock);
}

// A fixed seed makes the text picks in scheduleNotifications repeatable.
void LeaderboardHandler::setRandomSeed(std::uint32_t seed) {
    getInstance()->m_random.seed(seed);
}

void LeaderboardHandler::requestPlayerData() {
    // No quotes are written around the id here, so jsonString has to supply them: for the id p1
    // the condition is {"player_id":"p1"}.
    const std::string where = "{\"player_id\":" + ParseQuery::jsonString(m_playerId) + "}";
    ParseHandler::performGetRequest(ParseQuery::classQuery(CLASS_NAME, {{"where", where}}),
                                    TAG_PLAYER_DATA, this);
}

// There is one callback slot per kind of request, so a second call before the answer replaces the
// first caller's callback.
void LeaderboardHandler::loadPlayerData(PlayerDataCallback callback) {
    LeaderboardHandler* self = getInstance();
    self->m_playerDataCallback = std::move(callback);
    self->requestPlayerData();
}

void LeaderboardHandler::loadTopN(int count, TopNCallback callback) {
    LeaderboardHandler* self = getInstance();
    self->m_topNCallback = std::move(callback);
    // A negative count asks for 0 rows, and one above MAX_TOP_ROWS is cut to it.
    const int limit = std::clamp(count, 0, MAX_TOP_ROWS);
    ParseHandler::performGetRequest(
        ParseQuery::classQuery(CLASS_NAME, {{"order", "-coins"}, {"limit", std::to_string(limit)}}),
        TAG_TOP_N, self);
}

// Asks how many rows have strictly more coins; limit 0 with count 1 brings back that number
// without any rows. The answer's branch adds 1, so 4 richer players give rank 5, and players with
// equal coins share a rank.
void LeaderboardHandler::getPlayerRank(std::int64_t coins, RankCallback callback) {
    LeaderboardHandler* self = getInstance();
    self->m_rankCallback = std::move(callback);
    const std::string where = "{\"coins\":{\"$gt\":" + std::to_string(coins) + "}}";
    ParseHandler::performGetRequest(
        ParseQuery::classQuery(CLASS_NAME, {{"where", where}, {"limit", "0"}, {"count", "1"}}),
        TAG_RANK, self);
}

void LeaderboardHandler::postProgress(const sLeaderboardData& row, ResultCallback callback) {
    LeaderboardHandler* self = getInstance();
    self->m_postCallback = std::move(callback);
    if (self->m_playerId.empty()) {
        // Every device without an identifier would share one row.
        modulecommon::logModuleLine("LeaderboardHandler: no player id; progress not posted");
        callOnce(self->m_postCallback, self, false);
        return;
    }
    // Loaded means that the read was answered, even with no rows; sendPost then chooses between
    // creating and updating.
    if (self->m_playerDataLoaded) {
        self->sendPost(row);
        return;
    }
    // Without knowing whether the player has a row, a POST could make a second one.
    self->m_deferredPost = row;
    // The answer to this read sends the stored row through sendDeferredPost. Another post made
    // meanwhile overwrites it, so the newest progress is the one that goes out.
    self->requestPlayerData();
}

// An empty object id means that the player has no known row, so the progress is created with POST;
// otherwise the row is updated with PUT at its own address.
void LeaderboardHandler::sendPost(const sLeaderboardData& row) {
    if (m_playerObjectId.empty() && m_createInFlight) {
        // A second POST before the first one's answer would make a second row: this one goes
        // as an update once the row's id is known.
        m_deferredPost = row;
        return;
    }
    const std::string body = getPostData(row);
    if (m_playerObjectId.empty()) {
        // Set before the request goes out, so that the answer's branch is what clears it, however
        // soon it arrives.
        m_createInFlight = true;
        ParseHandler::performPostRequest(std::string("classes/") + CLASS_NAME, body, TAG_POST,
                                         this);
    } else {
        ParseHandler::performPutRequest(std::string("classes/") + CLASS_NAME + "/" +
                                            ParseQuery::percentEncode(m_playerObjectId),
                                        body, TAG_PUT, this);
    }
}

void LeaderboardHandler::sendDeferredPost() {
    if (m_deferredPost) {
        // Taken out and reset before sending, because sendPost may put the row back into
        // m_deferredPost while a create is in flight; a reset afterwards would lose it.
        const sLeaderboardData post = std::move(*m_deferredPost);
        m_deferredPost.reset();
        sendPost(post);
    }
}

// Needs the object id from an earlier read or create. Until one is known it reports false without
// sending anything.
void LeaderboardHandler::deleteProgress(ResultCallback callback) {
    LeaderboardHandler* self = getInstance();
    self->m_deleteCallback = std::move(callback);
    if (self->m_playerObjectId.empty()) {
        // Nothing to delete: "classes/Leaderboard/" alone is not an object address.
        callOnce(self->m_deleteCallback, self, false);
        return;
    }
    ParseHandler::performDeleteRequest(std::string("classes/") + CLASS_NAME + "/" +
                                           ParseQuery::percentEncode(self->m_playerObjectId),
                                       TAG_DELETE, self);
}

// Has no callback: a good answer replaces the stored rules, and a failed request leaves them as
// they were.
void LeaderboardHandler::loadNotifications() {
    ParseHandler::performGetRequest(
        ParseQuery::classQuery(NOTIFICATIONS_CLASS_NAME,
                               {{"where", "{\"module\":\"Leaderboard\"}"}}),
        TAG_NOTIFICATIONS, getInstance());
}

// Walks the loaded rules, cancelling each key before scheduling it again, so repeated calls renew
// a notification under its key. Either sink function may be unset and is then skipped.
void LeaderboardHandler::scheduleNotifications(int rank, int level, std::int64_t coins) {
    LeaderboardHandler* self = getInstance();
    const NotificationSink& sink = self->m_notificationSink;
    for (const auto& [key, rule] : self->m_notificationRules) {
        if (sink.cancel) {
            sink.cancel(key);
        }
        std::string text = "<NO TEXT SET>";
        if (!rule.texts.empty()) {
            // Both bounds are inclusive, so 3 texts give an index from 0 to 2. With no texts the
            // unsigned size() - 1 would wrap round, hence the check above.
            std::uniform_int_distribution<std::size_t> pick(0, rule.texts.size() - 1);
            text = rule.texts[pick(self->m_random)];
        }
        // With rank 5 and coins 1200, "No. __rank__ with __coins__" becomes "No. 5 with 1200".
        replaceFirst(text, "__rank__", std::to_string(rank));
        replaceFirst(text, "__level__", std::to_string(level));
        replaceFirst(text, "__coins__", std::to_string(coins));
        if (sink.schedule) {
            sink.schedule(key, text, rule.intervalSeconds, true);
        }
    }
}

// The player id comes from the handler and the date from the clock; the row's own playerId and
// gameDateLast are not sent.
std::string LeaderboardHandler::getPostData(const sLeaderboardData& row) const {
    const std::time_t now = m_clock ? m_clock() : std::time(nullptr);
    std::tm utc{};
    // Formatted in UTC to match the "Z", at a fixed width so that hasBiggerScoreThen can compare
    // dates as text. Time 0 gives "1970-01-01T00:00:00.000Z".
    gmtime_r(&now, &utc);
    char iso[64];
    std::strftime(iso, sizeof iso, "%Y-%m-%dT%H:%M:%S.000Z", &utc);

    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    auto text = [&writer](const std::string& value) {
        writer.String(value.c_str(), static_cast<rapidjson::SizeType>(value.size()));
    };
    auto texts = [&](const std::vector<std::string>& values) {
        writer.StartArray();
        for (const auto& value : values) {
            text(value);
        }
        writer.EndArray();
    };
    writer.StartObject();
    writer.Key("player_id");
    text(m_playerId);
    writer.Key("coins");
    writer.Int64(row.coins);
    writer.Key("stars");
    writer.Int(row.stars);
    writer.Key("sessions_total");
    writer.Int(row.sessionsTotal);
    writer.Key("spins_total");
    writer.Int(row.spinsTotal);
    writer.Key("purchases");
    texts(row.purchases);
    writer.Key("platforms");
    texts(row.platforms);
    writer.Key("game_date_last");
    writer.StartObject();
    writer.Key("__type");
    writer.String("Date");
    writer.Key("iso");
    writer.String(iso);
    writer.EndObject();
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

void LeaderboardHandler::parseDataRetrievedSuccess(const std::string& tag,
                                                   const engine::Value& data) {
    if (tag == TAG_PLAYER_DATA) {
        const engine::ValueVector* rows = resultsOrFail(tag, data);
        if (!rows) {
            return;
        }
        // Set for an empty result too: knowing that there is no row is what allows a POST.
        m_playerDataLoaded = true;
        std::optional<sLeaderboardData> row;
        if (!rows->empty()) {
            row = parseLeaderboardRow((*rows)[0].asValueMap());
            m_playerObjectId = row->objectId;
        } else if (!m_rowCreatedHere) {
            // Reached only when this handler has not created a row. A read sent before the create
            // can be answered after it with no rows, and clearing the id then would lead to a
            // second POST.
            m_playerObjectId.clear();
        }
        // Runs once the id is settled and before the callback, so that progress posted from inside
        // the callback goes out after the older deferred row and not before it.
        sendDeferredPost();
        // The pointer refers to a local and is valid only during the call. Null with true means
        // the player has no row yet; null with false means the read failed.
        callOnce(m_playerDataCallback, this, row ? &*row : nullptr, true);
    } else if (tag == TAG_TOP_N) {
        const engine::ValueVector* rows = resultsOrFail(tag, data);
        if (!rows) {
            return;
        }
        std::vector<sLeaderboardData> top;
        for (const auto& row : *rows) {
            top.push_back(parseLeaderboardRow(row.asValueMap()));
        }
        // The backend ordered the rows by coins alone, so ties are settled here; rows equal in
        // every compared field keep the backend's order.
        std::stable_sort(top.begin(), top.end(),
                         [](const sLeaderboardData& a, const sLeaderboardData& b) {
                             return a.hasBiggerScoreThen(b);
                         });
        callOnce(m_topNCallback, this, top, true);
    } else if (tag == TAG_POST) {
        m_createInFlight = false;
        const auto& answer = data.asValueMap();
        const auto objectId = answer.find("objectId");
        if (!has(data, "createdAt") || objectId == answer.end() ||
            objectId->second.asString().empty()) {
            modulecommon::logModuleLine("LeaderboardHandler: " + tag +
                                        ": answer without \"createdAt\" and \"objectId\"");
            failRequest(tag);
            return;
        }
        // The id must be stored before sendDeferredPost, so that a row which waited for this
        // create goes out as a PUT to the same object and not as another POST.
        m_playerObjectId = objectId->second.asString();
        m_rowCreatedHere = true;
        sendDeferredPost();
        callOnce(m_postCallback, this, true);
    } else if (tag == TAG_PUT) {
        callOnce(m_postCallback, this, true);
    } else if (tag == TAG_DELETE) {
        // Forgets all that was known about the row, so the next postProgress reads again before it
        // decides to create one.
        m_playerObjectId.clear();
        m_rowCreatedHere = false;
        m_playerDataLoaded = false;
        callOnce(m_deleteCallback, this, true);
    } else if (tag == TAG_RANK) {
        const auto& answer = data.asValueMap();
        const auto count = answer.find("count");
        if (count == answer.end() || !count->second.isNumber()) {
            modulecommon::logModuleLine("LeaderboardHandler: " + tag +
                                        ": answer without \"count\"");
            failRequest(tag);
            return;
        }
        callOnce(m_rankCallback, this, count->second.asInt() + 1);
    } else if (tag == TAG_NOTIFICATIONS) {
        // Uses resultsOf and not resultsOrFail, as no caller is waiting to be told of a failure.
        const engine::ValueVector* rows = resultsOf(data);
        if (!rows) {
            modulecommon::logModuleLine("LeaderboardHandler: " + tag +
                                        ": answer without a \"results\" list; rules kept");
            return;
        }
        m_notificationRules.clear();
        for (const auto& row : *rows) {
            sLocalNotificationData rule = parseNotificationRow(row.asValueMap());
            // The id is the key for cancelling and scheduling, so a rule without one is dropped;
            // of two rows with the same id the later wins.
            if (!rule.objectId.empty()) {
                // std::move by itself moves nothing, so the id is still there to be read as the
                // key; the rule's contents go only with the assignment.
                m_notificationRules[rule.objectId] = std::move(rule);
            }
        }
    }
}

// The tag is recovered from the error text; without one there is no telling which callback to run,
// so the failure is just logged.
void LeaderboardHandler::parseDataRetrievedFailed(const std::string& error) {
    const std::string tag = ParseHandler::tagOfFailure(error);
    if (tag.empty()) {
        modulecommon::logModuleLine("LeaderboardHandler: failure without a tag: " + error);
        return;
    }
    failRequest(tag);
}

const engine::ValueVector* LeaderboardHandler::resultsOrFail(const std::string& tag,
                                                             const engine::Value& data) {
    const engine::ValueVector* rows = resultsOf(data);
    if (!rows) {
        modulecommon::logModuleLine("LeaderboardHandler: " + tag +
                                    ": answer without a \"results\" list (" + data.describe() +
                                    ")");
        // The waiting callback has been told by the time null is returned, so callers just return
        // and must not fail the request again.
        failRequest(tag);
    }
    return rows;
}

// Gives each kind of request its own failure value: null or an empty list with false, plain false,
// or -1 for a rank, where real ones start at 1. A notifications tag matches no branch, which keeps
// the rules.
void LeaderboardHandler::failRequest(const std::string& tag) {
    if (tag == TAG_PLAYER_DATA) {
        // A deferred post is given up only when this read was what it waited for. With a create in
        // flight it stays, since that answer will deal with it.
        if (m_deferredPost && !m_createInFlight) {
            m_deferredPost.reset();
            callOnce(m_postCallback, this, false);
        }
        callOnce(m_playerDataCallback, this, nullptr, false);
    } else if (tag == TAG_TOP_N) {
        callOnce(m_topNCallback, this, std::vector<sLeaderboardData>{}, false);
    } else if (tag == TAG_POST || tag == TAG_PUT) {
        if (tag == TAG_POST) {
            // Cleared before sendDeferredPost, or sendPost would see a create still in flight and
            // just store the row again. With the id still empty, the deferred row goes out as a
            // new POST.
            m_createInFlight = false;
            if (m_playerDataLoaded) {
                sendDeferredPost();
            }
        }
        callOnce(m_postCallback, this, false);
    } else if (tag == TAG_DELETE) {
        callOnce(m_deleteCallback, this, false);
    } else if (tag == TAG_RANK) {
        callOnce(m_rankCallback, this, -1);
    }
}
