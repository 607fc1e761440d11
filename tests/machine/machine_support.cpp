#include "machine_support.h"

#include "cpu/cpu_state.h"
#include "devices/keyboard.h"
#include "frame/debug_hook.h"
#include "frame/frame.h"
#include "machine.h"
#include "memory/pages.h"

void fresh_machine()
{
    machine_allocate_banks([](const char*, bool) {});
    build_dispatch_tables();
    cpu_state = CpuState{};
    frame_cycles = 0;
    frame_state = FrameState{};
    tick_count = 0;
    machine_run = MachineRun{};
    keyboard = KeyboardState{};
    debug_hook = DebugHook{};
}

void poke(std::uint32_t address, const std::vector<std::uint8_t>& bytes)
{
    for (std::uint8_t b : bytes)
        cell_at(address++ & 0xFFFF) = b;
}
