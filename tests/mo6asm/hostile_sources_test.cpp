// Sources that try to make mo6asm run without end or keep without limit:
// each ends with an error, and only the first messages are kept.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "assembler.h"
#include "support.h"

TEST(Mo6asmHostile, AFileBeingIncludedIsNotIncludedAgain)
{
    const std::string dir = temp_dir();
    // Three includes of itself would multiply at each level if followed.
    write_file(dir + "/self.asm", std::string(" NOP\n INCLUDE self.asm\n INCLUDE ./self.asm\n INCLUDE " + dir + "/self.asm\n"));
    write_file(dir + "/a.asm", std::string(" ORG $2000\n INCLUDE b.inc\n NOP\n"));
    write_file(dir + "/b.inc", std::string(" INCLUDE a.asm\n"));
    // The same file twice side by side, or down two branches, is fine.
    write_file(dir + "/twice.asm", std::string(" ORG $2000\n INCLUDE one.inc\n INCLUDE one.inc\n INCLUDE two.inc\n"));
    write_file(dir + "/two.inc", std::string(" INCLUDE one.inc\n"));
    write_file(dir + "/one.inc", std::string(" FCB 7\n"));

    const Assembly self = assemble_file(dir + "/self.asm");
    ASSERT_EQ(self.errors.size(), 3u);
    EXPECT_EQ(self.errors[0], dir + "/self.asm:2: 'self.asm' is included within itself");
    EXPECT_EQ(self.errors[1], dir + "/self.asm:3: './self.asm' is included within itself");
    EXPECT_EQ(self.errors[2], dir + "/self.asm:4: '" + dir + "/self.asm' is included within itself");
    const Assembly loop = assemble_file(dir + "/a.asm");
    ASSERT_EQ(loop.errors.size(), 1u);
    EXPECT_EQ(loop.errors[0], dir + "/b.inc:1: 'a.asm' is included within itself");
    const Assembly twice = assemble_file(dir + "/twice.asm");
    ASSERT_TRUE(twice.ok()) << twice.errors[0];
    EXPECT_EQ(twice.ranges.back().end, 0x2003u);
    // An in-memory source may not include its own name either.
    const Assembly named = assemble_source(" INCLUDE mine.asm\n", "mine.asm");
    ASSERT_EQ(named.errors.size(), 1u);
    EXPECT_EQ(named.errors[0], "mine.asm:1: 'mine.asm' is included within itself");
}

TEST(Mo6asmHostile, IncludesThatMultiplyStopAtTheLineBudget)
{
    // Each file includes the next twice: 2^15 copies of the last one.
    const std::string dir = temp_dir();
    for (int k = 0; k < 15; ++k) {
        std::string text;
        for (int copy = 0; copy < 2; ++copy)
            text.append(" INCLUDE f").append(std::to_string(k + 1)).append(".inc\n");
        write_file(dir + "/f" + std::to_string(k) + ".inc", text);
    }
    write_file(dir + "/f15.inc", std::string(40, '\n'));
    const Assembly a = assemble_file(dir + "/f0.inc");
    ASSERT_FALSE(a.ok());
    EXPECT_NE(a.errors.back().find("lines assembled: INCLUDEs or macros expand without end"), std::string::npos)
        << a.errors.back();
}

TEST(Mo6asmHostile, OnlyTheFirstMessagesAreKept)
{
    std::string source;
    for (int k = 0; k < 5000; ++k)
        source += " BOGUS\n TFR A,X\n";
    const Assembly a = assemble_source(source, "t.asm");
    ASSERT_EQ(a.errors.size(), max_kept_messages);
    EXPECT_EQ(a.more_errors, 5000 - max_kept_messages);
    EXPECT_EQ(a.errors.back(), "t.asm:199: unknown mnemonic 'BOGUS'");
    ASSERT_EQ(a.warnings.size(), max_kept_messages);
    EXPECT_EQ(a.more_warnings, 5000 - max_kept_messages);
}

TEST(Mo6asmHostile, MacrosThatMultiplyStopAtTheLineBudget)
{
    // m9 expands m8 ten times, and so on down: 10^9 lines if followed.
    std::string source = "m0 MACRO\n NOP\n ENDM\n";
    for (int k = 1; k < 10; ++k) {
        source.append("m").append(std::to_string(k)).append(" MACRO\n");
        for (int copy = 0; copy < 10; ++copy)
            source.append(" m").append(std::to_string(k - 1)).append("\n");
        source.append(" ENDM\n");
    }
    const Assembly a = assemble_source(source + " m9\n", "t.asm");
    ASSERT_FALSE(a.ok());
    EXPECT_NE(a.errors.back().find("lines assembled: INCLUDEs or macros expand without end"), std::string::npos)
        << a.errors.back();
}

TEST(Mo6asmHostile, LongArgumentsRepeatedInAMacroStopAtTheTextBudget)
{
    // 200 copies of a 64 KB argument per line, 50 lines per call: 640 MB a
    // call if expanded.
    std::string source = "m MACRO\n";
    for (int line = 0; line < 50; ++line) {
        source += " FCB 0";
        for (int k = 0; k < 200; ++k)
            source += "+\\1";
        source += "\n";
    }
    source += " ENDM\n m " + std::string(65536, '1') + "\n";
    const Assembly a = assemble_source(source, "t.asm");
    ASSERT_FALSE(a.ok());
    EXPECT_EQ(a.errors[0], "t.asm:53: macro expansions pass 64 MiB of text");
}

TEST(Mo6asmHostile, CallsAfterTheTextBudgetFailAtOnce)
{
    // A macro whose one line is 1 MB, called 100000 times: once the budget
    // is spent, each call used to copy its whole line before failing (47 s
    // and more). The child is stopped if it runs past the bound.
    std::string source = "m MACRO\n NOP ;" + std::string(1 << 20, 'x') + "\n ENDM\n";
    for (int k = 0; k < 100000; ++k)
        source += " m\n";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        alarm(30);
        const Assembly a = assemble_source(source, "t.asm");
        // The budget spans the passes: the last one fails from its first call.
        const bool expected = !a.errors.empty() && a.errors[0] == "t.asm:4: macro expansions pass 64 MiB of text" &&
                              a.more_errors + a.errors.size() == 100000;
        _exit(expected ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_FALSE(WIFSIGNALED(status)) << "stopped by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(Mo6asmHostile, MessagesQuoteOnlyTheStartOfLongText)
{
    std::string terms;
    for (int k = 0; k < 100000; ++k)
        terms += "+1*2";
    const Assembly order = assemble_source(" ORG $2000\n FDB 1" + terms + "\n", "t.asm");
    ASSERT_EQ(order.warnings.size(), 1u);
    EXPECT_LT(order.warnings[0].size(), 300u);
    EXPECT_NE(order.warnings[0].find("+1*2...' is 200001 with precedence"), std::string::npos) << order.warnings[0];
    const Assembly bad = assemble_source(" ORG $2000\n FDB 1)" + terms + "\n", "t.asm");
    ASSERT_EQ(bad.errors.size(), 1u);
    EXPECT_LT(bad.errors[0].size(), 100u) << bad.errors[0].substr(0, 200);
}
