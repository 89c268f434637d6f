/*
 * Builds addresses and JSON literals for class reads as text, without sending anything or keeping
 * state. classQuery encodes the class name and each parameter itself, so a "where" object built
 * with jsonString must be passed in unencoded: encoding twice would turn "%" into "%25".
 */
#include "game/modulecommon/ParseQuery.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace ParseQuery {

std::string percentEncode(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size() * 3);
    for (const char c : text) {
        // A plain char may be negative, which would break the shift and the table index; as 0xC3
        // it gives "%C3".
        const auto byte = static_cast<unsigned char>(c);
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                                (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' ||
                                byte == '_' || byte == '~';
        if (unreserved) {
            encoded += c;
        } else {
            encoded += '%';
            encoded += hex[byte >> 4];
            encoded += hex[byte & 0x0f];
        }
    }
    return encoded;
}

std::string classQuery(const std::string& className,
                       const std::vector<std::pair<std::string, std::string>>& parameters) {
    std::string query = "classes/" + percentEncode(className);
    // The first parameter gets "?", the later ones "&".
    char separator = '?';
    for (const auto& [name, value] : parameters) {
        query += separator;
        query += percentEncode(name) + "=" + percentEncode(value);
        separator = '&';
    }
    return query;
}

std::string jsonString(const std::string& text) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.String(text.c_str(), static_cast<rapidjson::SizeType>(text.size()));
    return std::string(buffer.GetString(), buffer.GetSize());
}

}  // namespace ParseQuery
