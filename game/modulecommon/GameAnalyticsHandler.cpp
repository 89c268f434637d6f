#include "game/modulecommon/GameAnalyticsHandler.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>
#include <chrono>
#include <cstdio>
#include <vector>

#include "engine/network/HttpClient.h"
#include "engine/storage/KeyValueStore.h"
#include "game/modulecommon/Base64.h"
#include "game/modulecommon/GameAnalyticsEvent.h"
#include "game/modulecommon/Hmac.h"

namespace {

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
        shown.push_back(static_cast<unsigned char>(c) < 0x20 ? ' ' : c);
    }
    return body.size() > 120 ? shown + "..." : shown;
}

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

GameAnalyticsHandler::~GameAnalyticsHandler() {
    *m_alive = false;
}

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
    m_initialized = true;
    sendInit();
    startSession();
}

void GameAnalyticsHandler::readRequestParams() {
    m_params = m_services.deviceParams ? m_services.deviceParams() : GameAnalyticsRequestParams{};
    const int stored =
        m_services.store ? m_services.store->getIntegerForKey(SESSION_NUMBER_KEY, 0) : 0;
    m_params.sessionNumber = stored + 1;
}

void GameAnalyticsHandler::startSession() {
    if (!m_initialized) {
        return;
    }
    readRequestParams();
    m_sessionStart = now();
    m_sessionId = newSessionId();
    if (m_services.store) {
        m_services.store->setIntegerForKey(SESSION_NUMBER_KEY, m_params.sessionNumber);
        m_services.store->flush();
    }
    // Each session has a queue of its own, so a session's row holds only its own events.
    m_root = makeRoot(m_sessionId);
    m_sessionOpen = true;
    postEvent(GA_EVENT_USER, {});
}

std::unique_ptr<rapidjson::Document> GameAnalyticsHandler::makeRoot(
    const std::string& sessionId) const {
    auto root = std::make_unique<rapidjson::Document>(rapidjson::kObjectType);
    auto& allocator = root->GetAllocator();
    root->AddMember("client_ts_offset", 0, allocator);
    root->AddMember("enabled", true, allocator);
    root->AddMember("session_id", rapidjson::Value(sessionId.c_str(), allocator), allocator);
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
}

void GameAnalyticsHandler::postEvent(gaEventType type, const engine::ValueMap& fields) {
    if (!m_initialized || !m_root) {
        return;
    }
    appendEvent(*m_root, type, m_sessionId, m_params.sessionNumber, fields);
    saveCurrentSession();
}

bool GameAnalyticsHandler::saveCurrentSession() {
    AnalyticsSessionRow row;
    row.sessionId = m_sessionId;
    row.clientTs = m_sessionOpen ? m_sessionStart : 0;
    row.sessionNumber = m_params.sessionNumber;
    row.eventsJson = toJson(*m_root);
    return m_database.saveSession(row);
}

void GameAnalyticsHandler::endSession() {
    if (!m_initialized) {
        return;
    }
    const bool online = m_services.isInternetAvailable && m_services.isInternetAvailable();
    const std::int64_t endTime = now();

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
    if (!currentStored && m_root && (m_sessionOpen || !eventQueueOf(*m_root)->Empty())) {
        StoredSession current;
        current.isCurrent = true;
        current.row.sessionId = m_sessionId;
        current.row.sessionNumber = m_params.sessionNumber;
        sessions.push_back(std::move(current));
    }

    for (auto& session : sessions) {
        rapidjson::Document& root = session.isCurrent ? *m_root : *session.root;
        const bool open = session.isCurrent ? m_sessionOpen : session.row.clientTs != 0;
        if (open) {
            const std::int64_t start = session.isCurrent ? m_sessionStart : session.row.clientTs;
            engine::ValueMap fields;
            fields["length"] = engine::Value(static_cast<int>(endTime - start));
            appendEvent(root, GA_EVENT_SESSION_END, session.row.sessionId,
                        session.row.sessionNumber, fields);
            if (session.isCurrent) {
                m_sessionOpen = false;
                saveCurrentSession();
            } else {
                session.row.eventsJson = toJson(root);
                m_database.saveSession(session.row);
            }
            m_database.markSessionEnded(session.row.sessionId);
        }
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
    // a request that fails can be sent again without shifting them twice.
    rapidjson::Document body(rapidjson::kArrayType);
    body.CopyFrom(queueMember->value, body.GetAllocator());
    for (auto& event : body.GetArray()) {
        if (event.IsObject() && event.HasMember("client_ts") && event["client_ts"].IsInt64()) {
            event["client_ts"].SetInt64(event["client_ts"].GetInt64() - m_serverTimeOffset);
        }
    }
    const std::size_t count = body.Size();
    m_eventsInFlight[sessionId] = count;
    post("/events", toJson(body), EVENTS_TAG_PREFIX + sessionId,
         [this, sessionId, count](const engine::HttpResponse& response) {
             onEventsAnswer(sessionId, count, response);
         });
}

void GameAnalyticsHandler::onEventsAnswer(const std::string& sessionId, std::size_t sentCount,
                                          const engine::HttpResponse& response) {
    m_eventsInFlight.erase(sessionId);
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
    const bool isCurrent = sessionId == m_sessionId && m_root;
    rapidjson::Value* queue = isCurrent ? eventQueueOf(*m_root) : nullptr;
    if (queue && queue->Size() > sentCount) {
        // Events posted while the request was out stay for the next one.
        queue->Erase(queue->Begin(), queue->Begin() + sentCount);
        saveCurrentSession();
        return;
    }
    if (queue) {
        queue->Clear();
    }
    m_database.deleteSession(sessionId);
}

void GameAnalyticsHandler::sendInit() {
    if (m_settings.baseUrl.empty() || m_settings.gameKey.empty() || m_settings.secretKey.empty()) {
        log("GA_BASE_URL, GA_KEY or GA_SECRET_KEY is not configured; events are stored but not "
            "sent");
        return;
    }
    // Built as text for a fixed member order; every value is escaped as a JSON string.
    const std::string body = "{\"platform\":" + toJsonStringLiteral(m_params.platform) +
                             ",\"sdk_version\":" + toJsonStringLiteral(m_params.sdkVersion) +
                             ",\"os_version\":" + toJsonStringLiteral(m_params.osVersion) + "}";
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
    m_enabled = enabled->value.GetBool();
    if (!m_enabled) {
        return;
    }
    const auto serverTs = answer.FindMember("server_ts");
    if (serverTs != answer.MemberEnd() && serverTs->value.IsNumber()) {
        const std::int64_t offset = now() - static_cast<std::int64_t>(serverTs->value.GetDouble());
        m_serverTimeOffset = offset < MIN_TIME_OFFSET_SECONDS ? 0 : offset;
    }
}

std::string GameAnalyticsHandler::signature(const std::string& body) const {
    const Sha256::Digest digest = Hmac::compute(m_settings.secretKey, body);
    return Base64::encode(
        std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size()));
}

void GameAnalyticsHandler::post(const std::string& endpoint, const std::string& body,
                                const std::string& tag,
                                std::function<void(const engine::HttpResponse&)> completion) {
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
    request.url = m_settings.baseUrl + m_settings.gameKey + endpoint;
    request.headers = {"Content-Type: application/json", "Authorization: " + signature(body)};
    request.body = body;
    request.tag = tag;
    m_services.http->send(std::move(request), [alive = m_alive, completion = std::move(completion)](
                                                  const engine::HttpResponse& response) {
        if (*alive) {
            completion(response);
        }
    });
}
