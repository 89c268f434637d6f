/*
 * Connects a simulation spread over several processes through MPI, or explains why it cannot.
 * Environment variables tell whether a launcher started the process and whether that launcher can
 * be reached. MpiSession::start then brings MPI up and returns a session, which shuts it down when
 * destroyed. In the session, the ranks compare input hashes and agree on a seed and a status
 * through collective calls, while its transport carries chunk requests and results to rank 0 and
 * assignments back. Without MPI support compiled in, start only returns an error.
 */
#include "tools/slotsim/MpiRun.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#ifdef SLOTSIM_WITH_MPI
#include <mpi.h>
#endif

// POSIX leaves this declaration to the program. It must stay outside the namespace to name the C
// library's variable.
extern char** environ;

namespace slotsim {

bool launchedByMpiLauncher() {
    // One variable is enough and its value is not looked at, so even an empty one counts.
    for (const char* name : {"OMPI_COMM_WORLD_SIZE", "PMIX_RANK", "PMI_SIZE", "PMI_RANK"}) {
        if (std::getenv(name) != nullptr) {
            return true;
        }
    }
    return false;
}

// The caller passes in the hash so far, so several texts can be chained into one value. Ranks get
// equal results only if they begin with the same value and feed the same texts in the same order.
std::uint64_t inputHash(std::uint64_t hash, const std::string& bytes) {
    // Read as unsigned so that a byte such as 0xE9 enters as 233; as a signed char it would be
    // extended with ones and change the upper bits too.
    for (unsigned char c : bytes) {
        hash = (hash ^ c) * 0x100000001b3ULL;
    }
    // The length too, so that "ab" + "c" and "a" + "bc" differ.
    const std::uint64_t size = bytes.size();
    // The length enters lowest byte first by shifting, whatever the machine's byte order: 300
    // feeds 44, then 1, then six zeros.
    for (int i = 0; i < 8; ++i) {
        hash = (hash ^ ((size >> (8 * i)) & 0xffu)) * 0x100000001b3ULL;
    }
    return hash;
}

namespace {

// A launcher that can be reached leaves the address of its server in the environment.
bool launcherReachable() {
    // The list is searched by prefix, so a name with a suffix, such as PMIX_SERVER_URI2, counts
    // too; getenv would need the exact name.
    for (char** variable = environ; variable != nullptr && *variable != nullptr; ++variable) {
        for (const char* prefix :
             {"PMIX_SERVER_URI", "OMPI_MCA_orte_hnp_uri", "PMI_FD", "PMI_PORT"}) {
            if (std::strncmp(*variable, prefix, std::strlen(prefix)) == 0) {
                return true;
            }
        }
    }
    return false;
}

#ifdef SLOTSIM_WITH_MPI

// The tags tell apart the messages between ranks: results and requests go to rank 0, assignments
// come from it. Sender and receiver must use the same one.
constexpr int kChunkTag = 17;
constexpr int kRequestTag = 18;
constexpr int kAssignTag = 19;
constexpr std::chrono::microseconds kPollInterval{250};

std::string mpiError(int code) {
    char text[MPI_MAX_ERROR_STRING];
    int length = 0;
    MPI_Error_string(code, text, &length);
    return std::string(text, static_cast<std::size_t>(length));
}

class OpenMpiTransport : public ChunkTransport {
public:
    bool requestChunks(int wanted, std::string& failure) override {
        return check(MPI_Send(&wanted, 1, MPI_INT, 0, kRequestTag, MPI_COMM_WORLD),
                     "cannot ask rank 0 for chunks", failure);
    }

    bool pollAssignment(bool& arrived, std::vector<long long>& chunks,
                        std::string& failure) override {
        // The probe does not wait. Returning true with arrived false means that nothing has come
        // yet, which is not a failure.
        int flag = 0;
        MPI_Status status;
        if (!check(MPI_Iprobe(0, kAssignTag, MPI_COMM_WORLD, &flag, &status),
                   "cannot hear from rank 0", failure)) {
            return false;
        }
        arrived = flag != 0;
        if (!arrived) {
            return true;
        }
        int count = 0;
        // The probe gives the length before the receive, so the list can be sized to fit. An
        // assignment may be empty: arrived is then true with no chunks. The lower bound of 0
        // guards against the negative value MPI uses for an undefined count.
        MPI_Get_count(&status, MPI_LONG_LONG, &count);
        chunks.assign(static_cast<std::size_t>(std::max(count, 0)), 0);
        return check(MPI_Recv(chunks.data(), count, MPI_LONG_LONG, 0, kAssignTag, MPI_COMM_WORLD,
                              MPI_STATUS_IGNORE),
                     "cannot hear from rank 0", failure);
    }

    bool sendChunk(long long chunk, const std::string& bytes, std::string& failure) override {
        // The chunk number travels in front of its figures.
        std::string message(sizeof chunk, '\0');
        // Copied in the machine's own byte order and sent as raw bytes, which MPI does not
        // convert, so all ranks need the same representation of the number. With an 8-byte number,
        // 40 bytes of figures make a message of 48.
        std::memcpy(message.data(), &chunk, sizeof chunk);
        message += bytes;
        MPI_Request request;
        // The send only starts here. The message buffer must stay alive and unchanged until MPI
        // reports completion, which is why the function does not return before the loop has ended.
        int code = MPI_Isend(message.data(), static_cast<int>(message.size()), MPI_BYTE, 0,
                             kChunkTag, MPI_COMM_WORLD, &request);
        // MPI's blocking calls spin on a core; this thread only waits, and the simulation
        // threads need the cores.
        for (int done = 0; code == MPI_SUCCESS && !done;) {
            code = MPI_Test(&request, &done, MPI_STATUS_IGNORE);
            if (!done) {
                std::this_thread::sleep_for(kPollInterval);
            }
        }
        return check(code, "cannot send chunk " + std::to_string(chunk) + " to rank 0", failure);
    }

    bool poll(ChunkMessage& message, std::string& failure) override {
        // Cleared first, so a caller that reuses one message object does not see the previous
        // contents when nothing has arrived.
        message = ChunkMessage{};
        int flag = 0;
        MPI_Status status;
        if (!check(MPI_Iprobe(MPI_ANY_SOURCE, MPI_ANY_TAG, MPI_COMM_WORLD, &flag, &status),
                   "cannot hear from the other ranks", failure)) {
            return false;
        }
        if (!flag) {
            return true;
        }
        const int from = status.MPI_SOURCE;
        const std::string who = "rank " + std::to_string(from);
        message.rank = from;
        // A request is received as one integer; any other tag is received as bytes and judged
        // afterwards.
        if (status.MPI_TAG == kRequestTag) {
            message.kind = ChunkMessage::REQUEST;
            return check(MPI_Recv(&message.wanted, 1, MPI_INT, from, kRequestTag, MPI_COMM_WORLD,
                                  MPI_STATUS_IGNORE),
                         "cannot hear from " + who, failure);
        }
        int size = 0;
        MPI_Get_count(&status, MPI_BYTE, &size);
        std::string bytes(static_cast<std::size_t>(std::max(size, 0)), '\0');
        if (!check(MPI_Recv(bytes.data(), size, MPI_BYTE, from, status.MPI_TAG, MPI_COMM_WORLD,
                            MPI_STATUS_IGNORE),
                   "cannot hear from " + who, failure)) {
            return false;
        }
        // The length is tested before the number is copied out, since a shorter message would be
        // read past its end. A message holding just the number passes, with empty figures.
        if (status.MPI_TAG != kChunkTag || bytes.size() < sizeof message.chunk) {
            failure = who + " sent a message slotsim does not know";
            return false;
        }
        message.kind = ChunkMessage::RESULT;
        std::memcpy(&message.chunk, bytes.data(), sizeof message.chunk);
        message.bytes = bytes.substr(sizeof message.chunk);
        return true;
    }

    bool assign(int rank, const std::vector<long long>& chunks, std::string& failure) override {
        // The number of chunks is not sent separately; the receiving side takes it from the
        // message's length.
        return check(MPI_Send(chunks.data(), static_cast<int>(chunks.size()), MPI_LONG_LONG, rank,
                              kAssignTag, MPI_COMM_WORLD),
                     "cannot deal chunks to rank " + std::to_string(rank), failure);
    }

private:
    // Turns an MPI return code into the bool and text that the transport's methods report. The
    // failure text is left alone on success.
    static bool check(int code, const std::string& what, std::string& failure) {
        if (code == MPI_SUCCESS) {
            return true;
        }
        failure = what + ": " + mpiError(code);
        return false;
    }
};

class OpenMpiSession : public MpiSession {
public:
    // MPI must already be initialised when this runs; start() sees to that before it creates the
    // session.
    OpenMpiSession() {
        MPI_Comm_rank(MPI_COMM_WORLD, &m_rank);
        MPI_Comm_size(MPI_COMM_WORLD, &m_size);
        // A failed call returns its error, so the run can say which rank failed.
        MPI_Comm_set_errhandler(MPI_COMM_WORLD, MPI_ERRORS_RETURN);
    }
    // The transport is a member of the session, so neither it nor other MPI calls may be used once
    // the session is gone.
    ~OpenMpiSession() override { MPI_Finalize(); }

    int rank() const override { return m_rank; }
    int size() const override { return m_size; }
    ChunkTransport& transport() override { return m_transport; }

    std::string compareInputs(std::uint64_t hash) override {
        std::vector<std::uint64_t> hashes(static_cast<std::size_t>(m_size), 0);
        const unsigned long long mine = hash;
        // A collective call, as are those in the two methods below: every rank has to make them in
        // the same order, or the ranks wait for each other. Each rank receives all hashes, so all
        // reach the same verdict.
        MPI_Allgather(&mine, 1, MPI_UNSIGNED_LONG_LONG, hashes.data(), 1, MPI_UNSIGNED_LONG_LONG,
                      MPI_COMM_WORLD);
        std::string differing;
        // Rank 0 is the reference. Hashes 7, 7, 9, 9 give "ranks 2, 3"; a single difference gives
        // "rank 2", the comma deciding between the two forms.
        for (int r = 1; r < m_size; ++r) {
            if (hashes[static_cast<std::size_t>(r)] != hashes[0]) {
                differing += (differing.empty() ? "" : ", ") + std::to_string(r);
            }
        }
        if (differing.empty()) {
            return {};
        }
        return "rank" + std::string(differing.find(',') == std::string::npos ? " " : "s ") +
               differing +
               " read other inputs than rank 0 (the level, its bonus tables, the settings or the "
               "options differ); every host needs the same files";
    }

    std::uint32_t agreeOnSeed(std::uint32_t seed) override {
        unsigned int value = seed;
        // Rank 0's seed overwrites the value on the others, so what they passed in has no effect.
        MPI_Bcast(&value, 1, MPI_UNSIGNED, 0, MPI_COMM_WORLD);
        return value;
    }

    int agreeOnStatus(int status) override {
        int largest = status;
        // The largest status wins everywhere: 0, 0 and 2 become 2 on all ranks, so one failing
        // rank makes the whole run report failure.
        MPI_Allreduce(&status, &largest, 1, MPI_INT, MPI_MAX, MPI_COMM_WORLD);
        return largest;
    }

private:
    int m_rank = 0;
    int m_size = 1;
    OpenMpiTransport m_transport;
};

#endif

}  // namespace

std::unique_ptr<MpiSession> MpiSession::start(std::string& error) {
#ifdef SLOTSIM_WITH_MPI
    // Tested before MPI is initialised, so this case ends with a readable message and there is
    // nothing to shut down.
    if (!launcherReachable()) {
        error =
            "started as an MPI process, but the launcher that should have started it cannot "
            "be reached; start slotsim with mpirun";
        return nullptr;
    }
    int provided = 0;
    // At this thread level only the thread that initialised MPI may call it, while other threads
    // may compute. The session and its transport must therefore be used from the thread that
    // called start().
    if (MPI_Init_thread(nullptr, nullptr, MPI_THREAD_FUNNELED, &provided) != MPI_SUCCESS) {
        error = "MPI could not be started";
        return nullptr;
    }
    // The levels are ordered, so a lower one means no threads are supported. MPI is already
    // running by now and has to be finalized here, as no session exists to do it.
    if (provided < MPI_THREAD_FUNNELED) {
        MPI_Finalize();
        error = "this MPI library cannot run threads beside MPI calls";
        return nullptr;
    }
    return std::make_unique<OpenMpiSession>();
#else
    error =
        "started by an MPI launcher, but this slotsim was built without MPI (install "
        "openmpi-bin and libopenmpi-dev and build again)";
    return nullptr;
#endif
}

}  // namespace slotsim
