#pragma once

#include <string>
#include <vector>

#include "engine/base/Geometry.h"

namespace engine {
class Director;
}

// Picks the artwork resolution class for the screen at launch and points the file search
// paths at its folders. One per process; setResolution runs before any asset is loaded.
class ResolutionSelector {
public:
    enum eResolution { HDR = 0, HD = 1, SD = 2 };

    struct sResolutionChoice {
        eResolution resolution = HDR;
        std::string folder;  // "HDR", "HD" or "SD"
        float contentScale = 1.0f;
    };

    // The class for a frame of `frameSize` pixels. The width is tested against the medium
    // width and the height against the small height, both strictly.
    static sResolutionChoice chooseForFrame(const engine::Size& frameSize);
    // The search paths of a class folder, in search order.
    static std::vector<std::string> searchPathsFor(const std::string& folder);

    // Design resolution with the fixed-height policy, the class for the view's frame, its
    // content scale and search paths.
    static void setResolution(engine::Director& view);

    static int getResolution() { return m_resolution; }
    static const std::string& getResultionString() { return m_resolutionString; }
    static bool isResolutionSet() { return m_isResolutionSet; }

    static const engine::Size m_designResolutionSize;
    static const engine::Size m_largeResolutionSize;
    static const engine::Size m_mediumResolutionSize;
    static const engine::Size m_smallResolutionSize;

private:
    static int m_resolution;
    static std::string m_resolutionString;
    static bool m_isResolutionSet;
};
