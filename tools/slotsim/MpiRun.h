#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "game/outcome/Simulation.h"

namespace slotsim {

// Whether an MPI launcher (mpirun) started this process, from the variables it sets.
bool launchedByMpiLauncher();

// One process of a run spread over several processes and machines with MPI: initialised once
// per process, finalised when destroyed. MPI is only called from the thread that created it.
class MpiSession {
public:
    // Starts MPI; nothing, with `error` set, when this slotsim has no MPI or the launcher
    // that started it cannot be reached.
    static std::unique_ptr<MpiSession> start(std::string& error);
    virtual ~MpiSession() = default;

    virtual int rank() const = 0;
    virtual int size() const = 0;
    // Carries chunks to rank 0; lives as long as the session.
    virtual ChunkTransport& transport() = 0;
    // Every rank gives the hash of its inputs; returns, on every rank, empty when all agree,
    // else a message naming the ranks whose inputs differ from rank 0's.
    virtual std::string compareInputs(std::uint64_t hash) = 0;
    // Rank 0's value, on every rank.
    virtual std::uint32_t agreeOnSeed(std::uint32_t seed) = 0;
    // Every rank gives its exit status; returns the largest (all must call it).
    virtual int agreeOnStatus(int status) = 0;
};

// 64-bit FNV-1a, to compare the inputs of the ranks.
std::uint64_t inputHash(std::uint64_t hash, const std::string& bytes);

}  // namespace slotsim
