#pragma once

#include "engine/render/Image.h"
#include "engine/render/RenderDevice.h"

namespace engine {

// The picture a textured quad (corners bl, br, tr, tl with their texture coordinates, a
// parallelogram on screen) covers, drawn with bilinear sampling into an image of `width` x
// `height` pixels whose top-left is at (originX, originY) on screen; transparent outside the
// quad. The CPU renderer blits such a copy far faster than it fills textured triangles.
Image resampleQuad(const Image& texture, const DeviceVertex (&corners)[4], float originX,
                   float originY, int width, int height);

}  // namespace engine
