#pragma once

#include <string>

// Reports a picture, skeleton or sheet the reels could not load, once per name for the life
// of the process, so a broken level logs each gap once instead of every frame or spin.
namespace MissingContent {
void report(const std::string& what, const std::string& name);
// Whether that name was reported already (so callers need not try it again).
bool wasReported(const std::string& what, const std::string& name);
// Test hook: how many distinct names were reported so far.
std::size_t reportedCount();
}  // namespace MissingContent
