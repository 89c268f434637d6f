/*
 * Stores both kinds of Parse answer in two public lists, so a test can wait on answers() and then
 * inspect what arrived.
 */
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "game/modulecommon/iParseHandler.h"

// Keeps every answer a request got, in arrival order.
class RecordingParseHandler : public iParseHandler {
public:
    void parseDataRetrievedSuccess(const std::string& tag, const engine::Value& data) override {
        successes.emplace_back(tag, data);
    }
    void parseDataRetrievedFailed(const std::string& error) override { failures.push_back(error); }
    // Successes and failures both count, so a failed request also ends a wait.
    std::size_t answers() const { return successes.size() + failures.size(); }

    std::vector<std::pair<std::string, engine::Value>> successes;
    std::vector<std::string> failures;
};
