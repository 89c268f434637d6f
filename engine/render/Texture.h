#pragma once

#include <cstdint>
#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/render/Image.h"

namespace engine {

// Pixels that sprites, labels and render textures draw from. The pixels live in memory; each
// render device uploads them once and again only after updateImage() (the version changes), so
// an unchanged texture costs nothing per frame.
class Texture : public Ref {
public:
    // `name` names the texture in messages (normally its file).
    static RefPtr<Texture> create(Image image, std::string name);

    int getPixelsWide() const { return m_image.width; }
    int getPixelsHigh() const { return m_image.height; }
    Size getContentSizeInPixels() const {
        return Size(static_cast<float>(m_image.width), static_cast<float>(m_image.height));
    }
    const Image& getImage() const { return m_image; }
    const std::string& getName() const { return m_name; }

    // Never reused within a process: render devices key their uploads by it.
    std::uint64_t getId() const { return m_id; }
    std::uint64_t getVersion() const { return m_version; }
    // New pixels (a render texture after drawing); devices upload them at next use.
    void updateImage(Image image);

    Texture(Image image, std::string name);

protected:
    ~Texture() override = default;

private:
    Image m_image;
    std::string m_name;
    std::uint64_t m_id;
    std::uint64_t m_version = 1;
};

}  // namespace engine
