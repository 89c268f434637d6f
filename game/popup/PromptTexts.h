#pragma once

#include <string>

// A prompt's text by localisation key; the given English text (logged, naming the key) when no
// loaded table has the key, so a popup never shows an empty title or button.
std::string promptText(const std::string& key, const std::string& englishDefault);
