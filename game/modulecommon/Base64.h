#pragma once

#include <optional>
#include <string>
#include <string_view>

// Standard Base64 (RFC 4648, "+/" alphabet, "=" padding), as the analytics service expects
// the request signature.
namespace Base64 {

std::string encode(std::string_view bytes);
// Nothing when the text is not padded standard Base64 (no line breaks or spaces accepted).
std::optional<std::string> decode(std::string_view text);

}  // namespace Base64
