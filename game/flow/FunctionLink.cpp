#include "game/flow/FunctionLink.h"

void FunctionLink::process() {
    // Keeps the link (and so the rest of the chain) alive while the function runs, in case the
    // function drops the last outside reference to it.
    auto keepAlive = self();
    m_function();
    processSuccessor();
}
