// The processor on random memory: random bytes as program and data in every
// bank, random registers, thousands of instructions per input, with the frame
// interrupt taken now and then as the frame loop takes it. Whatever runs,
// nothing may crash and every register must stay within its width.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "app/startup.h"
#include "cpu/cpu_state.h"
#include "cpu/execute.h"
#include "memory/pages.h"
#include "app/host.h"

static void check(bool ok)
{
    if (!ok)
        std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static bool ready = false;
    if (!ready) {
        use_null_host();
        allocate_banks(false);
        build_tables();
        ready = true;
    }
    if (size < 25)
        return 0;
    allocate_banks(false);
    // The image repeats over the banks so that code, data and vectors are all random.
    const std::uint8_t* image = data + 24;
    const std::size_t image_size = size - 24;
    auto fill = [&](cell* bank, std::uint32_t cells, std::size_t start) {
        for (std::uint32_t i = 0; i < cells; ++i)
            bank[i] = image[(start + i) % image_size];
    };
    for (int i = 0; i < 8; ++i)
        fill(memory.ram_bank[i], bank_cells, static_cast<std::size_t>(i) * 977);
    for (int i = 0; i < 4; ++i)
        fill(memory.rom_bank[i], bank_cells, static_cast<std::size_t>(i) * 1291);
    fill(memory.monitor_bank[0], page_cells, 4099);
    fill(memory.monitor_bank[1], page_cells, 8191);
    fill(memory.cartridge_bank, bank_cells, 313);

    auto word = [&](int k) { return static_cast<std::uint32_t>(data[k] << 8 | data[k + 1]); };
    CpuState& c = cpu_state;
    c.PC = word(0);
    c.X = word(2);
    c.Y = word(4);
    c.U = word(6);
    c.S = word(8);
    c.A = data[10];
    c.B = data[11];
    c.DP = data[12];
    unpack_cc(data[13]);
    const int steps = 1000 + (data[14] << 4);
    // Byte 16: how often the interrupt line is looked at (never when 0).
    const int irq_every = data[16] ? 16 + data[16] * 4 : 0;
    frame_cycles = 0;
    for (int n = 0; n < steps; ++n) {
        if (irq_every && n % irq_every == 0) {
            pack_cc();
            if (!(c.CC & CC_I)) {
                irq_entry();
                pack_cc();
                check((c.CC & (CC_E | CC_I)) == (CC_E | CC_I));
            }
        }
        execute_instruction();
        check(c.PC <= 0xFFFF && c.X <= 0xFFFF && c.Y <= 0xFFFF && c.U <= 0xFFFF && c.S <= 0xFFFF);
        check(c.A <= 0xFF && c.B <= 0xFF && c.DP <= 0xFF);
        if (data[15] & 1) {
            pack_cc();
            check(c.CC <= 0xFF);
        }
    }
    return 0;
}
