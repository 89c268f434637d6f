#pragma once

#include <string>

#include "engine/value/Value.h"

// Receiver of a backend answer. A module that reads or writes backend data implements it and
// passes itself with each request; exactly one of the two is called per request.
class iParseHandler {
public:
    // `data` is the answer's JSON as a value (normally a map).
    virtual void parseDataRetrievedSuccess(const std::string& tag, const engine::Value& data) = 0;
    // `error` is the JSON text {"error": "...", "tag": "..."} naming the request's tag.
    virtual void parseDataRetrievedFailed(const std::string& error) = 0;

protected:
    // Never deleted through this interface.
    ~iParseHandler() = default;
};
