/*
 * Keeps a list of scheduled notifications in memory and mirrors it to a JSON file. The constructor
 * fills the list from the file, so entries from an earlier run are present before the first
 * message arrives. handleMessage then changes the list by registering or cancelling, and both end
 * in save, which writes the whole list again rather than appending. Nothing here fires a
 * notification or drops one whose delay has passed. Without a writable directory the list lives in
 * memory only.
 */
#include "host/LocalNotificationService.h"

#include <algorithm>
#include <chrono>

#include "engine/value/ValueJson.h"
#include "host/HostFiles.h"

namespace host {
namespace {

// Wall-clock time, because the value is written to the file and read by later runs; a steady
// clock's start point would mean nothing there. The cast cuts fractions off, so 1.9 seconds
// becomes 1.
long long secondsNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

LocalNotificationService::LocalNotificationService(const HostContext& context)
    : m_context(context) {
    // load already reads the directory and may log, so the context must be usable when the service
    // is built. Only a reference is kept, so it must also outlive the service.
    load();
}

// With an empty writable directory this is the bare file name, relative to the working directory,
// which is why load and save test the directory first.
std::filesystem::path LocalNotificationService::getFilePath() const {
    return m_context.writableDirectory / FILE_NAME;
}

bool LocalNotificationService::handleMessage(const std::string& methodName,
                                             const engine::ValueMap& parameters) {
    if (methodName == "registerNotifications") {
        registerNotifications(parameters);
        return true;
    }
    if (methodName == "cancelAllLocalNotifications") {
        m_scheduled.clear();
        // Saving the emptied list writes a file with an empty "notifications" array; without it
        // the next run would load the cancelled entries again.
        save();
        return true;
    }
    return false;
}

// Adds to what is already scheduled instead of replacing the whole list. A bad entry is logged and
// skipped while the others still count; a parameter that is not a list returns before save,
// leaving list and file as they were.
void LocalNotificationService::registerNotifications(const engine::ValueMap& parameters) {
    const auto list = parameters.find("notifications");
    if (list == parameters.end() || list->second.getType() != engine::Value::Type::Vector) {
        m_context.log(std::string("registerNotifications: \"notifications\" is ") +
                      (list == parameters.end() ? "missing" : list->second.describe()) +
                      ", not a list; nothing scheduled");
        return;
    }
    // Taken once, so all entries of one hand-over share the same start for their delays.
    const long long now = secondsNow();
    std::size_t index = 0;
    for (const auto& entry : list->second.asValueVector()) {
        // The index advances here, before any skip, so it is the entry's position in the game's
        // list: if the first is skipped, the second is still reported as notifications[1].
        const std::string where =
            "registerNotifications: notifications[" + std::to_string(index++) + "]";
        if (entry.getType() != engine::Value::Type::Map) {
            m_context.log(where + " is " + entry.describe() + ", not a map; skipped");
            continue;
        }
        const auto& fields = entry.asValueMap();
        const auto key = fields.find("NOTIFICATION_KEY");
        const auto body = fields.find("NOTIFICATION_BODY");
        const auto delay = fields.find("NOTIFICATION_DELAY");
        const auto loop = fields.find("NOTIFICATION_SHOULD_LOOP");
        if (key == fields.end() || key->second.getType() != engine::Value::Type::String ||
            key->second.asString().empty()) {
            m_context.log(where + ".NOTIFICATION_KEY is missing or not a text; skipped");
            continue;
        }
        if (delay == fields.end() || !delay->second.isNumber()) {
            m_context.log(where + ".NOTIFICATION_DELAY is " +
                          (delay == fields.end() ? "missing" : delay->second.describe()) +
                          ", not a number; skipped");
            continue;
        }
        Scheduled scheduled;
        scheduled.key = key->second.asString();
        // Body and loop flag are optional: a missing body becomes an empty text and a missing flag
        // means no repeat. Key and delay were checked above.
        scheduled.body = body == fields.end() ? std::string() : body->second.asString();
        scheduled.delay = delay->second.asDouble();
        scheduled.shouldLoop = loop != fields.end() && loop->second.asBool();
        scheduled.handedOverAt = now;
        // The old entry with this key goes before the new one is added, so the last one wins, even
        // within one call: keys a, b, a leave b and then the second a. It must run before the
        // push, which moves the key out of scheduled.
        m_scheduled.erase(
            std::remove_if(m_scheduled.begin(), m_scheduled.end(),
                           [&](const Scheduled& s) { return s.key == scheduled.key; }),
            m_scheduled.end());
        m_scheduled.push_back(std::move(scheduled));
    }
    save();
}

void LocalNotificationService::load() {
    if (m_context.writableDirectory.empty()) {
        return;
    }
    const FileReadResult file = readWholeFile(getFilePath());
    if (file.status == FileReadStatus::Missing) {
        return;
    }
    std::string error;
    // The parser runs only on a file that was read; otherwise value stays empty and the message
    // below takes its reason from the read error.
    const auto value = file.status == FileReadStatus::Ok
                           ? engine::valueFromJson(file.contents, &error, getFilePath().string())
                           : std::nullopt;
    if (!value || value->getType() != engine::Value::Type::Map) {
        m_context.log(getFilePath().string() + ": " +
                      (file.status != FileReadStatus::Ok ? file.error
                       : error.empty()                   ? "not a JSON object"
                                                         : error) +
                      "; starting with no notifications");
        return;
    }
    // One branch of the choice is a temporary, so the result is a vector of its own, which the
    // loop keeps alive until it ends. A file without "notifications" gives an empty loop.
    for (const auto& entry : value->asValueMap().count("notifications")
                                 ? value->asValueMap().at("notifications").asValueVector()
                                 : engine::ValueVector{}) {
        const auto& fields = entry.asValueMap();
        // The key is what later registrations match on, so an entry without one is dropped. Other
        // missing fields get defaults: empty body, delay 0, no repeat, hand-over time 0.
        if (!fields.count("key")) {
            continue;
        }
        Scheduled scheduled;
        scheduled.key = fields.at("key").asString();
        scheduled.body = fields.count("body") ? fields.at("body").asString() : "";
        scheduled.delay = fields.count("delay") ? fields.at("delay").asDouble() : 0;
        scheduled.shouldLoop = fields.count("shouldLoop") && fields.at("shouldLoop").asBool();
        scheduled.handedOverAt = fields.count("handedOverAt")
                                     ? static_cast<long long>(fields.at("handedOverAt").asDouble())
                                     : 0;
        m_scheduled.push_back(std::move(scheduled));
    }
}

void LocalNotificationService::save() {
    if (m_context.writableDirectory.empty()) {
        m_context.log("no writable directory: notifications are not kept");
        return;
    }
    engine::ValueVector list;
    for (const auto& scheduled : m_scheduled) {
        engine::ValueMap entry;
        entry["key"] = engine::Value(scheduled.key);
        entry["body"] = engine::Value(scheduled.body);
        entry["delay"] = engine::Value(scheduled.delay);
        entry["shouldLoop"] = engine::Value(scheduled.shouldLoop);
        // Stored as a double and cast back in load. A double holds whole numbers exactly up to
        // 2^53, far above present epoch seconds.
        entry["handedOverAt"] = engine::Value(static_cast<double>(scheduled.handedOverAt));
        list.push_back(engine::Value(std::move(entry)));
    }
    engine::ValueMap root;
    root["notifications"] = engine::Value(std::move(list));
    const std::string error =
        replaceFileAtomically(getFilePath(), engine::valueToJson(engine::Value(std::move(root))));
    // A failed write is only logged; the list in memory keeps the change, and the next save tries
    // to write it in full again.
    if (!error.empty()) {
        m_context.log(error);
    }
}

}  // namespace host
