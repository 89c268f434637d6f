/*
 * Passes each line to one process-wide sink, built on first use so that logging works even during
 * static initialization, or to stderr when the sink is empty.
 */
#include "game/modulecommon/ModuleLog.h"

#include <cstdio>
#include <utility>

namespace modulecommon {
namespace {

ModuleLogSink& currentSink() {
    static ModuleLogSink sink;
    return sink;
}

}  // namespace

ModuleLogSink setModuleLogSink(ModuleLogSink sink) {
    return std::exchange(currentSink(), std::move(sink));
}

void logModuleLine(const std::string& line) {
    if (currentSink()) {
        currentSink()(line);
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}

}  // namespace modulecommon
