#pragma once

#include <functional>
#include <string>

// One log sink for the service modules, so tests can read what a module reported and the
// desktop build can route it. Lines never carry secrets: callers pass addresses and tags,
// never header lines or keys.
namespace modulecommon {

using ModuleLogSink = std::function<void(const std::string& line)>;

// Replaces the sink (standard error when none is set); returns the previous one.
ModuleLogSink setModuleLogSink(ModuleLogSink sink);
void logModuleLine(const std::string& line);

}  // namespace modulecommon
