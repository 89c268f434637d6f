#include "tools/slotsim/MpiRun.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#ifdef SLOTSIM_WITH_MPI
#include <mpi.h>
#endif

extern char** environ;

namespace slotsim {

bool launchedByMpiLauncher() {
    for (const char* name : {"OMPI_COMM_WORLD_SIZE", "PMIX_RANK", "PMI_SIZE", "PMI_RANK"}) {
        if (std::getenv(name) != nullptr) {
            return true;
        }
    }
    return false;
}

std::uint64_t inputHash(std::uint64_t hash, const std::string& bytes) {
    for (unsigned char c : bytes) {
        hash = (hash ^ c) * 0x100000001b3ULL;
    }
    // The length too, so that "ab" + "c" and "a" + "bc" differ.
    const std::uint64_t size = bytes.size();
    for (int i = 0; i < 8; ++i) {
        hash = (hash ^ ((size >> (8 * i)) & 0xffu)) * 0x100000001b3ULL;
    }
    return hash;
}

namespace {

// A launcher that can be reached leaves the address of its server in the environment.
bool launcherReachable() {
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

constexpr int kChunkTag = 17;
constexpr std::chrono::microseconds kPollInterval{250};

std::string mpiError(int code) {
    char text[MPI_MAX_ERROR_STRING];
    int length = 0;
    MPI_Error_string(code, text, &length);
    return std::string(text, static_cast<std::size_t>(length));
}

class OpenMpiTransport : public ChunkTransport {
public:
    bool sendChunk(long long chunk, const std::string& bytes, std::string& failure) override {
        // Messages from one rank arrive in the order sent; the chunk number travels in front
        // so that rank 0 can check it.
        std::string message(sizeof chunk, '\0');
        std::memcpy(message.data(), &chunk, sizeof chunk);
        message += bytes;
        MPI_Request request;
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
        if (code != MPI_SUCCESS) {
            failure =
                "cannot send chunk " + std::to_string(chunk) + " to rank 0: " + mpiError(code);
            return false;
        }
        return true;
    }

    bool receiveChunk(long long chunk, int rank, std::string& bytes,
                      std::string& failure) override {
        MPI_Status status;
        int code = MPI_SUCCESS;
        for (int arrived = 0; code == MPI_SUCCESS && !arrived;) {
            code = MPI_Iprobe(rank, kChunkTag, MPI_COMM_WORLD, &arrived, &status);
            if (!arrived) {
                std::this_thread::sleep_for(kPollInterval);
            }
        }
        int size = 0;
        if (code == MPI_SUCCESS) {
            code = MPI_Get_count(&status, MPI_BYTE, &size);
        }
        std::string message(static_cast<std::size_t>(std::max(size, 0)), '\0');
        if (code == MPI_SUCCESS) {
            code = MPI_Recv(message.data(), size, MPI_BYTE, rank, kChunkTag, MPI_COMM_WORLD,
                            MPI_STATUS_IGNORE);
        }
        if (code != MPI_SUCCESS) {
            failure = "rank " + std::to_string(rank) + " failed before it sent chunk " +
                      std::to_string(chunk) + ": " + mpiError(code);
            return false;
        }
        long long sent = -1;
        if (message.size() >= sizeof sent) {
            std::memcpy(&sent, message.data(), sizeof sent);
        }
        if (sent != chunk) {
            failure = "rank " + std::to_string(rank) + " sent chunk " + std::to_string(sent) +
                      " where chunk " + std::to_string(chunk) + " was due";
            return false;
        }
        bytes = message.substr(sizeof sent);
        return true;
    }
};

class OpenMpiSession : public MpiSession {
public:
    OpenMpiSession() {
        MPI_Comm_rank(MPI_COMM_WORLD, &m_rank);
        MPI_Comm_size(MPI_COMM_WORLD, &m_size);
        // A failed call returns its error, so the run can say which rank failed.
        MPI_Comm_set_errhandler(MPI_COMM_WORLD, MPI_ERRORS_RETURN);
    }
    ~OpenMpiSession() override { MPI_Finalize(); }

    int rank() const override { return m_rank; }
    int size() const override { return m_size; }
    ChunkTransport& transport() override { return m_transport; }

    std::string compareInputs(std::uint64_t hash) override {
        std::vector<std::uint64_t> hashes(static_cast<std::size_t>(m_size), 0);
        const unsigned long long mine = hash;
        MPI_Allgather(&mine, 1, MPI_UNSIGNED_LONG_LONG, hashes.data(), 1, MPI_UNSIGNED_LONG_LONG,
                      MPI_COMM_WORLD);
        std::string differing;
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
        MPI_Bcast(&value, 1, MPI_UNSIGNED, 0, MPI_COMM_WORLD);
        return value;
    }

    int agreeOnStatus(int status) override {
        int largest = status;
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
    if (!launcherReachable()) {
        error =
            "started as an MPI process, but the launcher that should have started it cannot "
            "be reached; start slotsim with mpirun";
        return nullptr;
    }
    int provided = 0;
    if (MPI_Init_thread(nullptr, nullptr, MPI_THREAD_FUNNELED, &provided) != MPI_SUCCESS) {
        error = "MPI could not be started";
        return nullptr;
    }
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
