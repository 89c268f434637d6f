/*
 * Records game events by session, keeps them in a database and sends them to the analytics
 * service. initGA() has to come first: it reads the settings, asks the service whether it wants
 * events and opens a session. postEvent() checks an event, appends it to the session's JSON
 * document m_root and saves the row at once. endSession() closes open sessions and passes their
 * queues to sendSession(); onEventsAnswer() then removes what was taken or refused and may send a
 * further part. What has not been sent stays stored for a later session end, within the configured
 * limits.
 */
#include "game/modulecommon/GameAnalyticsHandler.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>
#include <chrono>
#include <cstdio>
#include <string_view>
#include <vector>

#include "engine/network/HttpClient.h"
#include "engine/storage/KeyValueStore.h"
#include "game/modulecommon/Base64.h"
#include "game/modulecommon/GameAnalyticsEvent.h"
#include "game/modulecommon/Hmac.h"

namespace {

// Rows already stored on a device use this name, so after a change eventQueueOf() would no longer
// find their events.
constexpr const char* EVENT_QUEUE = "event_queue";
constexpr const char* EVENTS_TAG_PREFIX = "events|";

std::string toJson(const rapidjson::Value& value) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

std::string newSessionId() {
    // Version 4 (random) UUIDs, written in lower case with dashes.
    static boost::uuids::random_generator generator;
    return boost::uuids::to_string(generator());
}

// A short, printable piece of an answer for a log line.
std::string excerpt(const std::string& body) {
    std::string shown;
    for (const char c : body.substr(0, 120)) {
        // Where char is signed, bytes above 0x7F are negative; the cast keeps them from being
        // taken for control characters.
        shown.push_back(static_cast<unsigned char>(c) < 0x20 ? ' ' : c);
    }
    return body.size() > 120 ? shown + "..." : shown;
}

// Null unless the document is an object with an array under EVENT_QUEUE, so stored text of another
// shape can be handed in. The pointer refers into `root` and must not be used once that document
// is gone.
rapidjson::Value* eventQueueOf(rapidjson::Document& root) {
    if (!root.IsObject()) {
        return nullptr;
    }
    auto member = root.FindMember(EVENT_QUEUE);
    if (member == root.MemberEnd() || !member->value.IsArray()) {
        return nullptr;
    }
    return &member->value;
}

}  // namespace

GameAnalyticsHandler::GameAnalyticsHandler(GameAnalyticsServices services)
    : m_services(std::move(services)), m_database([this](const std::string& line) { log(line); }) {}

// An answer can arrive after the handler is gone; post() checks this flag before it runs a
// completion.
GameAnalyticsHandler::~GameAnalyticsHandler() {
    *m_alive = false;
}

// Seconds since the epoch. A clock supplied through the services has to count in seconds too,
// because session lengths and the age limit are computed from it.
std::int64_t GameAnalyticsHandler::now() const {
    if (m_services.clock) {
        return m_services.clock();
    }
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void GameAnalyticsHandler::log(const std::string& line) const {
    if (m_services.log) {
        m_services.log("analytics: " + line);
    } else {
        std::fprintf(stderr, "analytics: %s\n", line.c_str());
    }
}

void GameAnalyticsHandler::initGA(const std::string& userId) {
    // A second call changes nothing, not even the user id.
    if (m_initialized) {
        return;
    }
    m_database.open(m_services.databasePath);
    m_userId = userId;
    if (m_services.configurationValue) {
        m_settings.baseUrl = m_services.configurationValue("GA_BASE_URL");
        m_settings.gameKey = m_services.configurationValue("GA_KEY");
        m_settings.secretKey = m_services.configurationValue("GA_SECRET_KEY");
    }
    readRequestParams();
    // Set before startSession(), which returns at once while it is false. The request parameters
    // are read earlier still, because sendInit() puts them into its body.
    m_initialized = true;
    // The session does not wait for the answer: postEvent() stores events whatever m_enabled says.
    sendInit();
    startSession();
}

void GameAnalyticsHandler::readRequestParams() {
    m_params = m_services.deviceParams ? m_services.deviceParams() : GameAnalyticsRequestParams{};
    // With nothing stored the first session gets 0 + 1 = 1. Only startSession() writes the number
    // back, so the extra read in initGA() does not use one up.
    const int stored =
        m_services.store ? m_services.store->getIntegerForKey(SESSION_NUMBER_KEY, 0) : 0;
    m_params.sessionNumber = stored + 1;
}

// May run while an earlier session is still open. That session's row then keeps its start time, by
// which a later endSession() recognises it as open and closes it.
void GameAnalyticsHandler::startSession() {
    if (!m_initialized) {
        return;
    }
    readRequestParams();
    m_sessionStart = now();
    m_sessionId = newSessionId();
    if (m_services.store) {
        // Stored at the start and not at the end, so a run that is killed has used up its number
        // and the next session gets a higher one. enforceStoredSessionBounds() relies on that
        // order.
        m_services.store->setIntegerForKey(SESSION_NUMBER_KEY, m_params.sessionNumber);
        m_services.store->flush();
    }
    // Each session has a queue of its own, so a session's row holds only its own events.
    m_root = makeRoot(m_sessionId);
    m_sessionOpen = true;
    m_sessionTrimmed = false;
    // Puts the user event at the front of the new queue, the position appendEvent() spares when it
    // trims.
    postEvent(GA_EVENT_USER, {});
}

std::unique_ptr<rapidjson::Document> GameAnalyticsHandler::makeRoot(
    const std::string& sessionId) const {
    auto root = std::make_unique<rapidjson::Document>(rapidjson::kObjectType);
    auto& allocator = root->GetAllocator();
    root->AddMember("client_ts_offset", 0, allocator);
    root->AddMember("enabled", true, allocator);
    root->AddMember("session_id", rapidjson::Value(sessionId.c_str(), allocator), allocator);
    // StringRef keeps a pointer instead of a copy, which suits a constant that lives for the whole
    // run.
    root->AddMember(rapidjson::StringRef(EVENT_QUEUE), rapidjson::Value(rapidjson::kArrayType),
                    allocator);
    return root;
}

void GameAnalyticsHandler::appendEvent(rapidjson::Document& root, gaEventType type,
                                       const std::string& sessionId, int sessionNumber,
                                       const engine::ValueMap& fields) {
    rapidjson::Value* queue = eventQueueOf(root);
    if (!queue) {
        return;
    }
    GameAnalyticsEventContext context{m_userId, sessionId, sessionNumber, now()};
    queue->PushBack(buildGameAnalyticsEvent(type, context, m_params, fields, root.GetAllocator()),
                    root.GetAllocator());
    // One removal is enough, as each call adds one event. With a limit of 3, appending d to [a, b,
    // c] leaves [a, c, d].
    if (queue->Size() > m_services.limits.maxEventsPerSession) {
        // The session's first event (its start) stays; the oldest after it goes.
        queue->Erase(queue->Begin() + 1);
        // The current session logs this once, since m_sessionTrimmed stays set until the next
        // startSession(). Other sessions have no such flag and log at each removal.
        if (!m_sessionTrimmed || sessionId != m_sessionId) {
            log("session " + sessionId + " holds more than " +
                std::to_string(m_services.limits.maxEventsPerSession) +
                " unsent events; the oldest are dropped");
        }
        if (sessionId == m_sessionId) {
            m_sessionTrimmed = true;
        }
    }
}

namespace {

// An event id as the service takes it: up to `maxParts` parts joined by ":", each of 1 to 64
// letters, digits, spaces or "-_.()!?"; other characters become "_". Empty when nothing is
// left.
std::string documentedEventId(const std::string& id, std::size_t maxParts) {
    // One empty part to begin with makes parts.back() valid from the first character and lets an
    // empty id end as an empty part, which is refused below.
    std::vector<std::string> parts(1);
    for (const char c : id) {
        if (c == ':') {
            // Whatever follows the last permitted part is cut: with maxParts 2, "gold:pack/1:x"
            // becomes "gold:pack_1".
            if (parts.size() == maxParts) {
                break;
            }
            parts.emplace_back();
            continue;
        }
        const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                             (c >= '0' && c <= '9') ||
                             std::string_view(" -_.()!?").find(c) != std::string_view::npos;
        // Characters past the 64th of a part are dropped. The test works on bytes, so a multi-byte
        // character turns into several "_".
        if (parts.back().size() < 64) {
            parts.back().push_back(allowed ? c : '_');
        }
    }
    std::string joined;
    for (const auto& part : parts) {
        // One empty part refuses the whole id, so both "shop::buy" and ":buy" give an empty text.
        if (part.empty()) {
            return {};
        }
        joined += (joined.empty() ? "" : ":") + part;
    }
    return joined;
}

}  // namespace

// Checks and also rewrites: the event id is replaced by its cleaned form and receipt_info may
// shrink or disappear. postEvent() passes a copy, so the caller's map stays as it was. Types other
// than design and business pass unchanged.
bool GameAnalyticsHandler::acceptableEvent(gaEventType type, engine::ValueMap& fields) const {
    const auto textOf = [&fields](const char* key) {
        const auto found = fields.find(key);
        return found == fields.end() ? std::string() : found->second.asString();
    };
    if (type == GA_EVENT_DESIGN || type == GA_EVENT_BUSINESS) {
        // Design ids have up to five parts; business ids are "item type:item id".
        const std::string id =
            documentedEventId(textOf("event_id"), type == GA_EVENT_DESIGN ? 5 : 2);
        // A business id needs the ":" between type and item, while a design id may consist of a
        // single part.
        const bool twoParts = id.find(':') != std::string::npos;
        if (id.empty() || (type == GA_EVENT_BUSINESS && !twoParts)) {
            log("event id \"" + textOf("event_id") + "\" is not one the service takes; the " +
                gaEventCategory(type) + " event is not recorded");
            return false;
        }
        fields["event_id"] = engine::Value(id);
    }
    if (type == GA_EVENT_BUSINESS) {
        const std::string currency = textOf("currency");
        const bool isCode =
            currency.size() == 3 && std::all_of(currency.begin(), currency.end(),
                                                [](char c) { return c >= 'A' && c <= 'Z'; });
        if (!isCode) {
            log("business event \"" + textOf("event_id") + "\": currency \"" + currency +
                "\" is not an ISO 4217 code; not recorded");
            return false;
        }
        const auto receipt = fields.find("receipt_info");
        if (receipt != fields.end()) {
            engine::ValueMap& info = receipt->second.asValueMap();
            // erase() returns the element after the removed one, so the loop moves on in both
            // cases without using an invalid iterator.
            for (auto field = info.begin(); field != info.end();) {
                // Empty receipt texts are refused; a purchase without them is still counted.
                const bool empty = field->second.getType() == engine::Value::Type::String &&
                                   field->second.asString().empty();
                field = empty ? info.erase(field) : std::next(field);
            }
            // Whether "receipt" was never there or was removed above as empty, the whole
            // receipt_info goes with it and the event itself is still recorded.
            if (!info.count("receipt")) {
                fields.erase(receipt);
            }
        }
    }
    return true;
}

void GameAnalyticsHandler::postEvent(gaEventType type, const engine::ValueMap& fields) {
    // m_root stays in place after endSession(), so an event posted then still joins the ended
    // session's queue and waits for the next endSession().
    if (!m_initialized || !m_root) {
        return;
    }
    engine::ValueMap checked = fields;
    if (!acceptableEvent(type, checked)) {
        return;
    }
    appendEvent(*m_root, type, m_sessionId, m_params.sessionNumber, checked);
    // Each event rewrites the whole row. If the write fails, m_root still holds the event and
    // endSession() reads the current session from there.
    saveCurrentSession();
}

bool GameAnalyticsHandler::saveCurrentSession() {
    AnalyticsSessionRow row;
    row.sessionId = m_sessionId;
    // A start time of 0 marks the session as ended; endSession() adds a closing event only to rows
    // with another value.
    row.clientTs = m_sessionOpen ? m_sessionStart : 0;
    row.sessionNumber = m_params.sessionNumber;
    row.eventsJson = toJson(*m_root);
    return m_database.saveSession(row);
}

// Calling it again for the same session adds no second end event, because m_sessionOpen is false
// by then, but it can send what is still queued.
void GameAnalyticsHandler::endSession() {
    if (!m_initialized) {
        return;
    }
    // Asked once for all sessions. Offline, sessions are still closed and stored; only the sending
    // is left out.
    const bool online = m_services.isInternetAvailable && m_services.isInternetAvailable();
    const std::int64_t endTime = now();
    // Runs before the rows are read below, so a session dropped for age or number is neither
    // closed nor sent.
    enforceStoredSessionBounds();

    std::vector<StoredSession> sessions;
    bool currentStored = false;
    if (auto rows = m_database.selectAllSessions()) {
        for (auto& row : *rows) {
            StoredSession session;
            session.isCurrent = row.sessionId == m_sessionId && m_root;
            if (session.isCurrent) {
                // The memory holds this session's newest state, even when a write failed.
                currentStored = true;
                session.row = std::move(row);
                sessions.push_back(std::move(session));
                continue;
            }
            session.root = std::make_unique<rapidjson::Document>();
            session.root->Parse(row.eventsJson.c_str(), row.eventsJson.size());
            if (session.root->HasParseError() || !eventQueueOf(*session.root)) {
                log(m_database.getPath() + ": session " + row.sessionId +
                    ": the stored events are not a JSON event queue; left as they are");
                continue;
            }
            session.row = std::move(row);
            sessions.push_back(std::move(session));
        }
    }
    // Covers a current session without a row, for example after a failed write. An ended one with
    // an empty queue stays out: dropSentEvents() deletes such a row, and nothing is left to send.
    if (!currentStored && m_root && (m_sessionOpen || !eventQueueOf(*m_root)->Empty())) {
        StoredSession current;
        current.isCurrent = true;
        current.row.sessionId = m_sessionId;
        current.row.sessionNumber = m_params.sessionNumber;
        sessions.push_back(std::move(current));
    }

    for (auto& session : sessions) {
        rapidjson::Document& root = session.isCurrent ? *m_root : *session.root;
        // For the current session the memory decides. For another row, a start time other than 0
        // means the session was never closed, as when its process was killed.
        const bool open = session.isCurrent ? m_sessionOpen : session.row.clientTs != 0;
        if (open) {
            const std::int64_t start = session.isCurrent ? m_sessionStart : session.row.clientTs;
            engine::ValueMap fields;
            fields["length"] = engine::Value(static_cast<int>(endTime - start));
            appendEvent(root, GA_EVENT_SESSION_END, session.row.sessionId,
                        session.row.sessionNumber, fields);
            if (session.isCurrent) {
                // Cleared before the save, because saveCurrentSession() then writes 0 as the start
                // time and the row counts as ended.
                m_sessionOpen = false;
                saveCurrentSession();
            } else {
                session.row.eventsJson = toJson(root);
                m_database.saveSession(session.row);
            }
            m_database.markSessionEnded(session.row.sessionId);
        }
        // A session whose request is still out is skipped; sending its queue again could deliver
        // the same events twice.
        if (online && m_enabled && !m_eventsInFlight.count(session.row.sessionId)) {
            sendSession(session.row.sessionId, root);
        }
    }
}

void GameAnalyticsHandler::sendSession(const std::string& sessionId,
                                       const rapidjson::Document& root) {
    const auto queueMember = root.FindMember(EVENT_QUEUE);
    if (queueMember == root.MemberEnd() || !queueMember->value.IsArray() ||
        queueMember->value.Empty()) {
        return;
    }
    // The stored events keep the device's times; the offset applies to what is sent only, so
    // a request that fails can be sent again without shifting them twice. Events go out from
    // the front while the body stays under the request limit (one at the least).
    rapidjson::Document body(rapidjson::kArrayType);
    // Begins with the two array brackets, and each event counts one more byte for its comma. With
    // a limit of 100, events of 40, 45 and 20 bytes bring the sum to 43, 89 and 110: the first two
    // go out and `cut` becomes true.
    std::size_t bytes = 2;
    for (const auto& stored : queueMember->value.GetArray()) {
        rapidjson::Value event;
        event.CopyFrom(stored, body.GetAllocator());
        if (event.IsObject() && event.HasMember("client_ts") && event["client_ts"].IsInt64()) {
            // With an offset of 60, a device clock one minute ahead, an event stored at 1000 goes
            // out as 940.
            event["client_ts"].SetInt64(event["client_ts"].GetInt64() - m_serverTimeOffset);
        }
        const std::size_t eventBytes = toJson(event).size() + 1;
        if (!body.Empty() && bytes + eventBytes > m_services.limits.maxRequestBytes) {
            break;
        }
        bytes += eventBytes;
        body.PushBack(event, body.GetAllocator());
    }
    const std::size_t count = body.Size();
    const bool cut = count < queueMember->value.Size();
    // Entered before post(), which may run the completion before it returns; onEventsAnswer()
    // erases the entry.
    m_eventsInFlight[sessionId] = count;
    post("/events", toJson(body), EVENTS_TAG_PREFIX + sessionId,
         [this, sessionId, count, cut](const engine::HttpResponse& response) {
             onEventsAnswer(sessionId, count, cut, response);
         });
}

// Removes the first `count` events and tells whether others remain: 5 of 8 removed leaves 3 and
// gives true. The current session is changed in m_root and then saved, as the next save from
// memory would otherwise bring the removed events back into the row.
bool GameAnalyticsHandler::dropSentEvents(const std::string& sessionId, std::size_t count) {
    if (sessionId == m_sessionId && m_root) {
        rapidjson::Value* queue = eventQueueOf(*m_root);
        if (queue && queue->Size() > count) {
            // Events posted while the request was out, or not yet sent, stay.
            queue->Erase(queue->Begin(), queue->Begin() + count);
            saveCurrentSession();
            return true;
        }
        if (queue) {
            queue->Clear();
        }
        // An open session keeps its row even with an empty queue, because the start time in it
        // lets a later run close the session. An ended one has nothing left to keep.
        if (m_sessionOpen) {
            saveCurrentSession();
        } else {
            m_database.deleteSession(sessionId);
        }
        return false;
    }
    auto row = m_database.findSession(sessionId);
    if (!row) {
        return false;
    }
    rapidjson::Document root;
    root.Parse(row->eventsJson.c_str(), row->eventsJson.size());
    rapidjson::Value* queue = root.HasParseError() ? nullptr : eventQueueOf(root);
    // Covers a queue that was sent in full and a row whose text holds no readable queue; neither
    // has anything more to send.
    if (!queue || queue->Size() <= count) {
        m_database.deleteSession(sessionId);
        return false;
    }
    queue->Erase(queue->Begin(), queue->Begin() + count);
    row->eventsJson = toJson(root);
    m_database.saveSession(*row);
    return true;
}

void GameAnalyticsHandler::enforceStoredSessionBounds() {
    auto rows = m_database.selectAllSessions();
    if (!rows) {
        return;
    }
    // Oldest first: session numbers grow with every session.
    std::sort(rows->begin(), rows->end(),
              [](const auto& a, const auto& b) { return a.sessionNumber < b.sessionNumber; });
    const std::int64_t oldest = now() - m_services.limits.maxSessionAgeSeconds;
    // Counts the current session too, although the loop skips it. With a limit of 3 and 5 rows,
    // the two oldest go and bring `left` to 3; after that a row goes only for its age.
    std::size_t left = rows->size();
    for (const auto& row : *rows) {
        if (row.sessionId == m_sessionId) {
            continue;
        }
        // A session's age is its newest event's (an ended session's row keeps no start time).
        std::int64_t newest = row.clientTs;
        rapidjson::Document root;
        root.Parse(row.eventsJson.c_str(), row.eventsJson.size());
        // A row that does not parse offers no event times, so its start time alone decides; with 0
        // there it counts as too old.
        if (const rapidjson::Value* queue = root.HasParseError() ? nullptr : eventQueueOf(root)) {
            for (const auto& event : queue->GetArray()) {
                if (event.IsObject() && event.HasMember("client_ts") &&
                    event["client_ts"].IsInt64()) {
                    newest = std::max(newest, event["client_ts"].GetInt64());
                }
            }
        }
        const bool tooMany = left > m_services.limits.maxStoredSessions;
        const bool tooOld = newest < oldest;
        if (!tooMany && !tooOld) {
            continue;
        }
        log("stored session " + row.sessionId + " dropped unsent (" +
            (tooOld ? "older than " +
                          std::to_string(m_services.limits.maxSessionAgeSeconds / 86400) + " days"
                    : "more than " + std::to_string(m_services.limits.maxStoredSessions) +
                          " sessions stored") +
            ")");
        m_database.deleteSession(row.sessionId);
        --left;
    }
}

void GameAnalyticsHandler::onEventsAnswer(const std::string& sessionId, std::size_t sentCount,
                                          bool cut, const engine::HttpResponse& response) {
    m_eventsInFlight.erase(sessionId);
    // Apart from HTTP 400, a failure is no verdict on the events, so they stay queued. The
    // in-flight entry is already erased, which lets the next endSession() try again.
    if (!response.succeeded && response.responseCode != 400) {
        log("sending session " + sessionId + " failed (" + response.error +
            "); its events are kept for the next session end");
        return;
    }
    if (!response.succeeded) {
        // The collector judged these events; sending the same ones again gets the same answer.
        log("the service refused events of session " + sessionId +
            " (HTTP 400: " + excerpt(response.body) + "); they are dropped");
    }
    // dropSentEvents() stands first because it has to run after a refusal as well; the other
    // conditions only decide whether the next part follows now. After a 400 the rest waits for the
    // next endSession().
    if (!dropSentEvents(sessionId, sentCount) || !cut || !response.succeeded || !m_enabled) {
        return;
    }
    // The next part of a session too large for one request (events posted while the request
    // was out wait for the next session end); events of the open session wait for its end.
    if (sessionId == m_sessionId && m_root) {
        if (!m_sessionOpen) {
            sendSession(sessionId, *m_root);
        }
        return;
    }
    if (auto row = m_database.findSession(sessionId)) {
        rapidjson::Document root;
        root.Parse(row->eventsJson.c_str(), row->eventsJson.size());
        if (!root.HasParseError() && eventQueueOf(root)) {
            // A local document will do, as sendSession() has turned the events into text by the
            // time it returns.
            sendSession(sessionId, root);
        }
    }
}

void GameAnalyticsHandler::sendInit() {
    if (m_settings.baseUrl.empty() || m_settings.gameKey.empty() || m_settings.secretKey.empty()) {
        log("GA_BASE_URL, GA_KEY or GA_SECRET_KEY is not configured; events are stored but not "
            "sent");
        return;
    }
    // Built as text for a fixed member order; every value is escaped as a JSON string.
    const std::string body =
        "{\"platform\":" + toJsonStringLiteral(m_params.platform) +
        ",\"sdk_version\":" + toJsonStringLiteral(m_params.sdkVersion) + ",\"os_version\":" +
        toJsonStringLiteral(m_params.osVersion.empty() ? "unknown" : m_params.osVersion) + "}";
    // Counted up before post(): without an HTTP client the completion, which counts down again,
    // runs before post() returns.
    ++m_initInFlight;
    post("/init", body, "init",
         [this](const engine::HttpResponse& response) { onInitAnswer(response); });
}

void GameAnalyticsHandler::onInitAnswer(const engine::HttpResponse& response) {
    --m_initInFlight;
    if (!response.succeeded) {
        log("init failed (" + response.error + "); events are stored and sent in a later run");
        return;
    }
    rapidjson::Document answer;
    answer.Parse(response.body.c_str(), response.body.size());
    if (answer.HasParseError() || !answer.IsObject()) {
        log("init answer is not a JSON object: \"" + excerpt(response.body) + "\"; ignored");
        return;
    }
    const auto enabled = answer.FindMember("enabled");
    if (enabled == answer.MemberEnd() || !enabled->value.IsBool()) {
        log("init answer has no boolean \"enabled\": \"" + excerpt(response.body) + "\"; ignored");
        return;
    }
    // Events go out only while this is true. The early returns above leave the previous value in
    // place.
    m_enabled = enabled->value.GetBool();
    if (!m_enabled) {
        return;
    }
    const auto serverTs = answer.FindMember("server_ts");
    // IsNumber() with GetDouble() takes a time written as a whole number or with a fraction, which
    // the cast drops.
    if (serverTs != answer.MemberEnd() && serverTs->value.IsNumber()) {
        // Device time less server time: 1000 against 940 gives 60. A result below
        // MIN_TIME_OFFSET_SECONDS counts as 0 and leaves the event times unshifted.
        const std::int64_t offset = now() - static_cast<std::int64_t>(serverTs->value.GetDouble());
        m_serverTimeOffset = offset < MIN_TIME_OFFSET_SECONDS ? 0 : offset;
    }
}

// Keyed SHA-256 over the exact body bytes, with Base64 applied to the raw digest and not to a hex
// text. The body must be sent byte for byte as signed, so post() uses one string for both.
std::string GameAnalyticsHandler::signature(const std::string& body) const {
    const Sha256::Digest digest = Hmac::compute(m_settings.secretKey, body);
    return Base64::encode(
        std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size()));
}

void GameAnalyticsHandler::post(const std::string& endpoint, const std::string& body,
                                const std::string& tag,
                                std::function<void(const engine::HttpResponse&)> completion) {
    // The completion still runs, at once and with an error response, so the callers' in-flight
    // bookkeeping is undone as after a real answer.
    if (!m_services.http) {
        log("no HTTP client; request \"" + tag + "\" not sent");
        engine::HttpResponse response;
        response.tag = tag;
        response.error = "no HTTP client";
        completion(response);
        return;
    }
    engine::HttpRequest request;
    request.method = engine::HttpMethod::Post;
    // Joined without separators: `endpoint` brings its own leading slash, while the one between
    // base address and game key has to be part of GA_BASE_URL.
    request.url = m_settings.baseUrl + m_settings.gameKey + endpoint;
    request.headers = {"Content-Type: application/json", "Authorization: " + signature(body)};
    request.body = body;
    request.tag = tag;
    // The callback holds its own copy of m_alive, because the handler's members may no longer
    // exist when the answer comes. The completions capture `this`, so the flag is tested before
    // they run.
    m_services.http->send(std::move(request), [alive = m_alive, completion = std::move(completion)](
                                                  const engine::HttpResponse& response) {
        if (*alive) {
            completion(response);
        }
    });
}
