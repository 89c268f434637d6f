#pragma once

#include <string>

namespace hud_pictures {

// The name under which a picture is found: as given, or in the generated pictures' "ui/"
// folder. Looked up once per name; a picture found nowhere keeps its name (and is reported
// when drawn).
std::string resolve(const std::string& name);

}  // namespace hud_pictures
