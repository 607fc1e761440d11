#pragma once
// A small JSON reader for the vector files: objects, arrays, integers,
// strings and the three literals. Enough for one vector per line; not a
// general-purpose parser (no floating point, no \u escapes beyond ASCII).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct Json {
    enum class Kind { Null, Bool, Number, String, Array, Object } kind = Kind::Null;
    std::int64_t number = 0;
    std::string text;
    std::vector<Json> items;
    std::vector<std::pair<std::string, Json>> fields;

    // The member named key, or nullptr.
    const Json* find(std::string_view key) const;
};

// The value of the whole text, or nothing when it is not well formed.
std::optional<Json> parse_json(std::string_view text);
