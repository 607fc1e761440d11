// The cassette service over random tape bytes, in two ways.
// 1. The trap's bit service alone: every bit of the file comes out in order,
//    most significant first, then 1-bits for ever; a rewind starts again
//    from the first bit.
// 2. The free firmware's LOAD command reading the same tape through the
//    patched monitor routine, as a user's program would: whatever the bytes,
//    it ends within a bounded number of instructions or is cut off by us,
//    and nothing crashes.
#include <cstring>
#include <string>
#include <vector>

#include "assembler.h"
#include "frame/frame.h"
#include "cpu/cpu_state.h"
#include "cpu/execute.h"
#include "devices/cassette.h"
#include "fuzz_machine.h"
#include "memory/pages.h"
#include "app/frame_loop.h"
#include "app/image_file.h"

constexpr std::uint32_t trap_return = 0xF3FE, assembled_byte = 0x2045;

static bool next_bit()
{
    cpu_state.PC = trap_return;
    cassette_read_bit();
    return cpu_state.A == 0xFF;
}

// The first `size` bytes of the tape, then (at its end) 1-bits.
static void check_bits(const std::uint8_t* data, std::size_t size, bool at_end)
{
    for (std::size_t i = 0; i < size; ++i)
        for (int bit = 7; bit >= 0; --bit) {
            const std::uint8_t before = static_cast<std::uint8_t>(cell_at(assembled_byte));
            const bool one = next_bit();
            fuzz_check(one == ((data[i] >> bit & 1) != 0));
            fuzz_check(cell_at(assembled_byte) == static_cast<cell>((before << 1 | one) & 0xFF));
        }
    for (int n = 0; at_end && n < 24; ++n)
        fuzz_check(next_bit());
}

// The shell and the monitor, assembled once from the firmware's sources.
struct Firmware {
    std::vector<std::uint8_t> monitor, shell;
    std::uint32_t load_command = 0;
};

static Firmware assemble_firmware()
{
    Firmware fw;
    AssembleOptions options;
    options.include_dirs = {MO6_FIRMWARE_DIR};
    const Assembly monitor = assemble_file(MO6_FIRMWARE_DIR "/monitor.asm", options);
    const Assembly shell = assemble_file(MO6_FIRMWARE_DIR "/shell.asm", options);
    fuzz_check(monitor.ok() && shell.ok() && shell.symbols.count("cmd_load"));
    fw.monitor.assign(monitor.bytes.begin() + 0xF000, monitor.bytes.end());
    fw.shell.assign(shell.bytes.begin() + 0xC000, shell.bytes.begin() + 0xF000);
    fw.load_command = static_cast<std::uint32_t>(shell.symbols.at("cmd_load"));
    return fw;
}

// A booted machine sitting at the shell's prompt, kept to start every input from.
struct Snapshot {
    std::vector<cell> ram;
    CpuState cpu;
};

static Snapshot boot(const Firmware& fw)
{
    fuzz_fresh_machine();
    for (std::size_t i = 0; i < fw.shell.size(); ++i)
        memory.rom_bank[3][i] = fw.shell[i];
    for (int b = 0; b < 2; ++b)
        for (std::size_t i = 0; i < fw.monitor.size(); ++i)
            memory.monitor_bank[b][i] = fw.monitor[i];
    patch_monitor();
    frame_pacing = false;
    frame_loop_start();
    for (int frame = 0; frame < 100; ++frame)
        run_frame();
    Snapshot s;
    for (cell* bank : memory.ram_bank)
        s.ram.insert(s.ram.end(), bank, bank + bank_cells);
    s.cpu = cpu_state;
    return s;
}

static void restore(const Snapshot& s)
{
    for (std::size_t b = 0; b < memory.ram_bank.size(); ++b)
        std::memcpy(memory.ram_bank[b], s.ram.data() + b * bank_cells, bank_cells * sizeof(cell));
    cpu_state = s.cpu;
}

static void run_load_command(const Firmware& fw, std::size_t tape_size)
{
    // LOAD returns to a BRA * of our own below the shell's variables; a tape
    // that loads and starts a program may run anything, so the run is cut
    // off after the tape could have been read a few times over.
    constexpr std::uint32_t back = 0x2380;
    cell_at(back) = 0x20;
    cell_at(back + 1) = 0xFE;
    cpu_state.S = 0x2300;
    cell_at(--cpu_state.S) = back & 0xFF;
    cell_at(--cpu_state.S) = back >> 8;
    cpu_state.PC = fw.load_command;
    const std::uint64_t limit = 400000 + tape_size * 8 * 400;
    for (std::uint64_t n = 0; n < limit && cpu_state.PC != back; ++n) {
        execute_instruction();
        fuzz_check(cpu_state.PC <= 0xFFFF && cpu_state.S <= 0xFFFF);
    }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const Firmware fw = assemble_firmware();
    static const Snapshot booted = boot(fw);
    restore(booted);
    fuzz_write_file("input.k7", data, size);
    fuzz_check(insert_tape("input.k7"));
    check_bits(data, size, true);
    rewind_tape();
    if (size > 0)
        check_bits(data, 1, size == 1);
    rewind_tape();
    run_load_command(fw, size);
    close_tape();
    return 0;
}
