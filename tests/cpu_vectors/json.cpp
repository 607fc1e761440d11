/*
 * Parses a JSON text into a tree of Json values by recursive descent, and looks up object fields
 * by name. parse_json starts a Reader on the whole text; value picks the kind from the first
 * character and calls itself again through members and elements. Any failure returns false up to
 * parse_json, which then gives no value at all. Numbers are integers only, and few string escapes
 * are known.
 */
#include "json.h"

// Searches in text order, so the first of duplicate keys wins. The pointer leads into fields and
// lasts only as long as they stay unchanged.
const Json* Json::find(std::string_view key) const
{
    for (const auto& [name, value] : fields)
        if (name == key)
            return &value;
    return nullptr;
}

namespace {

// The position only moves forward: a failed read is not undone, since it ends the whole parse.
struct Reader {
    std::string_view text;
    std::size_t at = 0;
    int depth = 0;

    void skip_space()
    {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r'))
            ++at;
    }

    bool take(char ch)
    {
        skip_space();
        if (at < text.size() && text[at] == ch) {
            ++at;
            return true;
        }
        return false;
    }

    bool literal(std::string_view word)
    {
        if (text.substr(at, word.size()) != word)
            return false;
        at += word.size();
        return true;
    }

    bool string(std::string& out)
    {
        if (!take('"'))
            return false;
        while (at < text.size() && text[at] != '"') {
            char ch = text[at++];
            if (ch == '\\') {
                if (at >= text.size())
                    return false;
                ch = text[at++];
                switch (ch) {
                case 'n': ch = '\n'; break;
                case 't': ch = '\t'; break;
                case '"': case '\\': case '/': break;
                default: return false;
                }
            }
            out += ch;
        }
        // True at the closing quote, which is stepped over; false when the text ended before one.
        return at++ < text.size();
    }

    bool number(Json& out)
    {
        const bool negative = at < text.size() && text[at] == '-';
        if (negative)
            ++at;
        const std::size_t first = at;
        std::int64_t v = 0;
        // Eighteen digits at most, so v cannot overflow 64 bits; a nineteenth makes the test below
        // refuse the number.
        while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - first < 18)
            v = v * 10 + (text[at++] - '0');
        if (at == first || (at < text.size() && text[at] >= '0' && text[at] <= '9'))
            return false;
        out.kind = Json::Kind::Number;
        out.number = negative ? -v : v;
        return true;
    }

    bool value(Json& out)
    {
        skip_space();
        // Bounds the recursion at 64 nested values, so deep input fails instead of exhausting the
        // stack.
        if (at >= text.size() || ++depth > 64)
            return false;
        bool ok;
        const char ch = text[at];
        if (ch == '{') {
            ++at;
            out.kind = Json::Kind::Object;
            // The empty object is taken here because members needs at least one field, which also
            // refuses a comma before the closing brace.
            ok = take('}') || members(out);
        } else if (ch == '[') {
            ++at;
            out.kind = Json::Kind::Array;
            ok = take(']') || elements(out);
        } else if (ch == '"') {
            out.kind = Json::Kind::String;
            ok = string(out.text);
        } else if (ch == 't' || ch == 'f') {
            out.kind = Json::Kind::Bool;
            // A Bool keeps its value in number, 1 for true and 0 for false.
            out.number = ch == 't';
            ok = literal(ch == 't' ? "true" : "false");
        } else if (ch == 'n') {
            ok = literal("null");
        } else {
            ok = number(out);
        }
        --depth;
        return ok;
    }

    bool members(Json& out)
    {
        do {
            std::string key;
            Json v;
            if (!string(key) || !take(':') || !value(v))
                return false;
            out.fields.emplace_back(std::move(key), std::move(v));
        } while (take(','));
        return take('}');
    }

    bool elements(Json& out)
    {
        do {
            Json v;
            if (!value(v))
                return false;
            out.items.push_back(std::move(v));
        } while (take(','));
        return take(']');
    }
};

}  // namespace

std::optional<Json> parse_json(std::string_view text)
{
    Reader r{text};
    Json v;
    if (!r.value(v))
        return std::nullopt;
    // Only white space may follow the value: "1 2" is refused, and so is "1.5", where number stops
    // at the dot.
    r.skip_space();
    if (r.at != text.size())
        return std::nullopt;
    return v;
}
