/*
 * Runs HTTP requests on one worker thread per client through a curl multi handle, and hands each
 * result to the main-thread queue. send() wraps a request in a Transfer and passes it to the
 * worker under a mutex; the worker starts it, drives it with the others and turns its end into an
 * HttpResponse. From then on the Transfer belongs to the worker thread, so it needs no lock.
 * Destroying the client stops the thread, and requests still in flight are completed as cancelled.
 * probe() stands apart: it makes a blocking request on the calling thread.
 */
#include "engine/network/HttpClient.h"

#include <curl/curl.h>

#include <map>
#include <mutex>
#include <thread>

#include "engine/threading/MainThreadQueue.h"

namespace engine {

namespace {

// Global setup has to come before other curl calls. Both the Worker constructor and probe() come
// through here, and call_once makes a second caller wait until the first has finished.
void initializeCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string describeRequest(HttpMethod method, const std::string& url) {
    return std::string(toString(method)) + " " + url;
}

// One request while it is on the worker thread.
struct Transfer {
    std::uint64_t id = 0;
    HttpRequest request;
    HttpCompletion completion;
    std::string body;
    std::size_t maxBytes = 0;
    // Set by collectBody so that finish() can name the size limit; curl itself would only report a
    // failed write.
    bool tooLarge = false;
    // curl does not copy this list, so it is freed only once the transfer is over.
    curl_slist* headers = nullptr;
    // curl writes its message here while the handle lives, so the Transfer must outlive the easy
    // handle.
    char errorBuffer[CURL_ERROR_SIZE] = {0};
};

// Called by curl for each piece of the body. Returning fewer bytes than were offered makes curl
// fail the transfer. With a limit of 100 and 90 bytes held, 10 more are accepted and 11 abort it.
std::size_t collectBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    std::size_t bytes = size * count;
    if (transfer->body.size() + bytes > transfer->maxBytes) {
        transfer->tooLarge = true;
        return 0;  // aborts the transfer
    }
    transfer->body.append(data, bytes);
    return bytes;
}

// Without a write callback curl prints the body to standard output. Returning the full size tells
// it that everything was consumed.
std::size_t discardBody(char*, std::size_t size, std::size_t count, void*) {
    return size * count;
}

void applyCommonOptions(CURL* easy, const std::string& url, long connectMs, long totalMs,
                        const std::string& userAgent, const std::string& caBundle) {
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    // Keeps curl from using signals for its timeouts, which do not mix with several threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, connectMs);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, totalMs);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caBundle.empty()) {
        curl_easy_setopt(easy, CURLOPT_CAINFO, caBundle.c_str());
    }
    // Addresses come from remote catalogues: never let one reach file:// or other schemes.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are checked against their own list, so the limit is needed here too.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, userAgent.c_str());
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");  // whatever curl can decode
}

}  // namespace

const char* toString(HttpMethod method) {
    switch (method) {
        case HttpMethod::Get:
            return "GET";
        case HttpMethod::Post:
            return "POST";
        case HttpMethod::Put:
            return "PUT";
        case HttpMethod::Delete:
            return "DELETE";
    }
    return "GET";
}

struct HttpClient::Worker {
    Worker(MainThreadQueue& queue, const HttpClientSettings& settings)
        : queue(queue), settings(settings) {
        initializeCurlOnce();
        multi = curl_multi_init();
        thread = std::thread([this] { run(); });
    }

    // The order matters: the flag is set under the lock, the wakeup ends a waiting poll, and the
    // multi handle is freed only after the thread that uses it has ended.
    ~Worker() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        curl_multi_wakeup(multi);
        thread.join();
        curl_multi_cleanup(multi);
    }

    void submit(std::unique_ptr<Transfer> transfer) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            incoming.push_back(std::move(transfer));
        }
        // Ends the current poll, or makes the next one return at once if the worker is not waiting
        // yet, so a new request does not sit out the poll's timeout.
        curl_multi_wakeup(multi);
    }

    void run() {
        for (;;) {
            std::vector<std::unique_ptr<Transfer>> arrived;
            bool stop = false;
            {
                std::lock_guard<std::mutex> lock(mutex);
                // Takes the whole batch and the stop flag under one short lock; starting transfers
                // happens outside it, so submit() is not held up.
                arrived.swap(incoming);
                stop = stopping;
            }
            for (auto& transfer : arrived) {
                start(std::move(transfer));
            }
            // Tested after the batch is started, so requests that arrived just before the stop are
            // in `active` and get their cancellation below.
            if (stop) {
                break;
            }
            int running = 0;
            curl_multi_perform(multi, &running);
            int left = 0;
            while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
                if (message->msg == CURLMSG_DONE) {
                    // finish() receives copies of the handle and the result, because removing the
                    // handle from the multi makes `message` invalid.
                    finish(message->easy_handle, message->data.result);
                }
            }
            // Sleeps until there is network activity, a wakeup or a curl timer, for at most 1000
            // ms.
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
        // Destroyed with requests in flight: each still gets its one completion.
        for (auto& [easy, transfer] : active) {
            curl_multi_remove_handle(multi, easy);
            HttpResponse response = baseResponse(*transfer);
            response.error = describeRequest(transfer->request.method, transfer->request.url) +
                             ": cancelled, the HTTP client was destroyed";
            deliver(*transfer, std::move(response));
            curl_slist_free_all(transfer->headers);
            curl_easy_cleanup(easy);
        }
        active.clear();
    }

    // Each path ends in one of two ways: the transfer joins `active`, or it fails here and its
    // completion is delivered at once.
    void start(std::unique_ptr<Transfer> transfer) {
        CURL* easy = curl_easy_init();
        if (!easy) {
            HttpResponse response = baseResponse(*transfer);
            response.error = describeRequest(transfer->request.method, transfer->request.url) +
                             ": cannot create a transfer";
            deliver(*transfer, std::move(response));
            return;
        }
        const HttpRequest& request = transfer->request;
        // A request's own timeout counts only when above zero: 0 with a fallback of 5000 ms gives
        // 5000. Passing 0 on to curl would not mean "use the client's setting".
        auto pick = [](std::chrono::milliseconds own, std::chrono::milliseconds fallback) {
            return static_cast<long>((own.count() > 0 ? own : fallback).count());
        };
        applyCommonOptions(easy, request.url, pick(request.connectTimeout, settings.connectTimeout),
                           pick(request.totalTimeout, settings.totalTimeout), settings.userAgent,
                           settings.caBundlePath);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorBuffer);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, collectBody);
        // curl keeps raw pointers into the Transfer. They stay valid when the unique_ptr moves
        // into `active`, since the Transfer itself stays where it is on the heap.
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
        curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());

        bool sendsBody = request.method == HttpMethod::Post || request.method == HttpMethod::Put ||
                         (request.method == HttpMethod::Delete && !request.body.empty());
        switch (request.method) {
            case HttpMethod::Get:
                curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
                break;
            case HttpMethod::Post:
                curl_easy_setopt(easy, CURLOPT_POST, 1L);
                break;
            case HttpMethod::Put:
            case HttpMethod::Delete:
                // Changes only the method word that is sent; the body, if there is one, is set up
                // below.
                curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, toString(request.method));
                break;
        }
        if (sendsBody) {
            // curl does not copy the body, which lives in the Transfer. The explicit size lets it
            // contain zero bytes.
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data());
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                             static_cast<curl_off_t>(request.body.size()));
        }
        for (const std::string& line : request.headers) {
            transfer->headers = curl_slist_append(transfer->headers, line.c_str());
        }
        // No "Expect: 100-continue" round trip for larger bodies.
        transfer->headers = curl_slist_append(transfer->headers, "Expect:");
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers);

        // `request` refers into the Transfer, so ownership moves to `active` only after the last
        // use of it.
        if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
            HttpResponse response = baseResponse(*transfer);
            response.error =
                describeRequest(request.method, request.url) + ": cannot start the transfer";
            deliver(*transfer, std::move(response));
            curl_slist_free_all(transfer->headers);
            curl_easy_cleanup(easy);
            return;
        }
        active.emplace(easy, std::move(transfer));
    }

    // Takes the transfer out of `active` first, so the shutdown loop cannot complete it a second
    // time.
    void finish(CURL* easy, CURLcode result) {
        auto it = active.find(easy);
        if (it == active.end()) {
            return;
        }
        std::unique_ptr<Transfer> transfer = std::move(it->second);
        active.erase(it);
        curl_multi_remove_handle(multi, easy);

        HttpResponse response = baseResponse(*transfer);
        long code = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
        response.responseCode = code;
        response.body = std::move(transfer->body);
        const std::string what = describeRequest(transfer->request.method, transfer->request.url);
        // The size limit is tested first because that abort also arrives as a curl error. Next
        // come transport errors, then statuses outside 200 to 299. A 404 thus ends as an error,
        // with its code and body still in the response.
        if (transfer->tooLarge) {
            response.error =
                what + ": answer larger than " + std::to_string(transfer->maxBytes) + " bytes";
        } else if (result != CURLE_OK) {
            // The buffer holds the more precise message but may be empty, in which case curl's
            // general text for the code is used.
            const char* detail =
                transfer->errorBuffer[0] ? transfer->errorBuffer : curl_easy_strerror(result);
            response.error = what + ": " + detail;
        } else if (code < 200 || code >= 300) {
            response.error = what + ": HTTP " + std::to_string(code);
        } else {
            response.succeeded = true;
        }
        deliver(*transfer, std::move(response));
        curl_slist_free_all(transfer->headers);
        curl_easy_cleanup(easy);
    }

    static HttpResponse baseResponse(const Transfer& transfer) {
        HttpResponse response;
        response.tag = transfer.request.tag;
        response.url = transfer.request.url;
        response.method = transfer.request.method;
        return response;
    }

    // Moves the completion out, so it can be delivered once only. It runs when the queue runs its
    // posted work, not on this thread. A request without a completion drops its response.
    void deliver(Transfer& transfer, HttpResponse response) {
        if (!transfer.completion) {
            return;
        }
        queue.post([completion = std::move(transfer.completion), response = std::move(response)] {
            completion(response);
        });
    }

    // Held by reference: both must outlive the worker thread, which posts to the queue and reads
    // the settings until it is joined.
    MainThreadQueue& queue;
    const HttpClientSettings& settings;
    CURLM* multi = nullptr;
    std::thread thread;

    // Guards `stopping` and `incoming`, the two members that callers and the worker thread share.
    std::mutex mutex;
    bool stopping = false;
    std::vector<std::unique_ptr<Transfer>> incoming;

    // Worker thread only.
    std::map<CURL*, std::unique_ptr<Transfer>> active;
};

// The worker refers to `m_settings`, not to the parameter, which has been moved from and ends with
// the constructor. `m_settings` must therefore be initialized first.
HttpClient::HttpClient(MainThreadQueue& mainThread, HttpClientSettings settings)
    : m_settings(std::move(settings)), m_worker(std::make_unique<Worker>(mainThread, m_settings)) {}

// Defined here, where Worker is a complete type, as its unique_ptr requires. It blocks until the
// worker thread has ended.
HttpClient::~HttpClient() = default;

// Returns without waiting for the transfer. Ids start at 1 and the counter is shared by all
// clients.
std::uint64_t HttpClient::send(HttpRequest request, HttpCompletion completion) {
    static std::uint64_t nextId = 0;
    auto transfer = std::make_unique<Transfer>();
    transfer->id = ++nextId;
    transfer->request = std::move(request);
    transfer->completion = std::move(completion);
    transfer->maxBytes = m_settings.maxResponseBytes;
    std::uint64_t id = transfer->id;
    m_worker->submit(std::move(transfer));
    return id;
}

// Blocks the caller for up to `timeout`, which limits both connecting and the whole request.
// Reachable means that an HTTP exchange was completed, whatever its status: a 404 still counts,
// and its code is in the result.
HttpProbeResult HttpClient::probe(const std::string& url, std::chrono::milliseconds timeout) {
    initializeCurlOnce();
    HttpProbeResult result;
    CURL* easy = curl_easy_init();
    if (!easy) {
        result.error = "GET " + url + ": cannot create a transfer";
        return result;
    }
    char errorBuffer[CURL_ERROR_SIZE] = {0};
    long ms = static_cast<long>(timeout.count());
    applyCommonOptions(easy, url, ms, ms, HttpClientSettings{}.userAgent, "");
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, discardBody);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
    CURLcode code = curl_easy_perform(easy);
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &result.responseCode);
    result.reachable = code == CURLE_OK;
    if (!result.reachable) {
        result.error =
            "GET " + url + ": " + (errorBuffer[0] ? errorBuffer : curl_easy_strerror(code));
    }
    curl_easy_cleanup(easy);
    return result;
}

}  // namespace engine
