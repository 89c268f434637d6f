#pragma once

#include <string>

// Where the game's files are: the packaged content (level definitions, layouts, settings; in
// the source tree) and the generated content (pictures and sounds the build draws). The
// program finds both from its own location, whatever the working directory.
struct ContentRoots {
    std::string packaged;   // holds "data/GameSettings.json", "levels/", "layouts/"; ends in "/"
    std::string generated;  // holds "content-manifest.json", "gfx/", "sfx/"; ends in "/"
};

// The folder of the running executable, ending in "/"; empty when it cannot be told.
std::string executableDirectory();

// The roots relative to `executableDir` (as the build laid them out), checked by a file each
// must hold. False with a message naming the folder that is missing or incomplete.
bool locateContent(const std::string& executableDir, const std::string& packagedFromExecutable,
                   const std::string& generatedFromExecutable, ContentRoots& roots,
                   std::string& error);
