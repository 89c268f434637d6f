/*
 * Sorts the screen into one of three artwork classes and sets up the view and file search to
 * match. chooseForFrame decides without changing state; setResolution applies its answer and
 * stores it for the getters, which report HDR until then.
 */
#include "game/app/ResolutionSelector.h"

#include "engine/files/FileUtils.h"
#include "engine/scene/Director.h"

const engine::Size ResolutionSelector::m_designResolutionSize{2048.0f, 1152.0f};
const engine::Size ResolutionSelector::m_largeResolutionSize{2048.0f, 1152.0f};
const engine::Size ResolutionSelector::m_mediumResolutionSize{1024.0f, 576.0f};
const engine::Size ResolutionSelector::m_smallResolutionSize{512.0f, 288.0f};

int ResolutionSelector::m_resolution = ResolutionSelector::HDR;
std::string ResolutionSelector::m_resolutionString = "HDR";
bool ResolutionSelector::m_isResolutionSet = false;

ResolutionSelector::sResolutionChoice ResolutionSelector::chooseForFrame(
    const engine::Size& frameSize) {
    const float designHeight = m_designResolutionSize.height;
    // Width is tested first, so 1280x200 is HDR despite its height. 1024x576 fails the strict
    // width test and becomes HD with scale 576/1152 = 0.5; 480x288 fails both and becomes SD with
    // 0.25.
    if (frameSize.width > m_mediumResolutionSize.width) {
        return {HDR, "HDR", m_largeResolutionSize.height / designHeight};
    }
    if (frameSize.height > m_smallResolutionSize.height) {
        return {HD, "HD", m_mediumResolutionSize.height / designHeight};
    }
    return {SD, "SD", m_smallResolutionSize.height / designHeight};
}

// Only the first path depends on the class: "HD" gives "gfx/HD", then the shared folders.
std::vector<std::string> ResolutionSelector::searchPathsFor(const std::string& folder) {
    return {"gfx/" + folder, "gfx/CSB", "sfx"};
}

void ResolutionSelector::setResolution(engine::Director& view) {
    view.setDesignResolutionSize(m_designResolutionSize.width, m_designResolutionSize.height,
                                 engine::ResolutionPolicy::FixedHeight);
    const sResolutionChoice choice = chooseForFrame(view.getFrameSize());
    m_resolution = choice.resolution;
    m_resolutionString = choice.folder;
    view.setContentScaleFactor(choice.contentScale);
    engine::FileUtils::getInstance().setSearchPaths(searchPathsFor(choice.folder));
    m_isResolutionSet = true;
}
