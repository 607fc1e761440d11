// The K7 and M5 writers: tapes read back block by block as the firmware's
// LOAD reads them, cartridges at their fixed window.
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "assembler.h"
#include "debugger/symbols.h"
#include "output.h"

namespace {

struct Block {
    std::uint8_t type, number;
    std::vector<std::uint8_t> data;
};

// Splits a tape into blocks, checking leader, mark and checksum of each.
std::vector<Block> read_tape(const std::string& tape)
{
    std::vector<Block> blocks;
    std::size_t at = 0;
    auto byte = [&]() -> std::uint8_t { return at < tape.size() ? static_cast<std::uint8_t>(tape[at++]) : 0xFF; };
    while (at < tape.size()) {
        for (int k = 0; k < 16; ++k)
            EXPECT_EQ(byte(), 0x01) << "leader at " << at;
        EXPECT_EQ(byte(), 0x3C);
        EXPECT_EQ(byte(), 0x5A);
        Block b;
        b.type = byte();
        b.number = byte();
        const std::uint8_t length = byte();
        unsigned sum = b.type + b.number + length;
        for (int k = 0; k < length; ++k) {
            b.data.push_back(byte());
            sum += b.data.back();
        }
        sum += byte();
        EXPECT_EQ(sum & 0xFF, 0u) << "checksum of block " << int(b.number);
        blocks.push_back(std::move(b));
    }
    return blocks;
}

std::string write_with(OutputWriter writer, const std::string& source, const std::string& output,
                       std::string& error)
{
    const Assembly a = assemble_source(source, "test.asm");
    EXPECT_TRUE(a.ok()) << (a.errors.empty() ? "" : a.errors.front());
    OutputOptions options;
    options.output = output;
    std::string data;
    if (!writer(a, options, data, error))
        return "(failed)";
    return data;
}

} // namespace

TEST(MediaWriters, TapeCarriesNameRecordsAndStart)
{
    // Two stretches, one of them longer than a block holds.
    const std::string source = " ORG $2400\nstart FILL $11,300\n ORG $3000\n FCB 1,2,3\n END start+2\n";
    std::string error;
    const std::string tape = write_with(write_k7, source, "out/sunset.k7", error);
    ASSERT_TRUE(error.empty()) << error;
    const std::vector<Block> blocks = read_tape(tape);
    ASSERT_EQ(blocks.size(), 5u);
    for (std::size_t k = 0; k < blocks.size(); ++k)
        EXPECT_EQ(blocks[k].number, k);
    EXPECT_EQ(blocks[0].type, 0x00);
    EXPECT_EQ(std::string(blocks[0].data.begin(), blocks[0].data.end()), "SUNSET");

    std::vector<std::uint8_t> memory(0x10000, 0);
    std::vector<bool> loaded(0x10000, false);
    for (std::size_t k = 1; k + 1 < blocks.size(); ++k) {
        EXPECT_EQ(blocks[k].type, 0x01);
        ASSERT_GE(blocks[k].data.size(), 3u);
        EXPECT_LE(blocks[k].data.size(), 252u);
        const unsigned address = blocks[k].data[0] << 8 | blocks[k].data[1];
        for (std::size_t i = 2; i < blocks[k].data.size(); ++i) {
            EXPECT_FALSE(loaded[address + i - 2]) << "loaded twice";
            memory[address + i - 2] = blocks[k].data[i];
            loaded[address + i - 2] = true;
        }
    }
    for (unsigned a = 0x2400; a < 0x2400 + 300; ++a)
        EXPECT_TRUE(loaded[a] && memory[a] == 0x11) << std::hex << a;
    EXPECT_EQ(memory[0x3000], 1);
    EXPECT_EQ(memory[0x3002], 3);
    EXPECT_EQ(std::count(loaded.begin(), loaded.end(), true), 303);
    EXPECT_EQ(blocks.back().type, 0xFF);
    EXPECT_EQ(blocks.back().data, (std::vector<std::uint8_t>{0x24, 0x02}));
}

TEST(MediaWriters, TapeStartsAtTheLowestAddressWithoutEndOperand)
{
    std::string error;
    const std::vector<Block> blocks =
        read_tape(write_with(write_k7, " ORG $5000\n RTS\n ORG $4000\n NOP\n", "a.k7", error));
    ASSERT_FALSE(blocks.empty());
    EXPECT_EQ(blocks.back().data, (std::vector<std::uint8_t>{0x40, 0x00}));
}

TEST(MediaWriters, RefuseBytesOutsideTheirWindow)
{
    const std::tuple<OutputWriter, const char*, const char*> cases[] = {
        {write_k7, " ORG $23FF\n FCB 1,2\n", "byte at $23FF lies outside $2400..$9FFF"},
        {write_k7, " ORG $9FFF\n FCB 1,2\n", "byte at $A000 lies outside $2400..$9FFF"},
        {write_k7, " ORG $F000\n RTS\n", "byte at $F000 lies outside"},
        {write_k7, " ORG $2400\n", "nothing was assembled"},
        {write_m5, " ORG $AFFF\n FCB 0\n", "byte at $AFFF lies outside the cartridge $B000..$CFFF"},
        {write_m5, " ORG $CFFF\n FCB 0,0\n", "byte at $D000 lies outside the cartridge"},
    };
    for (const auto& [writer, source, message] : cases) {
        std::string error;
        EXPECT_EQ(write_with(writer, source, "x", error), "(failed)") << source;
        EXPECT_NE(error.find(message), std::string::npos) << source << ": " << error;
    }
}

TEST(MediaWriters, CartridgeIsTheWholeAreaFilled)
{
    std::string error;
    const std::string image = write_with(write_m5, " ORG $B000\n FCC \"MO6BOX\"\n ORG $CFFF\n FCB $42\n", "c.m5", error);
    ASSERT_EQ(image.size(), 8192u);
    EXPECT_EQ(image.substr(0, 6), "MO6BOX");
    EXPECT_EQ(static_cast<std::uint8_t>(image[6]), 0xFF);
    EXPECT_EQ(image[8191], 0x42);
}

// --symbols, read back by the debugger's own reader: labels plain, equated
// names marked, local labels and values that are no address left out.
TEST(SymbolWriter, LabelsAndEquatedNamesForTheDebugger)
{
    const Assembly a = assemble_source("PORT    EQU  $A7C1\n"
                                       "BIG     EQU  $12345\n"
                                       "NEG     EQU  -1\n"
                                       "ZERO    =    0\n"
                                       "        ORG  $C000\n"
                                       "start   LDA  PORT\n"
                                       "@loop   DECA\n"
                                       "        BNE  @loop\n"
                                       "done:   RTS\n",
                                       "prog.asm");
    ASSERT_TRUE(a.ok()) << a.errors.front();
    std::string data, error;
    OutputOptions options;
    options.source = "prog.asm";
    ASSERT_TRUE(write_symbols(a, options, data, error));
    EXPECT_EQ(data, "; symbols of prog.asm (mo6asm --symbols)\n"
                    "A7C1 PORT EQU\n"
                    "0000 ZERO EQU\n"
                    "C006 done\n"
                    "C000 start\n");
    std::vector<Symbol> read;
    ASSERT_TRUE(parse_symbols(data, "prog.sym", read, error)) << error;
    ASSERT_EQ(read.size(), 4u);
    EXPECT_FALSE(read[0].label);
    EXPECT_TRUE(read[3].label);
    EXPECT_EQ(read[3].address, 0xC000);
}
