#pragma once

#include <functional>

#include "game/flow/ILink.h"

// A synchronous step: runs its function, then hands over at once. An empty function throws
// std::bad_function_call when processed.
class FunctionLink : public ILink {
public:
    explicit FunctionLink(std::function<void()> function) : m_function(std::move(function)) {}
    void process() override;

private:
    std::function<void()> m_function;
};
