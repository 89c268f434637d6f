#pragma once

#include <optional>
#include <string_view>

namespace engine {

// Length in seconds of PCM data in a RIFF/WAVE file, from its "fmt " and "data" chunks.
// `header` may be only the start of the file; `fileSize` bounds a data chunk whose declared
// size runs past the end (a truncated file). std::nullopt when it is not a readable WAV.
std::optional<double> wavDurationSeconds(std::string_view header, std::size_t fileSize);

}  // namespace engine
