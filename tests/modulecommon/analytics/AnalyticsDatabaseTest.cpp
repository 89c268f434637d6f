/*
 * Tests that analytics sessions survive trouble with their SQLite file: content that is no
 * database, a lock held by another connection, and a writer killed in the middle. Most tests run
 * the game through the AnalyticsTest fixture, where startGame opens a session, settle waits for
 * pending work, storedSessions reads the rows back and the collector shows what was sent. Two
 * tests fork a child that writes until the parent kills it, then examine the file it left. The
 * last one uses AnalyticsDatabase alone, with a session id full of SQL.
 */
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "tests/modulecommon/analytics/AnalyticsTestFixture.h"

namespace {

// Reads in binary so that the bytes can be compared exactly; a file that cannot be opened gives an
// empty string.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream stream(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

// Another process's connection that holds the database's write lock until it goes.
class ExclusiveLock {
public:
    explicit ExclusiveLock(const std::string& path) {
        sqlite3_open(path.c_str(), &m_db);
        // EXCLUSIVE takes the lock at once, whereas a plain BEGIN would wait for the first access.
        // The result is kept so that held() can tell a test whether the lock was really obtained.
        m_code = sqlite3_exec(m_db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
    }
    ~ExclusiveLock() { release(); }
    bool held() const { return m_code == SQLITE_OK && m_db; }
    // May be called more than once: the null handle turns the destructor's call into a no-op after
    // a test has released the lock itself.
    void release() {
        if (m_db) {
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(m_db);
            m_db = nullptr;
        }
    }

private:
    sqlite3* m_db = nullptr;
    int m_code = SQLITE_ERROR;
};

TEST_F(AnalyticsTest, FileThatIsNotADatabaseIsMovedAsideAndANewOneStarted) {
    const std::string garbage = "this is not an SQLite database, just text the game must not lose";
    std::ofstream(databasePath(), std::ios::binary) << garbage;
    auto& handler = startGame();
    settle();
    const std::string moved = handler.getDatabase().getQuarantinedPath();
    ASSERT_FALSE(moved.empty());
    EXPECT_EQ(readFile(moved), garbage);
    EXPECT_EQ(logLinesContaining(databasePath() + ": file is not a database"), 1u);
    // The new session is stored in the fresh database, so moving the old file aside costs the game
    // nothing.
    EXPECT_EQ(storedSessions().size(), 1u);
    handler.endSession();
    settle();
    EXPECT_EQ(m_collector.requests("events").size(), 1u);
}

TEST_F(AnalyticsTest, LockedDatabaseIsSaidOnceAndCatchesUpWhenFree) {
    {
        // Create the table first, as an earlier run would have.
        AnalyticsDatabase database([](const std::string&) {});
        ASSERT_TRUE(database.open(databasePath()));
    }
    // Taken before the game starts, so that even the session's first event cannot be stored.
    ExclusiveLock lock(databasePath());
    ASSERT_TRUE(lock.held());
    auto& handler = startGame();
    settle();
    for (int i = 0; i < 3; ++i) {
        handler.postEvent(GA_EVENT_DESIGN,
                          {{"event_id", engine::Value("locked:" + std::to_string(i))}});
    }
    // Several writes have failed by now, but only one log line names the file.
    EXPECT_EQ(logLinesContaining(databasePath()), 1u);

    lock.release();
    // One successful save is enough to catch up, because the row carries the session's whole event
    // list and not just the newest event.
    handler.postEvent(GA_EVENT_DESIGN, {{"event_id", engine::Value("free")}});
    const auto stored = storedSessions();
    ASSERT_EQ(stored.size(), 1u);
    const auto root = parse(stored[0].eventsJson);
    EXPECT_EQ(root["event_queue"].Size(), 5u);  // the start, three while locked, one after

    handler.endSession();
    settle();
    const auto sent = m_collector.requests("events");
    ASSERT_EQ(sent.size(), 1u);
    // The five stored events plus the session end.
    EXPECT_EQ(parse(sent[0].body).Size(), 6u);
}

TEST_F(AnalyticsTest, SessionIsStillSentWhenTheDatabaseStaysLocked) {
    {
        AnalyticsDatabase database([](const std::string&) {});
        ASSERT_TRUE(database.open(databasePath()));
    }
    ExclusiveLock lock(databasePath());
    ASSERT_TRUE(lock.held());
    auto& handler = startGame();
    settle();
    m_now += 20;
    handler.endSession();
    settle();
    const auto sent = m_collector.requests("events");
    // The row could never be written, so the start and end events must come from memory.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(parse(sent[0].body).Size(), 2u);
}

// A child process writes sessions as fast as it can and is killed in the middle; the file must
// still be a sound database holding whole sessions.
TEST_F(AnalyticsTest, DatabaseSurvivesAProcessKilledDuringWrites) {
    const std::string path = databasePath();
    // Only the calling thread continues in a forked child, so the child works with a database of
    // its own and leaves the fixture's collector and client alone.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        AnalyticsDatabase database([](const std::string&) {});
        if (!database.open(path)) {
            // _exit skips destructors and the test framework's cleanup, which belong to the
            // parent. The parent notices this ending because the status then shows an exit instead
            // of a signal.
            _exit(3);
        }
        std::string events = "[";
        for (long i = 0;; ++i) {
            // The list grows with every pass and stays without its closing bracket, which is added
            // only in the row: after i = 1 it reads [{"n":0},{"n":1}. Rows thus get longer and
            // longer.
            events += (i ? "," : "") + std::string("{\"n\":") + std::to_string(i) + "}";
            // Seven ids are used in turn, so that saves hit existing rows as well as new ones.
            AnalyticsSessionRow row{"session-" + std::to_string(i % 7), 1000 + i,
                                    static_cast<int>(i), "{\"event_queue\":" + events + "]}"};
            database.saveSession(row);
            if (i % 5 == 0) {
                database.markSessionEnded(row.sessionId);
            }
            if (i % 11 == 0) {
                // This is never the row just saved, since i + 3 and i differ modulo 7: at i = 11
                // session-4 is saved and session-0 deleted.
                database.deleteSession("session-" + std::to_string((i + 3) % 7));
            }
        }
    }
    // Let it get well into its writes.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    // Once this returns the child is gone and its file locks with it, so the parent can open the
    // database.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended before it was killed";

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* check = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
    // SQLite reports a sound file as a single row "ok". The text belongs to the statement, so it
    // has to be compared before the finalize.
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok");
    sqlite3_finalize(check);
    sqlite3_close(db);

    const auto rows = storedSessions();
    EXPECT_FALSE(rows.empty());
    for (const auto& row : rows) {
        EXPECT_TRUE(parse(row.eventsJson).IsObject()) << row.sessionId << " holds a torn write";
    }
    // And the game goes on with it.
    auto& handler = startGame();
    settle();
    // The rows left by the child remain and the new session adds one. The empty quarantine path
    // shows that the file was accepted as it is.
    EXPECT_EQ(storedSessions().size(), rows.size() + 1);
    EXPECT_TRUE(handler.getDatabase().getQuarantinedPath().empty());
}

// A game killed while it posts events leaves its session open in the database; the next run
// closes it with its length and sends it.
TEST_F(AnalyticsTest, SessionOfAKilledGameIsClosedAndSentByTheNextRun) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        GameAnalyticsServices offline;
        offline.databasePath = databasePath();
        // A fixed clock gives the session a known start, from which the next run's length can be
        // worked out.
        offline.clock = [] { return START_TIME; };
        offline.log = [](const std::string&) {};
        GameAnalyticsHandler handler(offline);
        handler.initGA("player-1");
        for (int i = 0;; ++i) {
            handler.postEvent(GA_EVENT_DESIGN,
                              {{"event_id", engine::Value("Spin:" + std::to_string(i))}});
        }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    const auto left = storedSessions();
    ASSERT_EQ(left.size(), 1u);
    // Ending a session sets its stored time to 0, so the original start time marks it as still
    // open.
    EXPECT_EQ(left[0].clientTs, START_TIME) << "still open";
    const auto stored = parse(left[0].eventsJson);
    ASSERT_TRUE(stored.IsObject());
    // How many events got stored depends on how fast the child ran, so the count is read from the
    // row.
    const std::size_t storedEvents = stored["event_queue"].Size();

    // The next run starts 1000 seconds after the session began, and that difference is the length
    // expected below.
    m_now = START_TIME + 1000;
    auto& handler = startGame();
    settle();
    handler.endSession();
    settle();
    bool found = false;
    for (const auto& request : m_collector.requests("events")) {
        EXPECT_TRUE(request.problems.empty()) << request.problems.front();
        const auto events = parse(request.body);
        // The new run's own session is sent too. A request's first event tells whose it is, so the
        // order of the requests does not matter.
        if (events[0]["session_id"].GetString() != left[0].sessionId) {
            continue;
        }
        found = true;
        // The stored events arrive unchanged in number, followed by the session_end that the next
        // run added.
        ASSERT_EQ(events.Size(), storedEvents + 1);
        const auto& end = events[events.Size() - 1];
        EXPECT_STREQ(end["category"].GetString(), "session_end");
        EXPECT_EQ(end["length"].GetInt(), 1000);
    }
    EXPECT_TRUE(found);
    EXPECT_TRUE(storedSessions().empty());
}

TEST(AnalyticsDatabaseSqlTest, SessionIdsAreDataNotSql) {
    const auto folder = std::filesystem::temp_directory_path() /
                        ("slots-analytics-sql-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    {
        AnalyticsDatabase database([](const std::string&) {});
        ASSERT_TRUE(database.open((folder / "GA_events.db3").string()));
        // Pasted into a statement, the quote would end the text literal and the rest would run as
        // SQL. Bound as data, it is just an unusual id.
        const std::string hostile = "x'); DROP TABLE events; --";
        ASSERT_TRUE(database.saveSession({hostile, 5, 1, "{\"a\":\"'\\\"\"}"}));
        ASSERT_TRUE(database.saveSession({"plain", 6, 2, "{}"}));
        ASSERT_TRUE(database.markSessionEnded(hostile));
        const auto found = database.findSession(hostile);
        ASSERT_TRUE(found.has_value());
        // The row was saved with time 5; marking it ended set that to 0 and left the events as
        // they were.
        EXPECT_EQ(found->clientTs, 0);
        EXPECT_EQ(found->eventsJson, "{\"a\":\"'\\\"\"}");
        ASSERT_TRUE(database.deleteSession(hostile));
        const auto rest = database.selectAllSessions();
        ASSERT_TRUE(rest.has_value());
        ASSERT_EQ(rest->size(), 1u);
        EXPECT_EQ(rest->front().sessionId, "plain");
        // A second save keeps the first start time and number, replacing the events.
        ASSERT_TRUE(database.saveSession({"plain", 99, 99, "{\"b\":1}"}));
        const auto plain = database.findSession("plain");
        EXPECT_EQ(plain->clientTs, 6);
        EXPECT_EQ(plain->sessionNumber, 2);
        EXPECT_EQ(plain->eventsJson, "{\"b\":1}");
    }
    // The database has been closed by the end of the scope above, before its folder is removed.
    std::filesystem::remove_all(folder);
}

}  // namespace
