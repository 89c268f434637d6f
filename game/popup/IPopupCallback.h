#pragma once

namespace engine {
class Node;
}

// Receiver of a standard popup's buttons. The popup passes itself; it removes itself from its
// parent right after the call, so a receiver must not keep the pointer. Every operation does
// nothing by default, so receivers override only what they care about.
class IPopupCallback {
public:
    virtual ~IPopupCallback() = default;
    virtual void onOkButtonPressed(engine::Node* /*popup*/) {}
    virtual void onCancelButtonPressed(engine::Node* /*popup*/) {}
    virtual void onCloseButtonPressed(engine::Node* /*popup*/) {}
};
