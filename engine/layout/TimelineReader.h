#pragma once

#include <memory>

#include "engine/json/ConfigReader.h"
#include "engine/layout/TimelineData.h"

namespace engine {

// Reads the "timeline" object of a layout file; problems go to the object's report.
std::shared_ptr<const TimelineData> readTimeline(const json::JsonNode& object,
                                                 const std::string& source);

}  // namespace engine
