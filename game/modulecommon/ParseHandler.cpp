/*
 * Sends REST calls to the Parse backend and turns the answers into callbacks on an iParseHandler.
 * Settings and requests share a single instance, built on first use. send and sendClassPage store
 * a RequestContext in m_contexts under a fresh number and dispatch passes the request to the HTTP
 * client; the answer comes back with that number to requestCompleted, which takes the context out,
 * checks the answer and calls the handler or asks for the next page. Client, root and headers must
 * be set before the first request.
 */
#include "game/modulecommon/ParseHandler.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <memory>

#include "engine/value/ValueJson.h"
#include "game/modulecommon/CommonModuleUtils.h"
#include "game/modulecommon/ConfigurationStorageHandler.h"
#include "game/modulecommon/ModuleLog.h"

namespace {

// Built on first use. destroyInstance, forgetHandler and the answer callback read this slot
// directly, because getInstance would create a new handler just to find nothing in it.
std::unique_ptr<ParseHandler>& instanceSlot() {
    static std::unique_ptr<ParseHandler> instance;
    return instance;
}

// Request numbers stay unique across instances, so an answer for a destroyed instance's
// request never matches a request of the next one.
std::uint64_t nextContextId() {
    static std::uint64_t next = 0;
    return ++next;
}

// The backend's own message of an error answer ({"code": 102, "error": "..."}), if any.
std::string backendErrorMessage(const std::string& body) {
    rapidjson::Document document;
    document.Parse(body.c_str(), body.size());
    if (document.HasParseError() || !document.IsObject()) {
        return {};
    }
    const auto error = document.FindMember("error");
    if (error == document.MemberEnd() || !error->value.IsString()) {
        return {};
    }
    return std::string(error->value.GetString(), error->value.GetStringLength());
}

}  // namespace

ParseHandler* ParseHandler::getInstance() {
    auto& instance = instanceSlot();
    if (!instance) {
        instance = std::make_unique<ParseHandler>();
    }
    return instance.get();
}

// Drops the open contexts together with the client, root and headers, so the next getInstance
// starts unconfigured. Pointers from getInstance and the reference from getRestRoot are invalid
// afterwards.
void ParseHandler::destroyInstance() {
    instanceSlot().reset();
}

void ParseHandler::setHttpClient(engine::HttpClient* client) {
    getInstance()->m_client = client;
}

void ParseHandler::setRestRoot(const std::string& restRoot) {
    std::string root = restRoot;
    // Paths are appended directly, so "host/1" becomes "host/1/". An empty root stays empty,
    // because that is how send and sendClassPage recognise that no backend is set.
    if (!root.empty() && root.back() != '/') {
        root += '/';
    }
    getInstance()->m_restRoot = root;
}

const std::string& ParseHandler::getRestRoot() {
    return getInstance()->m_restRoot;
}

void ParseHandler::initialize(const std::string& appId, const std::string& restApiKey) {
    ParseHandler* self = getInstance();
    self->m_headers = {"Content-Type: application/json", "X-Parse-Application-Id: " + appId,
                       "X-Parse-REST-API-Key: " + restApiKey};
    self->m_initialized = true;
}

bool ParseHandler::initializeFromConfiguration() {
    auto* configuration = ConfigurationStorageHandler::getInstance();
    const std::string root = configuration->getValueForKey(REST_ROOT_KEY);
    const std::string appId = configuration->getValueForKey(APP_ID_KEY);
    const std::string restKey = configuration->getValueForKey(REST_API_KEY_KEY);
    // Applied before the check below, so incomplete settings also replace whatever root and
    // headers were set earlier.
    setRestRoot(root);
    initialize(appId, restKey);
    std::string missing;
    for (const auto& [key, value] :
         {std::pair{REST_ROOT_KEY, &root}, {APP_ID_KEY, &appId}, {REST_API_KEY_KEY, &restKey}}) {
        if (value->empty()) {
            missing += missing.empty() ? key : std::string(", ") + key;
        }
    }
    if (!missing.empty()) {
        // Names only: the values are secrets.
        modulecommon::logModuleLine("ParseHandler: build setting not set: " + missing +
                                    "; the game runs on its packaged configuration");
        return false;
    }
    return true;
}

bool ParseHandler::isInitialized() {
    return getInstance()->m_initialized;
}

// Without a client or root the handler is called before this returns, so the caller must be ready
// for the answer when it makes the request. With a null handler the answer is dropped.
void ParseHandler::performRequest(engine::HttpMethod type, const std::string& path,
                                  const std::string& body, const std::string& tag,
                                  iParseHandler* handler) {
    getInstance()->send(type, path, body, tag, handler);
}

void ParseHandler::performGetRequest(const std::string& path, const std::string& tag,
                                     iParseHandler* handler) {
    performRequest(engine::HttpMethod::Get, path, {}, tag, handler);
}

void ParseHandler::performDeleteRequest(const std::string& path, const std::string& tag,
                                        iParseHandler* handler) {
    performRequest(engine::HttpMethod::Delete, path, {}, tag, handler);
}

void ParseHandler::performPostRequest(const std::string& path, const std::string& body,
                                      const std::string& tag, iParseHandler* handler) {
    performRequest(engine::HttpMethod::Post, path, body, tag, handler);
}

void ParseHandler::performPutRequest(const std::string& path, const std::string& body,
                                     const std::string& tag, iParseHandler* handler) {
    performRequest(engine::HttpMethod::Put, path, body, tag, handler);
}

void ParseHandler::getParseClassData(const std::string& className, iParseHandler* handler) {
    RequestContext context;
    context.tag = className;
    context.handler = handler;
    context.classRead = true;
    context.className = className;
    getInstance()->sendClassPage(std::move(context));
}

void ParseHandler::setClassPageSize(int rows) {
    // With 0 rows a page, even an empty page would count as full in requestCompleted and the read
    // would never end.
    getInstance()->m_classPageSize = std::max(1, rows);
}

// Takes the context by value because it moves on from page to page. With 1000 rows a page the
// first address ends in "?limit=1000" and the third in "?limit=1000&skip=2000".
void ParseHandler::sendClassPage(RequestContext context) {
    std::string path = "classes/" + context.className + "?limit=" + std::to_string(m_classPageSize);
    if (context.skip > 0) {
        path += "&skip=" + std::to_string(context.skip);
    }
    // Checked for each page, since client or root may change between two pages; the read then ends
    // in one failure and the rows gathered so far are discarded.
    if (!m_client || m_restRoot.empty()) {
        if (context.handler) {
            context.handler->parseDataRetrievedFailed(
                formatFailure(NOT_CONFIGURED_ERROR, context.tag));
        }
        return;
    }
    const std::uint64_t id = nextContextId();
    context.address = m_restRoot + path;
    const std::string tag = context.tag;
    // Stored before dispatch, so that an answer arriving inside the client's send call already
    // finds its context.
    m_contexts[id] = std::move(context);
    dispatch(id, path, engine::HttpMethod::Get, {}, tag);
}

void ParseHandler::forgetHandler(iParseHandler* handler) {
    auto& instance = instanceSlot();
    if (!instance) {
        return;
    }
    // A handler may have several requests open, so the loop does not stop at the first. The
    // contexts stay, and count in getRequestsInFlight, until their answers come; requestCompleted
    // then drops them unread, which also ends a paged read.
    for (auto& [id, context] : instance->m_contexts) {
        if (context.handler == handler) {
            context.handler = nullptr;
        }
    }
}

std::size_t ParseHandler::getRequestsInFlight() {
    return getInstance()->m_contexts.size();
}

// The writer escapes quotes and control characters, which a backend's message may contain; joining
// the texts by hand could give broken JSON that tagOfFailure cannot read.
std::string ParseHandler::formatFailure(const std::string& error, const std::string& tag) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("error");
    writer.String(error.c_str(), static_cast<rapidjson::SizeType>(error.size()));
    writer.Key("tag");
    writer.String(tag.c_str(), static_cast<rapidjson::SizeType>(tag.size()));
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

std::string ParseHandler::tagOfFailure(const std::string& failure) {
    rapidjson::Document document;
    document.Parse(failure.c_str(), failure.size());
    if (document.HasParseError() || !document.IsObject()) {
        return {};
    }
    const auto tag = document.FindMember("tag");
    if (tag == document.MemberEnd() || !tag->value.IsString()) {
        return {};
    }
    return std::string(tag->value.GetString(), tag->value.GetStringLength());
}

void ParseHandler::send(engine::HttpMethod type, const std::string& path, const std::string& body,
                        const std::string& tag, iParseHandler* handler) {
    const std::string address = m_restRoot + path;
    if (!m_client || m_restRoot.empty()) {
        // Without a backend every module runs on its packaged configuration; the caller
        // still gets its answer.
        if (handler) {
            handler->parseDataRetrievedFailed(formatFailure(NOT_CONFIGURED_ERROR, tag));
        }
        return;
    }
    const std::uint64_t id = nextContextId();
    RequestContext context;
    context.tag = tag;
    context.handler = handler;
    context.address = address;
    m_contexts[id] = std::move(context);
    dispatch(id, path, type, body, tag);
}

void ParseHandler::dispatch(std::uint64_t id, const std::string& path, engine::HttpMethod type,
                            const std::string& body, const std::string& tag) {
    engine::HttpRequest request;
    request.method = type;
    request.url = m_restRoot + path;
    request.headers = m_headers;
    if (type == engine::HttpMethod::Post || type == engine::HttpMethod::Put) {
        request.body = body;
    }
    request.tag = tag;
    // Captures the number and not the instance: the instance may be destroyed or replaced before
    // the answer comes, and a replacement does not know the number.
    m_client->send(std::move(request), [id](const engine::HttpResponse& response) {
        if (auto& instance = instanceSlot()) {
            instance->requestCompleted(id, response);
        }
    });
}

void ParseHandler::requestCompleted(std::uint64_t contextId, const engine::HttpResponse& response) {
    // An unknown number belongs to an earlier instance or to a request already answered, so a
    // repeated answer does not reach the handler twice.
    const auto found = m_contexts.find(contextId);
    if (found == m_contexts.end()) {
        return;
    }
    // Moved out and erased before the handler is called, so the handler sees the request as
    // finished and may start new ones without disturbing this context.
    RequestContext context = std::move(found->second);
    m_contexts.erase(found);
    if (!context.handler) {
        return;
    }

    // With the transport error "E" and the body {"code": 102, "error": "bad query"} the handler
    // gets "E (bad query)" as the error text.
    if (!response.succeeded) {
        std::string error = response.error;
        const std::string backendMessage = backendErrorMessage(response.body);
        if (!backendMessage.empty()) {
            error += " (" + backendMessage + ")";
        }
        context.handler->parseDataRetrievedFailed(formatFailure(error, context.tag));
        return;
    }
    if (response.body.empty()) {
        context.handler->parseDataRetrievedFailed(formatFailure(EMPTY_RESPONSE_ERROR, context.tag));
        return;
    }
    std::string parseError;
    const auto value = engine::valueFromJson(response.body, &parseError, context.address);
    if (!value) {
        modulecommon::logModuleLine("ParseHandler: " + parseError + " (request \"" + context.tag +
                                    "\"); the module keeps its last good state");
        context.handler->parseDataRetrievedFailed(formatFailure(INVALID_JSON_ERROR, context.tag));
        return;
    }
    if (!context.classRead) {
        context.handler->parseDataRetrievedSuccess(context.tag, CommonModuleUtils::parse(*value));
        return;
    }
    // A page of a whole-class read: gather its rows; a full page means there may be more.
    const engine::ValueMap& page = value->asValueMap();
    const auto results = page.find("results");
    if (results == page.end() || results->second.getType() != engine::Value::Type::Vector) {
        // Not a row list: the module's own reader reports what it got.
        context.handler->parseDataRetrievedSuccess(context.tag, CommonModuleUtils::parse(*value));
        return;
    }
    const engine::ValueVector& rows = results->second.asValueVector();
    context.rows.insert(context.rows.end(), rows.begin(), rows.end());
    // With 1000 rows a page, 2500 rows come as 1000, 1000 and 500, and the short page ends the
    // read. Exactly 2000 rows cost a third request, which comes back empty.
    if (static_cast<int>(rows.size()) >= m_classPageSize) {
        context.skip += m_classPageSize;
        sendClassPage(std::move(context));
        return;
    }
    // Rebuilt in the shape of a single answer, so module readers need not know about pages; other
    // members of the page objects are not passed on.
    engine::ValueMap all;
    all["results"] = engine::Value(std::move(context.rows));
    context.handler->parseDataRetrievedSuccess(
        context.tag, CommonModuleUtils::parse(engine::Value(std::move(all))));
}
