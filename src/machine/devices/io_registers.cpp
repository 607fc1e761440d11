#include "devices/io_registers.h"

#include <array>

#include "frame/requests.h"
#include "cpu/cpu_state.h"
#include "devices/keyboard.h"
#include "devices/sound.h"
#include "memory/pages.h"
#include "video/palette.h"
#include "video/screen.h"

IoState io_state{};

static void no_log(std::uint32_t, std::uint8_t) {}
IoHooks io_hooks{.unhandled_store = no_log};

void reset_io_registers()
{
    io_state.system_pia = Pia{};
    io_state.system_pia.DDRA = 0xFF;
    io_state.game_pia = Pia{};
    io_state.a7cb_value = 0;
    io_state.a7e6_value = 0;
    reset_palette();
}

static cell& io_cell(std::uint32_t address) { return memory.io_page[address & 0xFFF]; }

// A store where no register answers: the program above logs it.
static void log_unhandled(std::uint32_t address, std::uint8_t value) { io_hooks.unhandled_store(address, value); }

static std::uint8_t merge(std::uint8_t old, std::uint8_t v, std::uint8_t ddr)
{
    return static_cast<std::uint8_t>((old & ~ddr) | (v & ddr));
}

static bool selects_output(std::uint8_t control) { return control & 0x04; }

static std::uint8_t control_write(std::uint8_t control, std::uint8_t v)
{
    return static_cast<std::uint8_t>((control & 0xC0) | (v & 0x3F));
}

using IoWrite = void (*)(std::uint32_t address, std::uint8_t v);

static void system_port_a(std::uint32_t address, std::uint8_t v)
{
    Pia& p = io_state.system_pia;
    if (selects_output(p.CRA)) {
        p.ORA = merge(p.ORA, v, p.DDRA);
        io_cell(address) = p.ORA;
        select_plane(p.ORA);
        select_monitor_and_cartridge(p.ORA);
    } else {
        p.DDRA = v;
        io_cell(address) = v;
    }
}

static void system_port_b(std::uint32_t address, std::uint8_t v)
{
    Pia& p = io_state.system_pia;
    if (selects_output(p.CRB)) {
        const std::uint8_t merged = merge(p.ORB, v, p.DDRB);
        if (sound_on && ((merged ^ p.ORB) & 1))
            post_sound_event(0x8000u | ((merged & 1u) << 8));
        p.ORB = key_lookup(merged);
        io_cell(address) = p.ORB;
    } else {
        p.DDRB = v;
        io_cell(address) = v;
    }
}

static void system_control_a(std::uint32_t, std::uint8_t v)
{
    Pia& p = io_state.system_pia;
    p.CRA = control_write(p.CRA, v);
    io_cell(0xA7C0) = selects_output(p.CRA) ? p.ORA : p.DDRA;
    io_cell(0xA7C2) = p.CRA;
}

static void system_control_b(std::uint32_t, std::uint8_t v)
{
    Pia& p = io_state.system_pia;
    p.CRB = control_write(p.CRB, v);
    io_cell(0xA7C1) = selects_output(p.CRB) ? p.ORB : p.DDRB;
    io_cell(0xA7C3) = p.CRB;
}

static void game_port_a(std::uint32_t address, std::uint8_t v)
{
    Pia& p = io_state.game_pia;
    if (selects_output(p.CRA)) {
        p.ORA = merge(p.ORA, v, p.DDRA);
        io_cell(address) = p.ORA;
    } else {
        p.DDRA = v;
        io_cell(address) = v;
    }
}

// The converter takes every data write, a repeated value included.
static void game_port_b(std::uint32_t address, std::uint8_t v)
{
    Pia& p = io_state.game_pia;
    if (selects_output(p.CRB)) {
        p.ORB = merge(p.ORB, v, p.DDRB);
        io_cell(address) = p.ORB;
        if (sound_on)
            post_sound_event(0x80u | (p.ORB & 0x3Fu));
    } else {
        p.DDRB = v;
        io_cell(address) = v;
    }
}

static void game_control_a(std::uint32_t, std::uint8_t v)
{
    Pia& p = io_state.game_pia;
    p.CRA = control_write(p.CRA, v);
    io_cell(0xA7CE) = p.CRA;
    io_cell(0xA7CC) = selects_output(p.CRA) ? p.ORA : p.DDRA;
}

static void game_control_b(std::uint32_t, std::uint8_t v)
{
    Pia& p = io_state.game_pia;
    p.CRB = control_write(p.CRB, v);
    io_cell(0xA7CF) = p.CRB;
    io_cell(0xA7CD) = selects_output(p.CRB) ? p.ORB : p.DDRB;
}

static void remember_a7cb(std::uint32_t, std::uint8_t v) { io_state.a7cb_value = v; }

static void palette_data(std::uint32_t, std::uint8_t v) { palette_data_write(v); }

static void palette_pointer_write(std::uint32_t, std::uint8_t v) { set_palette_pointer(v); }

static void display_mode_write(std::uint32_t, std::uint8_t v) { set_display_mode(v); }

static void window_bank(std::uint32_t address, std::uint8_t v)
{
    select_window_bank(v);
    io_cell(address) = v;
}

static void a7e6_write(std::uint32_t address, std::uint8_t v)
{
    io_state.a7e6_value = v;
    io_cell(address) = v;
}

// The system register reads back as 0 at 0xA7DD; its upper half shows at
// 0xA7E4. A change of the displayed bank re-applies the window bank so its
// pages follow the screen, and the whole picture is redrawn in the next frame.
static void system_register_write(std::uint32_t, std::uint8_t v)
{
    const std::uint8_t old = memory.system_register;
    if ((v ^ old) & 0x0F)
        set_border(v & 0x0F);
    if ((v ^ old) & 0xC0) {
        memory.system_register = v;
        a7e6_write(0xA7E6, io_state.a7e6_value);
        window_bank(0xA7E5, memory.window_bank_value);
        display_changed();
    }
    memory.system_register = v;
    io_cell(0xA7E4) = v & 0xF0;
    select_monitor_and_cartridge(io_state.system_pia.ORA);
}

// Bits 7 and 5 belong to the frame loop's raster timing.
static void status_write(std::uint32_t, std::uint8_t v) { status_register_write(v); }

constexpr std::uint32_t first_register = 0xA7C0, last_register = 0xA7E7;

// The register window 0xA7C0..0xA7E7, four addresses a row; the holes log.
constexpr IoWrite unhandled = log_unhandled;
// clang-format off
static constexpr std::array<IoWrite, last_register - first_register + 1> io_write_table = {
    system_port_a,         system_port_b,         system_control_a,      system_control_b,       // A7C0
    unhandled,             unhandled,             unhandled,             unhandled,              // A7C4
    unhandled,             unhandled,             unhandled,             remember_a7cb,          // A7C8
    game_port_a,           game_port_b,           game_control_a,        game_control_b,         // A7CC
    unhandled,             unhandled,             unhandled,             unhandled,              // A7D0
    unhandled,             unhandled,             unhandled,             unhandled,              // A7D4
    unhandled,             unhandled,             palette_data,          palette_pointer_write,  // A7D8
    display_mode_write,    system_register_write, unhandled,             unhandled,              // A7DC
    unhandled,             unhandled,             unhandled,             unhandled,              // A7E0
    unhandled,             window_bank,           a7e6_write,            status_write,           // A7E4
};
// clang-format on

void io_write(std::uint32_t address, std::uint8_t value)
{
    address &= 0xFFFF;
    if (address >= first_register && address <= last_register)
        io_write_table[address - first_register](address, value);
    else
        log_unhandled(address, value);
}

std::uint8_t io_read(std::uint32_t address)
{
    const auto value = static_cast<std::uint8_t>(io_cell(address));
    if ((address & 0xFFFF) == 0xA7DA)
        io_write(0xA7DA, value);
    return value;
}
