#include "machine.h"

#include <cstdint>
#include <cstdio>
#include <new>

#include "cpu/cpu_state.h"
#include "cpu/execute.h"
#include "devices/io_registers.h"
#include "devices/keyboard.h"
#include "devices/mouse.h"
#include "devices/sound.h"
#include "frame/debug_hook.h"
#include "frame/frame.h"
#include "memory/pages.h"
#include "video/render.h"
#include "video/screen.h"

MachineRun machine_run{};

void status_register_write(std::uint8_t value)
{
    frame_state.sync_register = static_cast<std::uint8_t>((frame_state.sync_register & 0xA0) | (value & 0x5F));
    memory.io_page[0x7E7] = frame_state.sync_register;
}

// The program reads the status register from its cell, so every move of a
// raster bit goes there at once.
static void set_sync(std::uint8_t bit)
{
    frame_state.sync_register |= bit;
    memory.io_page[0x7E7] = frame_state.sync_register;
}

static void clear_sync(std::uint8_t bit)
{
    frame_state.sync_register &= static_cast<std::uint8_t>(~bit);
    memory.io_page[0x7E7] = frame_state.sync_register;
}

void machine_request_stop() { machine_run.stop_requested = true; }

// A burst while the debugger watches: its hooks around every instruction
// it checks, and a stop request looked at between those. The stretches
// between checked instructions run unchecked up to the next marked address.
// Kept out of line so that the plain burst stays as small as it was.
[[gnu::noinline]] static void checked_burst(std::uint32_t target, bool honour_stop)
{
    while (frame_cycles < target && !(honour_stop && frame_state.stop_flag) && !machine_run.stop_requested) {
        const StopMap* stops = debug_hook.stops;
        if (stops && !debug_hook.check_next && !stop_marked(*stops, cpu_state.PC)) {
            cpu_run_until(target, UINT32_MAX, *stops);
            continue;
        }
        debug_hook.before();
        if (machine_run.stop_requested)
            return;
        execute_instruction();
        debug_hook.after();
    }
}

// Runs the processor up to target, an absolute cycle of the frame, or until
// CWAI stops the frame's bursts. An instruction that overshoots shortens the
// next burst. False when a stop was requested: before the burst (it then
// runs nothing), between two instructions of a watched burst, or during a
// plain one, which ends at its target as always.
static inline bool burst(std::uint32_t target)
{
    if (machine_run.stop_requested)
        return false;
    if (debug_hook.active) [[unlikely]]
        checked_burst(target, true);
    else
        cpu_burst(target);
    return !machine_run.stop_requested;
}

// The raster of a frame that redraws the whole screen: the row whose middle
// 40 cycles are running, or -1, and the cycle those middle cycles began at.
// The raster reaches two byte positions ahead of each 2-cycle slice of them:
// an instruction that began in slice k sees it at pair k + 1.
static int raster_row = -1;
static std::uint32_t raster_middle = 0;

static std::uint32_t raster_pair()
{
    return (instruction_start_cycles - raster_middle) / 2 + 1;
}

void display_changed()
{
    frame_state.redraw_pending = true;
    if (raster_row >= 0 && raster_pair() < 20)
        render_row(static_cast<std::uint32_t>(raster_row), 2 * raster_pair());
}

// A store through a plain page into the displayed bank: the row being drawn
// was drawn whole as its middle cycles began, and the raster has yet to
// fetch the positions from its next pair on.
void raster_store(std::uint32_t index)
{
    if (raster_row >= 0 && index / 40 == static_cast<std::uint32_t>(raster_row) && index % 40 >= 2 * raster_pair())
        render_position(index);
}

static bool drawn_line(const FramePosition& p)
{
    return p.rendering && p.line >= lines_above && p.line < lines_above + visible_lines;
}

// One line from where it stands: the keys sampled at its start, 12 cycles,
// the middle 40 with bit 5 up, 12 more. In a frame that redraws the whole
// screen, row y is drawn whole as a visible line's middle cycles begin, and
// a mode or bank change in slice k of them draws the rest of the row again
// from pair k + 1 (display_changed), so a change made part-way along a row
// shows from the next positions on. Stores into screen pages draw
// themselves, behind or ahead of the raster; stores through the plain pages
// of the displayed bank show only ahead of it (raster_store). False when a
// stop request ended a burst.
static bool run_line(FramePosition& p)
{
    const std::uint32_t start = static_cast<std::uint32_t>(p.line) * cycles_per_line;
    switch (p.step) {
    case 0:
        if (p.line == lines_above) {
            set_sync(sync_visible);
            p.rendering = frame_state.redraw_pending;
            frame_state.redraw_pending = false;
            if (p.rendering)
                watch_displayed_bank(true);
        } else if (p.line == lines_above + visible_lines) {
            keyboard_sample();
            clear_sync(sync_visible);
        }
        keyboard_sample();
        p.step = 1;
        [[fallthrough]];
    case 1:
        if (!burst(start + 12))
            return false;
        set_sync(sync_in_line);
        if (drawn_line(p)) {
            const int row = p.line - lines_above;
            render_row(static_cast<std::uint32_t>(row), 0);
            raster_row = row;
            raster_middle = start + 12;
        }
        p.step = 2;
        [[fallthrough]];
    case 2:
        if (!burst(start + 52))
            return false;
        raster_row = -1;
        clear_sync(sync_in_line);
        p.step = 3;
        [[fallthrough]];
    default:
        if (!burst(start + cycles_per_line))
            return false;
    }
    if (p.rendering && p.line == lines_above + visible_lines - 1)
        watch_displayed_bank(false);
    p.step = 0;
    ++p.line;
    return true;
}

// The gate array's frame interrupt. The divisor comes from the 0xA7C7 cell,
// which no register writes: it is 1 unless memory was loaded over the cell.
static void frame_interrupt()
{
    const std::uint32_t divisor = (memory.io_page[0x7C7] & 0xFF) / 10 + 1;
    if (tick_count.load(std::memory_order_relaxed) % divisor != 0)
        return;
    pack_cc();
    if (!(cpu_state.CC & CC_I))
        irq_entry();
}

// The 80-column switch comes three seconds after the mode was chosen. A frame
// slower than a tick can step over the exact tick, so any tick at or past it
// counts.
static bool wide_switch_due()
{
    const std::uint32_t now = tick_count.load(std::memory_order_relaxed);
    return frame_state.wide_switch_tick != 0 && static_cast<std::int32_t>(now - frame_state.wide_switch_tick) >= 0;
}

static bool stopped()
{
    machine_run.stop_requested = false;
    return false;
}

bool machine_frame()
{
    FramePosition& p = machine_run.position;
    if (!p.running) {
        p = FramePosition{};
        p.running = true;
        keyboard_sample();
    }
    while (p.line < lines_above + visible_lines + lines_below)
        if (!run_line(p))
            return stopped();
    if (!p.tail_begun) {
        if (wide_switch_due())
            wide_switch();
        frame_interrupt();
        p.tail_begun = true;
    }
    // The rest of the frame, CWAI, SYNC or not, up to its last cycle.
    if (debug_hook.active)
        checked_burst(cycles_per_frame, false);
    if (machine_run.stop_requested)
        return stopped();
    cpu_run_through(cycles_per_frame);
    frame_cycles -= cycles_per_frame;
    fill_sound_block();
    if (frame_state.stop_flag) {
        frame_cycles = 0;
        frame_state.stop_flag = false;
    }
    p.running = false;
    return true;
}

void machine_reset()
{
    cell_at(0x20FE) = 0;
    mouse_reset();
    screen_state.display_mode = 0;
    memory.system_register = 0x26;  // counts from the next remapping; nothing is applied now
    memory.io_page[0x7DC] = 0;
    screen_setup();
    frame_state.wide_switch_tick = 0;
    cpu_reset();
}

// A bank allocated on the first call only; nullptr when memory runs out.
static cell* allocate(cell* existing, std::uint32_t cells)
{
    return existing ? existing : new (std::nothrow) cell[cells];
}

static void fill(cell* bank, std::uint32_t cells, cell value)
{
    for (std::uint32_t i = 0; i < cells; ++i)
        bank[i] = value;
}

bool machine_allocate_banks(void (*report)(const char* line, bool failed))
{
    char line[64];
    auto allocated = [&](cell*& bank, std::uint32_t cells, const char* failure) {
        bank = allocate(bank, cells);
        if (!bank)
            report(failure, true);
        return bank != nullptr;
    };
    for (int i = 0; i < 4; ++i) {
        if (!allocated(memory.rom_bank[i], bank_cells, "Failed allocated 16ko ROM\n"))
            return false;
        fill(memory.rom_bank[i], bank_cells, 0xFF);
        std::snprintf(line, sizeof line, "Allocated 16ko ROM Bank[%d]\n", i);
        report(line, false);
    }
    for (int i = 0; i < 8; ++i) {
        if (!allocated(memory.ram_bank[i], bank_cells, "Failed allocated 16ko RAM2\n"))
            return false;
        std::snprintf(line, sizeof line, "Allocated 16ko RAM Bank[%d]\n", i);
        report(line, false);
        fill(memory.ram_bank[i], bank_cells, 0xAA);
    }
    if (!allocated(memory.cartridge_bank, bank_cells, "Failed allocated 16ko EXT\n"))
        return false;
    report("Allocated 16ko Non accessible RAM \n", false);
    if (!allocated(memory.io_page, page_cells, "Failed allocated 16ko EXT\n"))
        return false;
    report("Allocated 4ko Non accessible RAM \n", false);
    fill(memory.cartridge_bank, bank_cells, 0);
    fill(memory.io_page, page_cells, 0);
    for (int i = 0; i < 2; ++i) {
        if (!allocated(memory.monitor_bank[i], page_cells, "Failed allocated 8ko MON\n"))
            return false;
        fill(memory.monitor_bank[i], page_cells, 0xFF);
        std::snprintf(line, sizeof line, "Allocated 8ko MONITOR Bank[%d]\n", i);
        report(line, false);
    }
    set_initial_mapping();
    for (std::uint32_t a = 0xA7CC; a <= 0xA7CF; ++a)
        memory.io_page[a & 0xFFF] = 0xFF;
    reset_io_registers();
    return true;
}

void machine_start()
{
    machine_run = MachineRun{};
    screen_setup();
    machine_reset();
    frame_state.menu_request = 0;
}
