/*
 * Turns the running program's own path into the two content roots. The executable's folder is the
 * base that relative paths are joined to, and a resulting folder is accepted only if its marker
 * file is there. The first failure ends the search with a message in error.
 */
#include "game/app/ContentLocator.h"

#include <climits>
#include <filesystem>
#include <system_error>

#include <unistd.h>

namespace {

std::string withSlash(std::string path) {
    if (!path.empty() && path.back() != '/') {
        path += '/';
    }
    return path;
}

bool resolve(const std::string& base, const std::string& relative, const char* marker,
             const char* what, std::string& out, std::string& error) {
    std::filesystem::path path(relative);
    if (path.is_relative()) {
        path = std::filesystem::path(base) / path;
    }
    // With an error code passed in, neither filesystem call throws. If links cannot be resolved,
    // the path is only tidied as text, so a/../b becomes b.
    std::error_code ec;
    std::filesystem::path canonical = std::filesystem::weakly_canonical(path, ec);
    if (ec) {
        canonical = path.lexically_normal();
    }
    if (!std::filesystem::is_regular_file(canonical / marker, ec)) {
        error = std::string("the ") + what + " folder " + canonical.string() + " has no " + marker +
                " (build the project, or run the program from its build folder)";
        return false;
    }
    out = withSlash(canonical.string());
    return true;
}

}  // namespace

std::string executableDirectory() {
    char buffer[PATH_MAX];
    // readlink writes no terminator, so one byte is held back for the zero added below.
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0) {
        return {};
    }
    buffer[length] = '\0';
    return withSlash(std::filesystem::path(buffer).parent_path().string());
}

bool locateContent(const std::string& executableDir, const std::string& packagedFromExecutable,
                   const std::string& generatedFromExecutable, ContentRoots& roots,
                   std::string& error) {
    if (executableDir.empty()) {
        error = "the program's own folder could not be found";
        return false;
    }
    // If the packaged folder fails, the generated one is not looked at and roots.generated keeps
    // its old value.
    return resolve(executableDir, packagedFromExecutable, "data/GameSettings.json",
                   "packaged content", roots.packaged, error) &&
           resolve(executableDir, generatedFromExecutable, "content-manifest.json",
                   "generated content", roots.generated, error);
}
