/*
 * Runs a loopback HTTP server that takes analytics requests, checks them against the service's
 * rules and remembers what came in. The listener hands each connection to serve, which reads one
 * request, lets handle judge it, records it and only then sends the answer. Handle checks path,
 * signature and body, passes each entry of an events body to validateEvent, and lets an answer
 * queued by a test replace its own. Settings, queues and records are shared between the
 * connections and the calling test, and m_mutex guards them.
 */
#include "tools/analytics-collector/AnalyticsCollector.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdlib>
#include <map>
#include <regex>
#include <set>

#include "game/modulecommon/Base64.h"
#include "game/modulecommon/Hmac.h"

namespace analytics_collector {
namespace {

// The service's documented size limit of a request body.
constexpr std::size_t MAX_BODY_BYTES = 1024 * 1024;
constexpr std::size_t MAX_HEADER_BYTES = 64 * 1024;

// Writes the parsed value back as compact JSON, so the whitespace of the client's body is not
// kept: { "v" : 2 } comes out as {"v":2}.
std::string toJson(const rapidjson::Value& value) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

// The signature is the Base64 text of the raw digest bytes, not of their hex form. It covers the
// body byte for byte, so even an added space changes it.
std::string expectedSignature(const std::string& secret, const std::string& body) {
    const auto digest = Hmac::compute(secret, body);
    return Base64::encode(std::string(digest.begin(), digest.end()));
}

enum class Kind { Text, Integer, Number };

// RapidJSON reads 5 as an integer but 5.0 as a double, so 5.0 fails Integer and passes Number.
bool hasKind(const rapidjson::Value& value, Kind kind) {
    switch (kind) {
        case Kind::Text:
            return value.IsString();
        case Kind::Integer:
            return value.IsInt64();
        case Kind::Number:
            return value.IsNumber();
    }
    return false;
}

const char* kindName(Kind kind) {
    switch (kind) {
        case Kind::Text:
            return "a string";
        case Kind::Integer:
            return "an integer";
        case Kind::Number:
            return "a number";
    }
    return "";
}

// Adds at most one problem, for example: event 0: "v" is not an integer. The value passed in must
// already be known to be a JSON object, because RapidJSON asserts when FindMember is called on
// anything else.
void requireField(const rapidjson::Value& event, const char* name, Kind kind,
                  const std::string& prefix, std::vector<std::string>& problems) {
    const auto member = event.FindMember(name);
    if (member == event.MemberEnd()) {
        problems.push_back(prefix + "\"" + name + "\" is missing");
    } else if (!hasKind(member->value, kind)) {
        problems.push_back(prefix + "\"" + name + "\" is not " + kindName(kind));
    }
}

// The documented validation of one event: default annotations in order and of the right
// kinds, then what its category needs.
std::vector<std::string> validateEvent(const rapidjson::Value& event, std::size_t index) {
    std::vector<std::string> problems;
    const std::string prefix = "event " + std::to_string(index) + ": ";
    if (!event.IsObject()) {
        problems.push_back(prefix + "not a JSON object");
        return problems;
    }
    const auto& annotations = AnalyticsCollector::defaultAnnotations();
    static const std::map<std::string, Kind> kinds = {
        {"category", Kind::Text},     {"user_id", Kind::Text},     {"session_num", Kind::Integer},
        {"client_ts", Kind::Integer}, {"os_version", Kind::Text},  {"sdk_version", Kind::Text},
        {"session_id", Kind::Text},   {"platform", Kind::Text},    {"v", Kind::Integer},
        {"device", Kind::Text},       {"manufacturer", Kind::Text}};
    // The names come from defaultAnnotations and their kinds from the map above. The two must be
    // extended together, as at() throws for a name the map lacks.
    for (const auto& name : annotations) {
        requireField(event, name.c_str(), kinds.at(name), prefix, problems);
    }
    // The checks below read members with typed getters, which assert on a missing or wrongly typed
    // member, so an event with such a problem stops here.
    if (!problems.empty()) {
        return problems;
    }
    if (event["v"].GetInt64() != 2) {
        problems.push_back(prefix + "\"v\" is not 2");
    }
    if (event["user_id"].GetStringLength() == 0) {
        problems.push_back(prefix + "\"user_id\" is empty");
    }
    if (event["session_num"].GetInt64() < 1) {
        problems.push_back(prefix + "\"session_num\" is below 1");
    }
    // The third group must start with 4 (the version) and the fourth with 8, 9, a or b (the
    // variant). The regex needs no anchors, since regex_match has to cover the whole string.
    static const std::regex uuidV4(
        "[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    if (!std::regex_match(event["session_id"].GetString(), uuidV4)) {
        problems.push_back(prefix + "\"session_id\" is not a lower-case version 4 UUID");
    }
    // Value formats as the Collection API documents them.
    static const std::string platforms =
        "ios|android|windows|windows_phone|blackberry|roku|tizen|nacl|mac_osx|tvos|webplayer|ps4|"
        "xboxone|uwp_mobile|uwp_desktop|uwp_console|uwp_iot|uwp_surfacehub|webgl|xbox360|ps3|psm|"
        "vita|wiiu|samsung_tv|linux|watch_os";
    static const std::regex platform("^(" + platforms + ")$");
    static const std::regex osVersion("^(" + platforms + ") [0-9]{0,5}(\\.[0-9]{0,5}){0,2}$");
    static const std::regex sdkVersion("^(rest api v2|[a-z_]+ [0-9]{0,5}(\\.[0-9]{0,5}){0,2})$");
    if (!std::regex_match(event["platform"].GetString(), platform)) {
        problems.push_back(prefix + "\"platform\" \"" + event["platform"].GetString() +
                           "\" is not a platform of the service");
    }
    if (!std::regex_match(event["os_version"].GetString(), osVersion)) {
        problems.push_back(prefix + "\"os_version\" \"" + event["os_version"].GetString() +
                           "\" is not \"<platform> <version>\"");
    }
    if (!std::regex_match(event["sdk_version"].GetString(), sdkVersion)) {
        problems.push_back(prefix + "\"sdk_version\" \"" + event["sdk_version"].GetString() +
                           "\" is not an SDK version");
    }
    // The length is counted in UTF-8 bytes, so a name with accented letters reaches 64 with fewer
    // characters.
    for (const char* name : {"device", "manufacturer"}) {
        const auto length = event[name].GetStringLength();
        if (length == 0 || length > 64) {
            problems.push_back(prefix + "\"" + name + "\" is empty or longer than 64");
        }
    }
    // One member of each name: a repeated default annotation is refused.
    std::set<std::string> names;
    // RapidJSON keeps repeated members and a lookup by name finds only the first, so the members
    // are walked one by one. Any name counts here, not just the annotations; one that occurs three
    // times adds two problems.
    for (auto member = event.MemberBegin(); member != event.MemberEnd(); ++member) {
        if (!names.insert(member->name.GetString()).second) {
            problems.push_back(prefix + "\"" + member->name.GetString() + "\" appears twice");
        }
    }
    static const std::string idPart = "[A-Za-z0-9\\s\\-_\\.\\(\\)\\!\\?]{1,64}";
    // One to five parts joined by colons: "Level:Start" passes and "a:b:c:d:e:f" fails. An empty
    // part, as in "a::b", fails too, because each part needs at least one character.
    static const std::regex designId("^" + idPart + "(:" + idPart + "){0,4}$");
    static const std::regex businessId("^" + idPart + ":" + idPart + "$");
    static const std::regex currencyCode("^[A-Z]{3}$");
    const std::string category = event["category"].GetString();
    static const std::set<std::string> categories = {
        "user", "session_end", "business", "progression", "resource", "design", "error"};
    // The categories "user", "progression" and "resource" have no branch below, so they pass on
    // the checks made so far.
    if (!categories.count(category)) {
        problems.push_back(prefix + "unknown category \"" + category + "\"");
    } else if (category == "session_end") {
        requireField(event, "length", Kind::Integer, prefix, problems);
        // The list also holds what requireField has just found, so an empty list proves that
        // "length" exists and is an integer before it is read. An event refused for another reason
        // skips this check as well.
        if (problems.empty() && event["length"].GetInt64() < 0) {
            problems.push_back(prefix + "\"length\" is negative");
        }
    } else if (category == "design") {
        requireField(event, "event_id", Kind::Text, prefix, problems);
        if (problems.empty() && event["event_id"].GetStringLength() == 0) {
            problems.push_back(prefix + "\"event_id\" is empty");
        } else if (problems.empty() && !std::regex_match(event["event_id"].GetString(), designId)) {
            problems.push_back(prefix + "\"event_id\" \"" + event["event_id"].GetString() +
                               "\" is not part[:part]... of allowed characters");
        }
        // This field is optional. The check needs no earlier result, because HasMember comes first
        // and IsNumber accepts a value of any type.
        if (event.HasMember("value") && !event["value"].IsNumber()) {
            problems.push_back(prefix + "\"value\" is not a number");
        }
    } else if (category == "business") {
        requireField(event, "event_id", Kind::Text, prefix, problems);
        requireField(event, "amount", Kind::Integer, prefix, problems);
        requireField(event, "currency", Kind::Text, prefix, problems);
        requireField(event, "transaction_num", Kind::Integer, prefix, problems);
        // All four fields are known to be present and of the right kind once the list is empty, so
        // they can be read without further tests. Inside, each rule reports on its own, so one
        // event can collect several problems.
        if (problems.empty()) {
            if (!std::regex_match(event["event_id"].GetString(), businessId)) {
                problems.push_back(prefix + "\"event_id\" \"" + event["event_id"].GetString() +
                                   "\" is not \"item type:item id\"");
            }
            if (!std::regex_match(event["currency"].GetString(), currencyCode)) {
                problems.push_back(prefix + "\"currency\" \"" + event["currency"].GetString() +
                                   "\" is not an ISO 4217 code");
            }
            if (event["transaction_num"].GetInt64() < 0) {
                problems.push_back(prefix + "\"transaction_num\" is negative");
            }
            // The receipt may be left out, but once "receipt_info" is there it must be an object
            // with a non-empty "receipt" string. The order of the tests matters: each one makes
            // the next read valid.
            if (event.HasMember("receipt_info")) {
                const auto& info = event["receipt_info"];
                if (!info.IsObject() || !info.HasMember("receipt") || !info["receipt"].IsString() ||
                    info["receipt"].GetStringLength() == 0) {
                    problems.push_back(prefix + "\"receipt_info\" has no receipt");
                }
            }
        }
    } else if (category == "error") {
        requireField(event, "severity", Kind::Text, prefix, problems);
        requireField(event, "message", Kind::Text, prefix, problems);
    }
    return problems;
}

}  // namespace

// The list is built on the first call and lives until the program ends, so the reference stays
// valid. Its order is also the order in which validateEvent reports missing fields.
const std::vector<std::string>& AnalyticsCollector::defaultAnnotations() {
    static const std::vector<std::string> names = {
        "category",   "user_id",  "session_num", "client_ts", "os_version",  "sdk_version",
        "session_id", "platform", "v",           "device",    "manufacturer"};
    return names;
}

AnalyticsCollector::AnalyticsCollector(std::string gameKey, std::string secretKey)
    : m_gameKey(std::move(gameKey)), m_secretKey(std::move(secretKey)) {}

// The listener's handler captures this and uses the mutex and the records, so the listener is
// stopped here, before the members are destroyed.
AnalyticsCollector::~AnalyticsCollector() {
    stop();
}

bool AnalyticsCollector::start(int port) {
    return m_listener.start(port, 64,
                            [this](loopback_http::Connection& connection) { serve(connection); });
}

void AnalyticsCollector::stop() {
    m_listener.stop();
}

// Ends in the same "/v2/" prefix that handle strips from the path; a client appends its game key,
// a slash and the endpoint. Change both together.
std::string AnalyticsCollector::baseUrl() const {
    return "http://127.0.0.1:" + std::to_string(port()) + "/v2/";
}

// Changes only the "enabled" value in the answers to init; events are still judged and collected
// while it is false.
void AnalyticsCollector::setEnabled(bool enabled) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_enabled = enabled;
}

// Fixes the "server_ts" of later init answers, in seconds since the epoch; an empty optional goes
// back to the system clock.
void AnalyticsCollector::setServerTime(std::optional<std::int64_t> serverTs) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_serverTs = serverTs;
}

// Queued answers are used once each, in the order they were added. A request with a known endpoint
// takes one even if its signature is wrong; one that ends in 404 or 413 takes none.
void AnalyticsCollector::queueInitAnswer(CollectorAnswer answer) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_initAnswers.push_back(std::move(answer));
}

void AnalyticsCollector::queueEventsAnswer(CollectorAnswer answer) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_eventsAnswers.push_back(std::move(answer));
}

// Returns a copy made under the lock, so the caller can go through it while other connections add
// requests.
std::vector<CollectedRequest> AnalyticsCollector::requests() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

// Takes no lock itself: the other overload locks m_mutex, and a std::mutex must not be locked
// twice by one thread. The moves empty only that overload's copy. Oversized requests and unknown
// paths have an empty endpoint, so asking for "init" or "events" leaves them out.
std::vector<CollectedRequest> AnalyticsCollector::requests(const std::string& endpoint) const {
    std::vector<CollectedRequest> matching;
    for (auto& request : requests()) {
        if (request.endpoint == endpoint) {
            matching.push_back(std::move(request));
        }
    }
    return matching;
}

std::vector<std::string> AnalyticsCollector::collectedEvents() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_events;
}

// Counts every request recorded so far, refused ones included, not just those that arrive after
// the call. With two already recorded, a wait for three needs one more. False means the time ran
// out first.
bool AnalyticsCollector::waitForRequests(std::size_t count,
                                         std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] { return m_requests.size() >= count; });
}

void AnalyticsCollector::serve(loopback_http::Connection& connection) {
    loopback_http::ReadLimits limits;
    limits.maxHeaderBytes = MAX_HEADER_BYTES;
    // Bodies a little over the service's limit are still read, so that the answer is the
    // service's 413 and not a reset connection; far larger ones are not read at all.
    limits.maxBodyBytes = 2 * MAX_BODY_BYTES;
    limits.idleTimeout = std::chrono::milliseconds(5000);
    std::optional<loopback_http::ReadResult> read = connection.readRequest(limits);
    // Without a readable request there is nothing to judge, so the connection gets no answer and
    // leaves no record.
    if (!read) {
        return;
    }
    auto& headers = read->request.headers;
    CollectedRequest request;
    request.method = read->request.method;
    request.path = read->request.target;
    request.body = std::move(read->request.body);
    request.contentType = headers["content-type"];
    request.authorization = headers["authorization"];
    // Presence has to be asked with count, since an empty header value is still a header. The
    // problem noted here is what later turns the answer into a 400, as handle does not parse an
    // encoded body.
    if (headers.count("content-encoding")) {
        request.contentEncoding = headers["content-encoding"];
        request.problems.push_back("Content-Encoding \"" + headers["content-encoding"] +
                                   "\" is not inflated by this collector");
    }
    const std::size_t contentLength =
        headers.count("content-length")
            ? std::strtoull(headers["content-length"].c_str(), nullptr, 10)
            : 0;
    CollectorAnswer answer;
    // The limit is inclusive: 1048576 bytes pass and one more gives 413. Both tests are needed, as
    // a body of 1500000 bytes fits the read limit and only its declared length reveals it. Handle
    // is skipped, so the record keeps an empty game key and endpoint.
    if (read->bodyTooLarge || contentLength > MAX_BODY_BYTES) {
        answer.status = 413;
        request.problems.push_back("body over 1 MB");
    } else {
        answer = handle(request);
    }
    // A delayed answer is dropped when the collector stops during the wait. The request is
    // recorded only after the delay, whereas its valid events were already stored by handle.
    if (answer.delay.count() > 0 && !m_listener.waitUnlessStopping(answer.delay)) {
        answer.closeWithoutAnswer = true;
    }
    if (!answer.closeWithoutAnswer) {
        request.status = answer.status;
    }
    // Recorded before answering: a client that has its answer must find its request here.
    {
        // The lock ends with this block, so neither the woken waiters nor a client that reads
        // slowly has to contend with a mutex held during the send.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_requests.push_back(std::move(request));
    }
    m_changed.notify_all();
    if (!answer.closeWithoutAnswer) {
        connection.send(loopback_http::statusLine(answer.status) +
                        "Content-Type: application/json\r\nContent-Length: " +
                        std::to_string(answer.body.size()) + "\r\nConnection: close\r\n\r\n" +
                        answer.body);
    }
    connection.finishSending();
}

// Fills in the request's key, endpoint, signature result and problems, and returns the answer to
// send. It locks m_mutex itself in two places, so the caller must not hold it.
CollectorAnswer AnalyticsCollector::handle(CollectedRequest& request) {
    CollectorAnswer answer;
    const std::string prefix = "/v2/";
    // Calling rfind with position 0 tests only the start of the path. "/v2/KEY/events" leaves
    // "KEY/events", which splits into the key and the endpoint. The endpoint must match exactly,
    // so "/v2/KEY/events/" ends in 404.
    std::string rest = request.path.rfind(prefix, 0) == 0 ? request.path.substr(prefix.size()) : "";
    const auto slash = rest.find('/');
    if (slash != std::string::npos) {
        request.gameKey = rest.substr(0, slash);
        const std::string endpoint = rest.substr(slash + 1);
        if (endpoint == "init" || endpoint == "events") {
            request.endpoint = endpoint;
        }
    }
    if (request.endpoint.empty()) {
        answer.status = 404;
        request.problems.push_back("no such endpoint: " + request.path);
        return answer;
    }
    std::optional<CollectorAnswer> queued;
    bool enabled = true;
    std::int64_t serverTs = 0;
    {
        // The queued answer and the settings are taken in one locked step, so they belong to the
        // same moment, and the lock is free again during the slower validation.
        std::lock_guard<std::mutex> lock(m_mutex);
        auto& answers = request.endpoint == "init" ? m_initAnswers : m_eventsAnswers;
        if (!answers.empty()) {
            queued = answers.front();
            answers.pop_front();
        }
        enabled = m_enabled;
        serverTs = m_serverTs.value_or(std::chrono::duration_cast<std::chrono::seconds>(
                                           std::chrono::system_clock::now().time_since_epoch())
                                           .count());
    }
    // The checks go on after a 405 so that the record lists the other problems too. The status
    // stays, because the steps that choose 400 or a normal body act only on 200.
    if (request.method != "POST") {
        request.problems.push_back("method " + request.method + " instead of POST");
        answer.status = 405;
    }
    // The comparison is exact, so "application/json; charset=utf-8" is noted as a problem as well.
    if (request.contentType != "application/json") {
        request.problems.push_back("Content-Type \"" + request.contentType +
                                   "\" instead of application/json");
    }
    request.signatureValid = request.authorization == expectedSignature(m_secretKey, request.body);
    // Checked before the body is parsed, so an unauthorized request has no events collected. The
    // 401 replaces an earlier 405, and a wrong key is reported ahead of a wrong signature. A
    // queued answer goes out here just as it was queued.
    if (request.gameKey != m_gameKey || !request.signatureValid) {
        request.problems.push_back(request.gameKey != m_gameKey ? "unknown game key"
                                                                : "Authorization does not match");
        answer.status = 401;
        answer.body = "{\"error\":\"unauthorized\"}";
        return queued.value_or(answer);
    }

    rapidjson::Document document;
    document.Parse(request.body.c_str(), request.body.size());
    std::vector<std::string> accepted;
    if (!request.contentEncoding.empty()) {
        // A body this collector cannot inflate holds nothing it can collect.
    } else if (document.HasParseError()) {
        request.problems.push_back("body is not valid JSON");
    } else if (request.endpoint == "init") {
        if (!document.IsObject()) {
            request.problems.push_back("init body is not a JSON object");
        } else {
            for (const char* name : {"platform", "os_version", "sdk_version"}) {
                requireField(document, name, Kind::Text, "init: ", request.problems);
            }
        }
    } else if (!document.IsArray()) {
        request.problems.push_back("events body is not a JSON list");
    } else {
        std::size_t index = 0;
        for (const auto& event : document.GetArray()) {
            // The index also advances past refused events, so the number in a problem is the
            // event's position in the client's list, counted from 0.
            auto problems = validateEvent(event, index++);
            if (problems.empty()) {
                accepted.push_back(toJson(event));
            }
            request.problems.insert(request.problems.end(), problems.begin(), problems.end());
        }
    }

    // Any problem, even a wrong Content-Type alone, gives a 400 whose body is the JSON list of all
    // problem texts. With two events, the second lacking "v", the list holds one text starting
    // with "event 1: ".
    if (answer.status == 200 && !request.problems.empty()) {
        answer.status = 400;
        rapidjson::Document errors(rapidjson::kArrayType);
        for (const auto& problem : request.problems) {
            errors.PushBack(rapidjson::Value(problem.c_str(), errors.GetAllocator()),
                            errors.GetAllocator());
        }
        answer.body = toJson(errors);
    } else if (answer.status == 200 && request.endpoint == "init") {
        answer.body = "{\"enabled\":" + std::string(enabled ? "true" : "false") +
                      ",\"server_ts\":" + std::to_string(serverTs) + ",\"flags\":[]}";
    } else if (answer.status == 200) {
        answer.body = "{}";
    }
    if (queued) {
        // A test can queue a 200 just for its delay, say, and leave the body empty; it then gets
        // the body worked out above.
        if (queued->status == 200 && queued->body.empty()) {
            queued->body = answer.body;
        }
        answer = *queued;
    }
    // The final answer decides, queued or not. After a queued 500 or a dropped connection nothing
    // is stored, so events the client sends again are not collected twice.
    if (!answer.closeWithoutAnswer && (answer.status == 200 || answer.status == 400)) {
        // The service keeps the valid events of a request even when it refuses others.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.insert(m_events.end(), accepted.begin(), accepted.end());
    }
    return answer;
}

}  // namespace analytics_collector
