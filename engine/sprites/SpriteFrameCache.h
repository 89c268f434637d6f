#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/sprites/SpriteFrame.h"

namespace engine {

// Named sprite frames, mostly from sprite sheets: a property list ("MagiLairBonus.plist") whose
// "frames" dictionary names each picture's rectangle in one texture (the formats 0 to 3 that
// sheet packers write), next to the texture it names in "metadata" (or, failing that, the
// sheet's name with ".png"). One per process; main thread only.
class SpriteFrameCache {
public:
    static SpriteFrameCache& getInstance();

    // Adds every frame of the sheet; a frame already in the cache under the same name is
    // replaced. A missing or malformed sheet or texture adds nothing, returns false and reports
    // the file (and the frame and key when one entry is bad: the rest still load).
    bool addSpriteFramesWithFile(const std::string& plist, std::string* error = nullptr);
    // The same with the texture given by the caller.
    bool addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile,
                                 std::string* error = nullptr);
    bool isSpriteFramesWithFileLoaded(const std::string& plist) const;

    void addSpriteFrame(const RefPtr<SpriteFrame>& frame, const std::string& name);
    // Null when there is no frame of that name (quietly: callers test for frames).
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    bool hasSpriteFrame(const std::string& name) const {
        return getSpriteFrameByName(name) != nullptr;
    }

    void removeSpriteFrameByName(const std::string& name);
    // The frames that sheet added (those since replaced by another sheet stay).
    void removeSpriteFramesFromFile(const std::string& plist);
    // Frames nothing but the cache holds.
    void removeUnusedSpriteFrames();
    void removeSpriteFrames();

    std::size_t getSpriteFrameCount() const { return m_frames.size(); }
    std::vector<std::string> getSpriteFrameNames() const;

private:
    std::map<std::string, RefPtr<SpriteFrame>> m_frames;
    std::map<std::string, std::string> m_frameSheet;             // frame name -> sheet key
    std::map<std::string, std::set<std::string>> m_sheetFrames;  // sheet key -> frame names
};

}  // namespace engine
