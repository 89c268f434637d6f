#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/network/HttpClient.h"
#include "engine/value/Value.h"
#include "game/modulecommon/iParseHandler.h"

// The REST client of the Parse backend. Requests go out at once through the engine's HTTP
// client; each answer reaches its handler on the main thread as exactly one success or one
// failure. The backend's keys travel only as header lines and never reach a log line.
//
// Answers: a 2xx JSON body goes to parseDataRetrievedSuccess(tag, value). Everything else is
// a failure whose text is the JSON {"error": "...", "tag": "..."}: a transport error or an
// error status (with the backend's own error message when it sent one), an empty body
// ("Empty response"), and a body that is not JSON ("Invalid JSON response"), so a module never
// mistakes a broken answer for data and a waiting caller always hears back.
class ParseHandler {
public:
    static constexpr const char* EMPTY_RESPONSE_ERROR = "Empty response";
    static constexpr const char* INVALID_JSON_ERROR = "Invalid JSON response";
    static constexpr const char* NOT_CONFIGURED_ERROR = "No backend client";

    static ParseHandler* getInstance();
    static void destroyInstance();

    // The transport (not owned; must outlive the requests it carries) and the REST root, an
    // address ending in the API version segment "1/" (a setting: "PARSE_SERVER_URL").
    static void setHttpClient(engine::HttpClient* client);
    static void setRestRoot(const std::string& restRoot);
    static const std::string& getRestRoot();

    // Build settings: the REST root and the two credentials the start-up passes on.
    static constexpr const char* REST_ROOT_KEY = "PARSE_SERVER_URL";
    static constexpr const char* APP_ID_KEY = "PARSE_APP_ID_DEVELOP";
    static constexpr const char* REST_API_KEY_KEY = "PARSE_REST_API_KEY_DEVELOP";
    // The root and the credentials from the configuration store (ConfigurationStorageHandler).
    // False, logged, when the root or a credential is not set: requests then fail at once and
    // every module runs on its packaged configuration.
    static bool initializeFromConfiguration();

    // Header lines in order: content type, application id, REST key.
    static void initialize(const std::string& appId, const std::string& restApiKey);
    static bool isInitialized();

    static void performRequest(engine::HttpMethod type, const std::string& path,
                               const std::string& body, const std::string& tag,
                               iParseHandler* handler);
    static void performGetRequest(const std::string& path, const std::string& tag,
                                  iParseHandler* handler);
    static void performDeleteRequest(const std::string& path, const std::string& tag,
                                     iParseHandler* handler);
    static void performPostRequest(const std::string& path, const std::string& body,
                                   const std::string& tag, iParseHandler* handler);
    static void performPutRequest(const std::string& path, const std::string& body,
                                  const std::string& tag, iParseHandler* handler);
    // GET "classes/<className>", tagged with the class name: every row of the class, read in
    // pages of CLASS_PAGE_SIZE rows (the server stops at 100 rows a request without a limit)
    // and answered once as {"results": [all rows]}. A failed page fails the whole read.
    static constexpr int CLASS_PAGE_SIZE = 1000;
    static void getParseClassData(const std::string& className, iParseHandler* handler);
    // Rows a page of a whole-class read asks for (tests use small pages); 1 at the least.
    static void setClassPageSize(int rows);

    // A handler that goes away before its answers arrive: they are dropped.
    static void forgetHandler(iParseHandler* handler);
    static std::size_t getRequestsInFlight();

    // {"error": error, "tag": tag} with both texts escaped as JSON.
    static std::string formatFailure(const std::string& error, const std::string& tag);
    // The "tag" of a failure text; empty when it has none.
    static std::string tagOfFailure(const std::string& failure);

private:
    struct RequestContext {
        std::string tag;
        iParseHandler* handler = nullptr;
        std::string address;  // for log lines: no keys in it
        // A whole-class read: the class, the rows of the pages answered so far, and the
        // number of rows asked to skip by this request.
        bool classRead = false;
        std::string className;
        engine::ValueVector rows;
        int skip = 0;
    };

    void send(engine::HttpMethod type, const std::string& path, const std::string& body,
              const std::string& tag, iParseHandler* handler);
    // Sends one page of a whole-class read; the context carries the rows gathered so far.
    void sendClassPage(RequestContext context);
    void dispatch(std::uint64_t id, const std::string& path, engine::HttpMethod type,
                  const std::string& body, const std::string& tag);
    void requestCompleted(std::uint64_t contextId, const engine::HttpResponse& response);

    engine::HttpClient* m_client = nullptr;
    std::string m_restRoot;
    std::vector<std::string> m_headers;
    bool m_initialized = false;
    int m_classPageSize = CLASS_PAGE_SIZE;
    std::map<std::uint64_t, RequestContext> m_contexts;
};
