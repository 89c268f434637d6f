#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

// One stored analytics session: its events wait here until the service has them.
struct AnalyticsSessionRow {
    std::string sessionId;
    // The session's start time while it is open; 0 once its end event is recorded.
    std::int64_t clientTs = 0;
    int sessionNumber = 0;
    std::string eventsJson;  // the session's whole root object
};

// The analytics event queue in SQLite ("events" table of GA_events.db3). Every statement binds
// its values, so nothing from an event can change what a statement does.
//
// Problems never stop the game: a file that is not a database (or is damaged) is moved aside
// and a fresh one started; a database locked by another process is retried on the next call.
// Each run of failures is logged once, naming the file; the caller keeps its events in memory
// and the next successful write stores them, since every write holds a session's whole queue.
class AnalyticsDatabase {
public:
    static constexpr const char* FILE_NAME = "GA_events.db3";
    using Log = std::function<void(const std::string&)>;

    explicit AnalyticsDatabase(Log log);
    ~AnalyticsDatabase();
    AnalyticsDatabase(const AnalyticsDatabase&) = delete;
    AnalyticsDatabase& operator=(const AnalyticsDatabase&) = delete;

    // Opens (creating when missing) the database at `path`. False when the file cannot be
    // opened at all; a locked database opens and becomes usable once the lock is gone.
    bool open(const std::string& path);
    bool isOpen() const { return m_db != nullptr; }
    const std::string& getPath() const { return m_path; }
    // Where a file that was not a usable database was moved; empty when none was.
    const std::string& getQuarantinedPath() const { return m_quarantinedPath; }

    // Inserts the session's row, or replaces the events of the row already there (its start
    // time and number stay as first stored).
    bool saveSession(const AnalyticsSessionRow& row);
    // Marks the session's end as recorded (client_ts 0).
    bool markSessionEnded(const std::string& sessionId);
    std::optional<AnalyticsSessionRow> findSession(const std::string& sessionId);
    // Every row, oldest session first; nothing when the table cannot be read.
    std::optional<std::vector<AnalyticsSessionRow>> selectAllSessions();
    bool deleteSession(const std::string& sessionId);

private:
    bool ensureSchema();
    bool recreateAfterDamage(const std::string& reason);
    bool report(const std::string& operation, int code);
    void succeeded() { m_failing = false; }
    void close();

    Log m_log;
    std::string m_path;
    std::string m_quarantinedPath;
    sqlite3* m_db = nullptr;
    bool m_schemaReady = false;
    bool m_failing = false;
};
