/*
 * Keeps one row per analytics session in an SQLite table, so queued events outlive the process.
 * Each public read or write first goes through ensureSchema(), which creates the table once per
 * connection and swaps a damaged file for a fresh one, and then runs a single bound statement. Its
 * outcome goes to succeeded() or report(), which share m_failing. open() must come first: without
 * a connection these calls return false or nothing.
 */
#include "game/modulecommon/AnalyticsDatabase.h"

#include <sqlite3.h>

#include <filesystem>
#include <utility>

namespace {

// A lock held by another process usually clears within moments; waiting longer would stall
// the frame loop.
constexpr int BUSY_TIMEOUT_MILLISECONDS = 200;

// A prepared statement that finalises itself.
class Statement {
public:
    // When preparing fails, m_statement stays null and m_code holds the reason, so callers check
    // prepareCode() before they bind or step.
    Statement(sqlite3* db, const char* sql) {
        m_code = sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr);
    }
    // sqlite3_finalize() accepts null, so a failed prepare needs no special case. Each Statement
    // lives inside one method and is gone before close() can run; sqlite3_close() refuses a
    // connection that still has statements.
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    int prepareCode() const { return m_code; }
    sqlite3_stmt* get() const { return m_statement; }

    void bind(int index, const std::string& text) {
        // SQLITE_TRANSIENT makes SQLite copy the text during the call, so the caller's string need
        // not live until step(). Bind indexes start at 1, while the column numbers used for
        // reading start at 0.
        sqlite3_bind_text(m_statement, index, text.data(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT);
    }
    void bind(int index, std::int64_t number) { sqlite3_bind_int64(m_statement, index, number); }
    int step() { return sqlite3_step(m_statement); }

    std::string text(int column) const {
        // The text is fetched before its byte count because the fetch may convert the column and
        // so change its length. A NULL column reads as an empty string.
        const auto* data = sqlite3_column_text(m_statement, column);
        return data ? std::string(
                          reinterpret_cast<const char*>(data),
                          static_cast<std::size_t>(sqlite3_column_bytes(m_statement, column)))
                    : std::string();
    }

private:
    sqlite3_stmt* m_statement = nullptr;
    int m_code = SQLITE_OK;
};

// Extended result codes carry the primary code in their low byte: 267 (SQLITE_CORRUPT_VTAB) & 0xff
// is 11, SQLITE_CORRUPT. Other failures, such as a lock, must not match here, or a healthy file
// would be moved aside.
bool isDamage(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// The column numbers follow the SELECT lists in findSession() and selectAllSessions(), so a change
// to either list must be made here too. Valid only after step() has returned SQLITE_ROW.
AnalyticsSessionRow readRow(const Statement& statement) {
    AnalyticsSessionRow row;
    row.sessionId = statement.text(0);
    row.clientTs = sqlite3_column_int64(statement.get(), 1);
    row.sessionNumber = sqlite3_column_int(statement.get(), 2);
    row.eventsJson = statement.text(3);
    return row;
}

}  // namespace

// The log must hold a callable, since failures invoke it without testing it first.
AnalyticsDatabase::AnalyticsDatabase(Log log) : m_log(std::move(log)) {}

AnalyticsDatabase::~AnalyticsDatabase() {
    close();
}

void AnalyticsDatabase::close() {
    if (m_db) {
        sqlite3_close(m_db);
        m_db = nullptr;
    }
    m_schemaReady = false;
}

bool AnalyticsDatabase::open(const std::string& path) {
    close();
    m_path = path;
    const int code =
        sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (code != SQLITE_OK) {
        m_log(m_path + ": cannot open the analytics database: " + sqlite3_errstr(code) +
              "; events are kept in memory only");
        // SQLite usually hands back a handle even when opening fails, so it has to be released.
        // m_db is null afterwards, which makes later calls stop in ensureSchema().
        close();
        m_failing = true;
        return false;
    }
    sqlite3_busy_timeout(m_db, BUSY_TIMEOUT_MILLISECONDS);
    // Opening does not read the file's content, so a file that is not a database first shows
    // itself here. A lock is no reason to fail open(), as the next read or write tries the schema
    // again.
    ensureSchema();
    return true;
}

bool AnalyticsDatabase::ensureSchema() {
    if (!m_db) {
        return false;
    }
    if (m_schemaReady) {
        return true;
    }
    char* message = nullptr;
    const int code = sqlite3_exec(m_db,
                                  "CREATE TABLE IF NOT EXISTS events (session_id TEXT PRIMARY KEY, "
                                  "client_ts INTEGER, session_number INTEGER, events_json TEXT)",
                                  nullptr, nullptr, &message);
    // SQLite allocated the message, so it is freed here even though the log uses sqlite3_errstr()
    // instead; null is accepted.
    sqlite3_free(message);
    if (code == SQLITE_OK) {
        // Every event rewrites its session's row on the main thread: a write-ahead log with
        // normal syncing costs a fraction of a rollback journal's fsyncs, and a process killed
        // mid-write still leaves every committed row whole.
        sqlite3_exec(m_db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        sqlite3_exec(m_db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
        m_schemaReady = true;
        succeeded();
        return true;
    }
    if (isDamage(code)) {
        return recreateAfterDamage(sqlite3_errstr(code));
    }
    return report("opening the events table", code);
}

bool AnalyticsDatabase::recreateAfterDamage(const std::string& reason) {
    // The connection is closed before the rename so that no open handle still refers to the file
    // under its old name.
    close();
    // Kept, not deleted: whatever it holds may still be recovered by hand.
    namespace fs = std::filesystem;
    std::error_code error;
    std::string target = m_path + ".damaged";
    // Picks the first free name, so an earlier quarantined file is not overwritten:
    // "GA_events.db3.damaged", then "GA_events.db3.damaged-1", then "-2".
    for (int n = 1; fs::exists(target, error); ++n) {
        target = m_path + ".damaged-" + std::to_string(n);
    }
    fs::rename(m_path, target, error);
    if (error) {
        m_log(m_path + ": " + reason + " and it cannot be moved aside (" + error.message() +
              "); events are kept in memory only");
        m_failing = true;
        return false;
    }
    // Journals left beside the damaged file belong to it, not to the fresh database.
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        // Removing a file that does not exist is not an error, and the result is not checked.
        fs::remove(m_path + suffix, error);
    }
    m_quarantinedPath = target;
    m_log(m_path + ": " + reason + "; moved to " + target + " and a new database started");
    if (sqlite3_open_v2(m_path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK) {
        close();
        m_failing = true;
        return false;
    }
    sqlite3_busy_timeout(m_db, BUSY_TIMEOUT_MILLISECONDS);
    // close() cleared m_schemaReady, so this second pass creates the table in the new file instead
    // of returning early.
    return ensureSchema();
}

// Returns false in every case so that callers can log and fail in one statement. Only the first
// failure after a success is logged; succeeded() clears m_failing and so allows the next message.
bool AnalyticsDatabase::report(const std::string& operation, int code) {
    if (!m_failing) {
        m_failing = true;
        m_log(m_path + ": " + operation + " failed: " + sqlite3_errstr(code) +
              "; events are kept in memory and stored once the database answers again");
    }
    return false;
}

// A second save of the same session takes the ON CONFLICT branch and writes events_json alone. A
// row whose client_ts was set to 0 by markSessionEnded() therefore stays ended, whatever clientTs
// the caller passes.
bool AnalyticsDatabase::saveSession(const AnalyticsSessionRow& row) {
    if (!ensureSchema()) {
        return false;
    }
    Statement statement(m_db,
                        "INSERT INTO events (session_id, client_ts, session_number, events_json) "
                        "VALUES (?1, ?2, ?3, ?4) ON CONFLICT(session_id) DO UPDATE SET "
                        "events_json = excluded.events_json");
    if (statement.prepareCode() != SQLITE_OK) {
        return report("storing session " + row.sessionId, statement.prepareCode());
    }
    statement.bind(1, row.sessionId);
    statement.bind(2, row.clientTs);
    statement.bind(3, static_cast<std::int64_t>(row.sessionNumber));
    statement.bind(4, row.eventsJson);
    const int code = statement.step();
    if (code != SQLITE_DONE) {
        return report("storing session " + row.sessionId, code);
    }
    succeeded();
    return true;
}

// True means the statement ran, not that a row changed: an unknown session id updates nothing and
// still ends in SQLITE_DONE.
bool AnalyticsDatabase::markSessionEnded(const std::string& sessionId) {
    if (!ensureSchema()) {
        return false;
    }
    Statement statement(m_db, "UPDATE events SET client_ts = 0 WHERE session_id = ?1");
    if (statement.prepareCode() != SQLITE_OK) {
        return report("ending session " + sessionId, statement.prepareCode());
    }
    statement.bind(1, sessionId);
    const int code = statement.step();
    if (code != SQLITE_DONE) {
        return report("ending session " + sessionId, code);
    }
    succeeded();
    return true;
}

// An empty result means either that no such row exists or that reading failed; only the failure
// goes to report(). The primary key allows one row at most, so a single step is enough.
std::optional<AnalyticsSessionRow> AnalyticsDatabase::findSession(const std::string& sessionId) {
    if (!ensureSchema()) {
        return std::nullopt;
    }
    Statement statement(m_db,
                        "SELECT session_id, client_ts, session_number, events_json FROM events "
                        "WHERE session_id = ?1");
    if (statement.prepareCode() != SQLITE_OK) {
        report("reading session " + sessionId, statement.prepareCode());
        return std::nullopt;
    }
    statement.bind(1, sessionId);
    const int code = statement.step();
    if (code == SQLITE_ROW) {
        succeeded();
        return readRow(statement);
    }
    if (code != SQLITE_DONE) {
        report("reading session " + sessionId, code);
    } else {
        succeeded();
    }
    return std::nullopt;
}

// An empty vector means the table has no rows, while nullopt means it could not be read. Updating
// a session keeps its rowid, so the order is that of first insertion.
std::optional<std::vector<AnalyticsSessionRow>> AnalyticsDatabase::selectAllSessions() {
    if (!ensureSchema()) {
        return std::nullopt;
    }
    Statement statement(m_db,
                        "SELECT session_id, client_ts, session_number, events_json FROM events "
                        "ORDER BY rowid");
    if (statement.prepareCode() != SQLITE_OK) {
        report("reading the stored sessions", statement.prepareCode());
        return std::nullopt;
    }
    std::vector<AnalyticsSessionRow> rows;
    int code = SQLITE_ROW;
    while ((code = statement.step()) == SQLITE_ROW) {
        rows.push_back(readRow(statement));
    }
    // A read that breaks off midway drops the rows already collected, so the caller does not take
    // a partial list for the whole queue.
    if (code != SQLITE_DONE) {
        report("reading the stored sessions", code);
        return std::nullopt;
    }
    succeeded();
    return rows;
}

// Deleting a session that has no row also returns true, so a repeated removal does no harm.
bool AnalyticsDatabase::deleteSession(const std::string& sessionId) {
    if (!ensureSchema()) {
        return false;
    }
    Statement statement(m_db, "DELETE FROM events WHERE session_id = ?1");
    if (statement.prepareCode() != SQLITE_OK) {
        return report("removing sent session " + sessionId, statement.prepareCode());
    }
    statement.bind(1, sessionId);
    const int code = statement.step();
    if (code != SQLITE_DONE) {
        return report("removing sent session " + sessionId, code);
    }
    succeeded();
    return true;
}
