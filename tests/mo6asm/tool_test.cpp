#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "debugger/disassembler.h"
#include "debugger/s19.h"
#include "memory/pages.h"
#include "app/console.h"
#include "srecords.h"
#include "support.h"

namespace {

struct ToolRun {
    int status;
    std::string out, err;
};

// Runs build/mo6asm with `args` (already quoted where needed).
ToolRun run_tool(const std::string& args)
{
    const std::string dir = temp_dir();
    const std::string command = std::string("'") + MO6ASM_TOOL + "' " + args + " >" + dir + "/out 2>" + dir + "/err";
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_file(dir + "/out"), read_file(dir + "/err")};
}

std::string fixture(const char* name)
{
    return read_file(std::string(MO6ASM_FIXTURE_DIR) + "/" + name);
}

std::string listed_line(std::uint16_t address)
{
    console_reset();
    console_goto(1, 1);
    disasm_cursor = address;
    disassemble_line();
    std::string text;
    for (int column = 1; column <= console_columns; ++column)
        text += static_cast<char>(console_cell(column, 1).ch);
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

} // namespace

// program.asm was assembled by build/mo6asm while the tests were built.
TEST(Mo6asmTool, BuildTimeProgramDisassemblesAsWritten)
{
    const std::string bin = fixture("program.bin");
    ASSERT_EQ(bin.size(), 0x100u);
    fresh_machine();
    for (std::size_t k = 0; k < bin.size(); ++k)
        poke(0x6000 + static_cast<std::uint32_t>(k), {static_cast<std::uint8_t>(bin[k])});
    const char* expected[] = {
        "6000 8E    LDX  #0000",  "6003 31    LEAY 19,PC",   "6007 C6    LDB  #04",
        "6009 A6    LDA  ,Y+",    "600B A7    STA  ,X",      "600D 30    LEAX 28,X",
        "6010 5A    DECB",        "6011 26    BNE  >6009",   "6013 D6    LDB  .18",
        "6015 1C    ANDCC #AF",    "6017 39    RTS",
    };
    // LEAY glyphs,PCR refers forward, so it takes the 16-bit offset.
    std::uint16_t address = 0x6000;
    for (const char* line : expected) {
        EXPECT_EQ(listed_line(address), line);
        address = disasm_cursor;
    }
    EXPECT_EQ(static_cast<std::uint8_t>(bin[0x18]), 4); // count
    EXPECT_EQ(bin.substr(0x19, 4), std::string("\x60\x00\x00\x08", 4)); // start, GLYPH_BYTES
    EXPECT_EQ(bin.substr(0x1D, 3), "MO6");
    EXPECT_EQ(static_cast<std::uint8_t>(bin[0x20]), 0x3C); // first glyph row, where LEAY points
    EXPECT_EQ(static_cast<std::uint8_t>(bin[0x28]), 0xFF); // the --fill byte after the end
}

TEST(Mo6asmTool, BuildTimeSRecordsMatchTheBinary)
{
    const std::string bin = fixture("program.bin");
    const SRecordFile s19 = parse_srecords(fixture("program.s19"));
    EXPECT_TRUE(s19.checksums_ok);
    EXPECT_EQ(s19.start, 0x6000);
    ASSERT_EQ(s19.data.size(), 0x28u);
    for (const auto& [address, byte] : s19.data)
        EXPECT_EQ(static_cast<std::uint8_t>(bin.at(address - 0x6000)), byte) << address;
    const std::string listing = fixture("program.lst");
    EXPECT_NE(listing.find("   11  6009   A6 A0           copy    LDA     ,Y+\n"), std::string::npos) << listing;
}

TEST(Mo6asmTool, TheDebuggersLoaderReadsTheSRecords)
{
    const std::string bin = fixture("program.bin");
    fresh_machine();
    console_reset();
    const std::uint8_t after = read_byte(0x6028);
    ASSERT_EQ(load_s19((std::string(MO6ASM_FIXTURE_DIR) + "/program.s19").c_str()), 0);
    for (std::uint32_t k = 0; k < 0x28; ++k)
        EXPECT_EQ(read_byte(0x6000 + k), static_cast<std::uint8_t>(bin[k])) << k;
    EXPECT_EQ(read_byte(0x6028), after); // nothing past the program
}

TEST(Mo6asmTool, HelpDocumentsEveryOutput)
{
    const ToolRun run = run_tool("--help");
    EXPECT_EQ(run.status, 0);
    for (const char* word : {"--bin", "--s19", "--hex", "--list", "--base", "--size", "--fill", "--operand-blanks",
                             "--left-to-right", "INCLUDE", "SETDP", "PCR", "MACRO", "IFDEF", "@name", "precedence",
                             "--dialect", "motorola", "as9", "a09", "lwasm", "asm6809", "two readings"})
        EXPECT_NE(run.out.find(word), std::string::npos) << word;
}

TEST(Mo6asmTool, ErrorsWriteNoOutputAndExitWithOne)
{
    const std::string dir = temp_dir();
    write_file(dir + "/bad.asm", std::string(" ORG $1000\n NOP\n LDA #300\n BRA nowhere\n"));
    write_file(dir + "/old.s19", std::string("previous contents"));
    const ToolRun run = run_tool(dir + "/bad.asm --s19 " + dir + "/old.s19 --bin " + dir + "/new.bin");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, dir + "/bad.asm:3: value $12C too large for 8 bits\n" + dir +
                           "/bad.asm:4: undefined symbol 'nowhere'\n");
    EXPECT_EQ(read_file(dir + "/old.s19"), "previous contents");
    EXPECT_FALSE(std::filesystem::exists(dir + "/new.bin"));
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        EXPECT_TRUE(entry.path().filename() == "bad.asm" || entry.path().filename() == "old.s19") << entry.path();
}

TEST(Mo6asmTool, OutputsGoThroughLinksAndToStandardOutput)
{
    const std::string dir = temp_dir();
    write_file(dir + "/p.asm", std::string(" ORG $1000\n FCB $41,$42\n"));
    write_file(dir + "/target.bin", std::string("old"));
    std::filesystem::create_symlink(dir + "/target.bin", dir + "/link.bin");
    ToolRun run = run_tool(dir + "/p.asm --bin " + dir + "/link.bin");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(std::filesystem::is_symlink(dir + "/link.bin")); // not replaced by a file
    EXPECT_EQ(read_file(dir + "/target.bin"), "AB");

    run = run_tool(dir + "/p.asm --bin -");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "AB");
}

TEST(Mo6asmTool, ImageErrorsAndUsage)
{
    const std::string dir = temp_dir();
    write_file(dir + "/p.asm", std::string(" ORG $E000\n FCB 1\n ORG $F000\n FCB 2\n"));
    ToolRun run = run_tool(dir + "/p.asm --bin " + dir + "/p.bin --base '$F000' --size 4096");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("byte at $E000 lies outside the image $F000..$FFFF"), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(dir + "/p.bin"));

    run = run_tool(dir + "/p.asm --bin " + dir + "/p.bin --fill 0");
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string bin = read_file(dir + "/p.bin");
    ASSERT_EQ(bin.size(), 0x1001u);
    EXPECT_EQ(bin[0], 1);
    EXPECT_EQ(bin[1], 0);
    EXPECT_EQ(bin[0x1000], 2);

    EXPECT_EQ(run_tool("--frobnicate").status, 2);
    EXPECT_EQ(run_tool(dir + "/p.asm --fill 256").status, 2);
    run = run_tool(dir + "/missing.asm");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, dir + "/missing.asm: cannot open: No such file or directory\n");
}

TEST(Mo6asmTool, OneOutputThatCannotBeWrittenStopsThemAll)
{
    const std::string dir = temp_dir();
    write_file(dir + "/p.asm", std::string(" ORG $1000\n FCB $41,$42\n"));
    write_file(dir + "/old.bin", std::string("previous"));
    const std::pair<std::string, std::string> bad_outputs[] = {
        {dir + "/no-such-dir/p.s19", "No such file or directory"},
        {dir, "Is a directory"},
        {"/dev/full", "No space left on device"},
    };
    for (const auto& [bad, reason] : bad_outputs) {
        const ToolRun run = run_tool(dir + "/p.asm --bin " + dir + "/old.bin --list " + dir + "/new.lst --s19 " + bad);
        EXPECT_EQ(run.status, 1) << bad;
        EXPECT_EQ(run.err, "mo6asm: cannot write " + bad + ": " + reason + "\n");
        EXPECT_EQ(read_file(dir + "/old.bin"), "previous") << bad;
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            EXPECT_TRUE(entry.path().filename() == "p.asm" || entry.path().filename() == "old.bin") << entry.path();
    }
    const ToolRun twice = run_tool(dir + "/p.asm --bin " + dir + "/a --s19 " + dir + "/a");
    EXPECT_EQ(twice.status, 2);
    EXPECT_NE(twice.err.find(dir + "/a is given for two outputs"), std::string::npos) << twice.err;
}

TEST(Mo6asmTool, SourcesThatAreNotRegularFilesAreRefused)
{
    const std::string dir = temp_dir();
    ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0600), 0);
    write_file(dir + "/p.asm", std::string(" ORG $1000\n INCLUDE fifo\n INCLUDE " + dir + "\n"));
    ToolRun run = run_tool(dir + "/fifo");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, dir + "/fifo: cannot open: not a regular file\n");
    run = run_tool(dir + "/p.asm");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, dir + "/p.asm:2: cannot open include file 'fifo': not a regular file\n" + dir +
                           "/p.asm:3: cannot open include file '" + dir + "': Is a directory\n");
}

TEST(Mo6asmTool, ReadingOptionsReachTheAssembler)
{
    const std::string dir = temp_dir();
    write_file(dir + "/p.asm", std::string(" ORG $1000\n FCB 1 + 2*3\n"));
    ToolRun run = run_tool(dir + "/p.asm --bin -");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, std::string(1, 1)); // "+ 2*3" is comment
    run = run_tool(dir + "/p.asm --operand-blanks --bin -");
    EXPECT_EQ(run.out, std::string(1, 7));
    run = run_tool(dir + "/p.asm --operand-blanks --left-to-right --hex -");
    EXPECT_EQ(run.out, ":0110000009E6\n:00000001FF\n");
    run = run_tool(dir + "/p.asm --dialect asm6809 --bin -");
    EXPECT_EQ(run.out, std::string(1, 7));
    EXPECT_EQ(run.err, "");
    run = run_tool(dir + "/p.asm --dialect nasm --bin -");
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("--dialect takes motorola, as9, a09, lwasm or asm6809"), std::string::npos) << run.err;
}

// An output that is one of the files read (the source or an included file,
// under another spelling or through a link) was overwritten with status 0.
TEST(Mo6asmTool, AnOutputThatIsAnInputIsRefused)
{
    const std::string dir = temp_dir();
    const std::string source = " ORG $1000\n INCLUDE part.inc\n FCB 1\n";
    write_file(dir + "/p.asm", source);
    write_file(dir + "/part.inc", std::string(" FCB 2\n"));
    std::filesystem::create_symlink("p.asm", dir + "/link.lst");
    const std::pair<std::string, std::string> cases[] = {
        {"--bin p.asm", "p.asm: it is the input p.asm"},
        {"--s19 ./p.asm", "./p.asm: it is the input p.asm"},
        {"--list link.lst", "link.lst: it is the input p.asm"},
        {"--bin part.inc", "part.inc: it is the input part.inc"},
        {"--s19 out.s19 --bin " + dir + "/part.inc", dir + "/part.inc: it is the input part.inc"},
    };
    for (const auto& [flags, message] : cases) {
        const std::string command = "cd '" + dir + "' && '" + MO6ASM_TOOL + "' p.asm " + flags + " 2>err";
        const int status = std::system(command.c_str());
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1) << flags;
        EXPECT_EQ(read_file(dir + "/err"), "mo6asm: cannot write " + message + "\n") << flags;
        EXPECT_EQ(read_file(dir + "/p.asm"), source) << flags;
        EXPECT_EQ(read_file(dir + "/part.inc"), " FCB 2\n") << flags;
        EXPECT_FALSE(std::filesystem::exists(dir + "/out.s19")) << flags;
    }
}

TEST(Mo6asmTool, OutputsToDevicesAreWrittenDirectly)
{
    const std::string dir = temp_dir();
    write_file(dir + "/p.asm", std::string(" ORG $1000\n FCB $41,$42\n"));
    ToolRun run = run_tool(dir + "/p.asm --list /dev/stdout --bin /dev/null");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("1000   41 42"), std::string::npos) << run.out;
    run = run_tool(dir + "/p.asm --list /dev/stdout | cat");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("1000   41 42"), std::string::npos) << run.out;
}
