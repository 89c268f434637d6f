#pragma once

#include <string>
#include <utility>
#include <vector>

// Query addresses for the backend's class reads. Every parameter value is percent-encoded on
// its own and joined with plain "=" and "&": the server reads "where%3D{...}" as one
// parameter named "where={...}" and refuses it, and a value that came from outside (a player
// id) can never add parameters or change the query's JSON.
namespace ParseQuery {

// RFC 3986: letters, digits and "-._~" stay, every other byte becomes %XX.
std::string percentEncode(const std::string& text);

// "classes/<className>?name=value&..." (no "?" without parameters).
std::string classQuery(const std::string& className,
                       const std::vector<std::pair<std::string, std::string>>& parameters);

// A JSON text literal of `text` ("\"...\"" with escapes), for building "where" objects.
std::string jsonString(const std::string& text);

}  // namespace ParseQuery
