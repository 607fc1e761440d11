#include "app/pad_bindings.h"

#include <charconv>

#include "app/host.h"
#include "app/text.h"
#include "devices/gamepad.h"
#include "devices/keyboard.h"

static bool small_number(std::string_view s, int high, int& value)
{
    s = trim_blanks(s);
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    return ec == std::errc{} && end == s.data() + s.size() && value >= 0 && value <= high;
}

// "0, 2, last": a set of numbers below `count`, and the word `last` where
// allowed. "none" is the empty set.
static bool number_list(std::string_view s, int count, std::uint32_t& bits, bool* last)
{
    s = trim_blanks(s);
    std::uint32_t b = 0;
    bool l = false;
    if (!same_name(s, "none")) {
        if (s.empty())
            return false;
        for (;;) {
            const std::size_t comma = s.find(',');
            const std::string_view item = trim_blanks(s.substr(0, comma));
            int n = 0;
            if (last && same_name(item, "last"))
                l = true;
            else if (small_number(item, count - 1, n))
                b |= 1u << n;
            else
                return false;
            if (comma == std::string_view::npos)
                break;
            s = s.substr(comma + 1);
        }
    }
    bits = b;
    if (last)
        *last = l;
    return true;
}

static bool bind_field(int joystick, std::string_view field, std::string_view value);

// The keyboard sampling keeps its lines until the host's keys change: a new
// binding must count as a change.
bool gamepad_bind(int joystick, std::string_view field, std::string_view value)
{
    const bool bound = bind_field(joystick, field, value);
    if (bound)
        key_tables_changed();
    return bound;
}

static bool bind_field(int joystick, std::string_view field, std::string_view value)
{
    if (joystick < 0 || joystick > 1)
        return false;
    GamepadBinding& g = gamepad_bindings[joystick];
    field = trim_blanks(field);
    if (same_name(field, "pad")) {
        int n = 0;
        if (same_name(trim_blanks(value), "none"))
            g.pad = -1;
        else if (small_number(value, host_gamepads - 1, n))
            g.pad = n;
        else
            return false;
        return true;
    }
    if (same_name(field, "sticks")) {
        std::uint32_t bits = 0;
        bool last = false;
        if (!number_list(value, gamepad_sticks, bits, &last))
            return false;
        g.sticks = static_cast<std::uint8_t>(bits);
        g.last_stick = last;
        return true;
    }
    if (same_name(field, "fire"))
        return number_list(value, 32, g.fire, nullptr);
    return false;
}

static std::string list_text(std::uint32_t bits, bool last)
{
    std::string s;
    for (int n = 0; n < 32; ++n)
        if ((bits >> n) & 1)
            s += (s.empty() ? "" : ", ") + std::to_string(n);
    if (last)
        s += s.empty() ? "last" : ", last";
    return s.empty() ? "none" : s;
}

std::string gamepad_binding_text(int joystick, std::string_view field)
{
    if (joystick < 0 || joystick > 1)
        return "";
    const GamepadBinding& g = gamepad_bindings[joystick];
    if (same_name(field, "pad"))
        return g.pad < 0 ? "none" : std::to_string(g.pad);
    if (same_name(field, "sticks"))
        return list_text(g.sticks, g.last_stick);
    if (same_name(field, "fire"))
        return list_text(g.fire, false);
    return "";
}
