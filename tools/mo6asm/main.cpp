// mo6asm, the command-line assembler.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "assembler.h"
#include "expressions.h"
#include "app/output_file.h"
#include "output.h"

namespace {

void usage(std::FILE* to)
{
    std::fprintf(to,
        "Usage: mo6asm [options] SOURCE\n"
        "Assembles 6809 source in Motorola syntax, or in that of another assembler\n"
        "(--dialect). Outputs are written only when the\n"
        "whole program assembled without an error; errors read \"file:line: message\"\n"
        "and end with status 1. With no output option the source is only checked.\n"
        "\n"
        "Outputs (FILE - is standard output):\n");
    for (const OutputFormat& format : output_formats)
        std::fprintf(to, "  %-8s FILE    %s\n", format.flag, format.help);
    std::fprintf(to,
        "\n"
        "Options:\n"
        "  --base ADDR      first address of the --bin image (default: lowest byte)\n"
        "  --size N         length of the --bin image (default: up to the highest byte)\n"
        "  --fill BYTE      value of the image bytes nothing was assembled into (default $FF)\n"
        "  -I DIR           look for INCLUDE files in DIR too\n"
        "  -D NAME=VALUE    define a symbol before the first line\n"
        "  --dialect NAME   the assembler the source was written for (also OPT DIALECT=NAME):\n"
        "                   motorola (the default), as9, a09, lwasm or asm6809; see below\n"
        "  --operand-blanks operands may hold blanks next to operators and commas and\n"
        "                   inside parentheses (1 + 2, A , B); also OPT BLANKS / NOBLANKS\n"
        "  --left-to-right  binary operators without precedence, evaluated left to right\n"
        "                   (2+3*4 is 20); also OPT LTR / NOLTR\n"
        "  --help, --version\n"
        "\n"
        "Source: [label[:]] operation [operand] [comment]. Column 1 always holds a label,\n"
        "whatever its spelling (RTS or END there is a label); the operation comes after\n"
        "leading blanks; further right a label ends with ':'. Labels are case-sensitive,\n"
        "mnemonics, directives, macro names and registers are not. A line starting with\n"
        "'*' or ';' is a comment. The operand ends at the first blank outside a \"string\"\n"
        "or 'c character constant (blanks right after # or a comma, and around a\n"
        "comparison in a condition, are allowed: # 48, FCB 1, 2, IF X = 2); the rest of\n"
        "the line is comment, and so is anything after ';'.\n"
        "Local labels @name and 1$ belong to the span between two ordinary labels (EQU\n"
        "and SET names do not start a span) and to one macro call; .name is ordinary.\n"
        "A name may be defined twice with the same value.\n"
        "\n"
        "Directives: ORG addr, label EQU value (or label = value), label SET value (may be\n"
        "set again), SETDP page (empty: no direct page), FCB (.BYTE) bytes/\"strings\", FDB\n"
        "(.WORD) words, FCC /text/ (any delimiter; ,bytes may follow; other text after the\n"
        "closing delimiter is an error), FCS (bit 7 set on the last byte), FCN (a zero\n"
        "byte after), RMB n, FILL value,count, INCLUDE (LIB, USE) file, PUT addr (place\n"
        "the next bytes at addr, assembled for where they run; ORG ends it), PHASE addr\n"
        "... DEPHASE (run at addr, placed where they are), PRAGMA name,... (lwasm's:\n"
        "cescapes index0tonone pcaspcr condundefzero dollarlocal newsource, no... to undo;\n"
        "an unknown one is a warning), END [start].\n"
        "NAM TTL STTL OPT PAGE PAG SPC LIST NOLIST LLEN EJECT are accepted for the listing.\n"
        "ERR text fails the assembly with text, WARNING text prints it.\n"
        "Conditions: IF/IFNE expr, IFEQ, IFGT, IFGE, IFLT, IFLE (expr against zero),\n"
        "IFDEF/IFD, IFNDEF/IFND symbol or macro (defined above), ELSIF expr, ELSE, ENDIF\n"
        "or ENDC; they nest.\n"
        "Macros: name MACRO [param,...] ... ENDM, called as name arg,... (up to 16); in the\n"
        "body \\1..\\9 and {10}..{16} (also \\{n}) are the arguments, \\param a named one\n"
        "(a header may list \\1,\\2), \\0 the number of arguments, \\* all of them and \\@\n"
        "a number unique to the call. A macro is defined before its calls and may call\n"
        "other macros, not itself.\n"
        "\n"
        "Expressions are 32-bit. Precedence, from the tightest: unary - + ~ !, then * / %%,\n"
        "+ -, shifts << >> (also !< !>), < <= > >=, = == != <>, & (!.), ^ (!X), | (!+),\n"
        "&&, ||; parentheses group. Comparisons give 1 or 0.\n"
        "Numbers: decimal, $hex, 0xhex, %%binary, @octal; 'c' or 'c is a character (' and\n"
        "a blank is the blank); * is the line's address. 16-bit operands wrap modulo\n"
        "65536 ($1000-* at $F000 is $2000); 8-bit operands must fit in -128..255.\n"
        "\n"
        "Addressing: #imm, addr (direct when its high byte is the SETDP page), <addr\n"
        "(direct: outside the SETDP page, its low byte with a warning), >addr (extended),\n"
        "n,R with R = X Y U S (the smallest offset that fits, kept as written: 0,R is the\n"
        "5-bit zero offset, [0,R] the 8-bit one, ,R none; <n,R 8-bit, >n,R 16-bit, <<n,R\n"
        "5-bit), A,R B,R D,R, ,R+ ,R++ ,-R ,--R (0,R+ too), n,PC (n is the offset),\n"
        "label,PCR (the offset to label), [...] indirect, [addr].\n"
        "PSHS/PULS/PSHU/PULU take a register list or #mask; TFR/EXG two registers.\n"
        "BHS, BLO, LSL(A/B) are accepted for BCC, BCS, ASL(A/B), and the 6800 forms: CPX,\n"
        "LDAA LDAB STAA STAB ORAA ORAB, CLC CLI CLV SEC SEI SEV (ANDCC/ORCC), DES DEX INS\n"
        "INX, and INY DEY (LEA), PSHA PSHB PULA PULB, TAP TPA TSX TXS (TFR), WAI (CWAI\n"
        "#$FF), and as two instructions ABA CBA SBA (PSHS B; ADDA/CMPA/SUBA ,S+), TAB TBA\n"
        "(TFR; TSTA).\n"
        "\n"
        "Dialects set as a group the rules in which assemblers differ:\n"
        "  motorola  operands end at a blank, precedence, zero offsets kept, n,PC the\n"
        "            offset n, errors for undefined names in conditions and 8-bit values\n"
        "            out of range, local labels @x 1$.\n"
        "  as9       left to right; n,PC PC-relative; 8-bit values out of range give\n"
        "            their low byte with a warning; LSR alone is LSR <$00, with a warning.\n"
        "  a09       numeric local labels: 1 defined again and again, 1B and 1F the\n"
        "            nearest back and forth.\n"
        "  lwasm     names holding @ ? $ are local to a block that an ordinary label, a\n"
        "            blank line or a file ends; a written 0 offset kept, a name worth 0\n"
        "            gives none; PRAGMA cescapes, pcaspcr, condundefzero; *PRAGMA too.\n"
        "  asm6809   blanks inside expressions, C escapes in strings, zero offsets\n"
        "            dropped, forward references as short as they can be, no direct\n"
        "            page before SETDP, n,PC PC-relative, undefined names false in\n"
        "            conditions, numeric labels with 1B/1F and ! with < and >.\n"
        "Without a dialect, a line another dialect reads to other bytes is warned of\n"
        "(\"two readings\"): text after a blank that would continue the operand, an\n"
        "expression whose value left to right differs, a string with C escapes.\n");
}

bool parse_number(const std::string& text, std::int64_t low, std::int64_t high, std::uint32_t& out)
{
    try {
        const Value v = evaluate(text, {[](std::string_view name) { return Value{0, false, std::string(name)}; }, 0});
        if (!v.known || v.number < low || v.number > high)
            return false;
        out = static_cast<std::uint32_t>(v.number);
        return true;
    } catch (const AsmError&) {
        return false;
    }
}

int fail_usage(const std::string& message)
{
    std::fprintf(stderr, "mo6asm: %s\n", message.c_str());
    usage(stderr);
    return 2;
}

struct Output {
    const OutputFormat* format;
    std::string path;
    std::string data;
    OutputFile file; // "-" is standard output and has none
};

// Refuses an output that would overwrite one of the files read: the same
// file under another spelling, or through a link, is the same device and
// inode.
bool overwrites_an_input(const Output& out, const std::vector<std::string>& inputs)
{
    FileIdentity output;
    if (out.path == "-" || !file_identity(out.path, output))
        return false;
    for (const std::string& input : inputs) {
        FileIdentity read;
        if (file_identity(input, read) && read.device == output.device && read.inode == output.inode) {
            std::fprintf(stderr, "mo6asm: cannot write %s: it is the input %s\n", out.path.c_str(), input.c_str());
            return true;
        }
    }
    return false;
}

void discard_outputs(std::vector<Output>& outputs)
{
    for (Output& out : outputs)
        abandon_output(out.file);
}

bool failed(std::vector<Output>& outputs, const Output& out, int error)
{
    std::fprintf(stderr, "mo6asm: cannot write %s: %s\n", out.path.c_str(), output_error_text(error));
    discard_outputs(outputs);
    return false;
}

// Every output or none: all are written (a regular file under a temporary
// name beside it, a device or pipe directly) before the first rename.
int write_outputs(std::vector<Output>& outputs, const std::vector<std::string>& inputs)
{
    for (const Output& out : outputs)
        if (overwrites_an_input(out, inputs))
            return 1;
    for (Output& out : outputs) {
        if (out.path == "-")
            continue;
        if (!open_output(out.file, out.path))
            return failed(outputs, out, errno), 1;
        if (!out.file.temporary.empty() &&
            std::fwrite(out.data.data(), 1, out.data.size(), out.file.stream) != out.data.size())
            return failed(outputs, out, errno ? errno : EIO), 1;
    }
    for (Output& out : outputs) {
        std::FILE* f = out.path == "-" ? stdout : out.file.temporary.empty() ? out.file.stream : nullptr;
        if (f && (std::fwrite(out.data.data(), 1, out.data.size(), f) != out.data.size() || std::fflush(f) != 0))
            return failed(outputs, out, errno ? errno : EIO), 1;
    }
    int status = 0;
    for (Output& out : outputs)
        if (out.path != "-" && !finish_output(out.file)) {
            std::fprintf(stderr, "mo6asm: cannot write %s: %s\n", out.path.c_str(), output_error_text(errno));
            status = 1;
        }
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    AssembleOptions options;
    OutputOptions output_options;
    std::vector<Output> outputs;
    std::string source;

    for (std::size_t k = 0; k < args.size(); ++k) {
        const std::string& a = args[k];
        auto value = [&](std::string& into) {
            if (k + 1 >= args.size())
                return false;
            into = args[++k];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            usage(stdout);
            return 0;
        }
        if (a == "--version") {
            std::printf("mo6asm %s\n", MO6_VERSION);
            return 0;
        }
        const OutputFormat* format = nullptr;
        for (const OutputFormat& f : output_formats)
            if (a == f.flag)
                format = &f;
        if (format) {
            if (!value(v) || v.empty())
                return fail_usage(a + " needs a file name");
            for (const Output& other : outputs)
                if (other.path == v && v != "-")
                    return fail_usage(v + " is given for two outputs");
            outputs.push_back({format, v, {}, {}});
        } else if (a == "--base" || a == "--size" || a == "--fill") {
            std::uint32_t n;
            const bool is_fill = a == "--fill";
            if (!value(v) || !parse_number(v, 0, is_fill ? 0xFF : 0x10000, n))
                return fail_usage("bad value for " + a);
            if (a == "--base")
                output_options.base = n;
            else if (a == "--size")
                output_options.size = n;
            else
                output_options.fill = static_cast<std::uint8_t>(n);
        } else if (a == "--dialect") {
            if (!value(v) || !dialect_named(v))
                return fail_usage("--dialect takes motorola, as9, a09, lwasm or asm6809");
            options.dialect = dialect_named(v);
        } else if (a == "--operand-blanks") {
            options.operand_blanks = true;
        } else if (a == "--left-to-right") {
            options.left_to_right = true;
        } else if (a == "-I") {
            if (!value(v))
                return fail_usage("-I needs a directory");
            options.include_dirs.push_back(v);
        } else if (a == "-D") {
            std::uint32_t n = 1;
            if (!value(v))
                return fail_usage("-D needs NAME=VALUE");
            const auto eq = v.find('=');
            const std::string name = v.substr(0, eq);
            if (name.empty() || !symbol_start(name[0]) ||
                (eq != std::string::npos && !parse_number(v.substr(eq + 1), -0x80000000LL, 0xFFFFFFFFLL, n)))
                return fail_usage("bad definition '" + v + "'");
            options.defines[name] = static_cast<std::int32_t>(n);
        } else if (!a.empty() && a[0] == '-') {
            return fail_usage("unknown option " + a);
        } else if (source.empty()) {
            source = a;
        } else {
            return fail_usage("more than one source file");
        }
    }
    if (source.empty())
        return fail_usage("no source file");

    const Assembly assembly = assemble_file(source, options);
    for (const std::string& warning : assembly.warnings)
        std::fprintf(stderr, "%s\n", warning.c_str());
    if (assembly.more_warnings)
        std::fprintf(stderr, "mo6asm: %zu more warnings\n", assembly.more_warnings);
    for (const std::string& error : assembly.errors)
        std::fprintf(stderr, "%s\n", error.c_str());
    if (assembly.more_errors)
        std::fprintf(stderr, "mo6asm: %zu more errors\n", assembly.more_errors);
    if (!assembly.ok())
        return 1;

    output_options.source = source;
    for (Output& out : outputs) {
        std::string error;
        output_options.output = out.path;
        if (!out.format->write(assembly, output_options, out.data, error)) {
            std::fprintf(stderr, "mo6asm: %s: %s\n", out.path.c_str(), error.c_str());
            return 1;
        }
    }
    return write_outputs(outputs, assembly.inputs);
}
