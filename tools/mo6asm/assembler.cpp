// The line driver of mo6asm: labels, directives, macros, conditions and the passes.
#include "assembler.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>

#include "pass.h"

namespace {

constexpr int max_include_depth = 16;
constexpr off_t max_source_bytes = 16 << 20;
// Lines met over all passes, counting each line of an included file or a
// macro every time it is assembled: far more than any real program needs,
// and few enough that a source which expands without end stops within a
// second.
constexpr std::size_t max_lines_assembled = 300000;
constexpr std::size_t max_macro_text = 64 << 20; // bytes of expanded macro lines, over all passes
constexpr int max_passes = 64; // each pass resolves one more link of an EQU chain
constexpr int max_shrinking_passes = 8;

// Source files read once for all passes; a file that cannot be read maps
// to no lines and the reason.
struct SourceFile {
    std::shared_ptr<const std::vector<std::string>> lines;
    std::string error; // "No such file or directory", "not a regular file"...
};
using FileCache = std::map<std::string, SourceFile>;

std::shared_ptr<const std::vector<std::string>> split_lines(const std::string& text)
{
    auto lines = std::make_shared<std::vector<std::string>>();
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string_view line(text.data() + start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines->emplace_back(line);
        start = end + 1;
    }
    return lines;
}

// Only a regular file is read (a FIFO or a device could block or never
// end), and at most max_source_bytes of it.
SourceFile load_source(const std::string& path)
{
    SourceFile source;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        source.error = std::strerror(errno);
        return source;
    }
    struct stat st {};
    std::string text;
    if (::fstat(fd, &st) != 0) {
        source.error = std::strerror(errno);
    } else if (S_ISDIR(st.st_mode)) {
        source.error = std::strerror(EISDIR);
    } else if (!S_ISREG(st.st_mode)) {
        source.error = "not a regular file";
    } else if (st.st_size > max_source_bytes) {
        source.error = "larger than " + std::to_string(max_source_bytes >> 20) + " MiB";
    } else {
        text.resize(static_cast<std::size_t>(st.st_size));
        std::size_t done = 0;
        while (done < text.size()) {
            const ssize_t n = ::read(fd, text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                source.error = std::strerror(errno);
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        text.resize(done); // a file cut short while read is taken as it was
    }
    ::close(fd);
    if (source.error.empty())
        source.lines = split_lines(text);
    return source;
}

const SourceFile& read_source(FileCache& cache, const std::string& path)
{
    if (auto found = cache.find(path); found != cache.end())
        return found->second;
    return cache[path] = load_source(path);
}

// The name a file is known by while it is being included, the same for
// every spelling of its path.
std::string file_identity(const std::string& path)
{
    std::error_code error;
    const auto canonical = std::filesystem::weakly_canonical(path, error);
    return error ? std::filesystem::path(path).lexically_normal().string() : canonical.string();
}

bool is_space(char c)
{
    return c == ' ' || c == '\t';
}

// With blanks allowed in operands, characters that may not end one: after
// (or before) one of them a blank belongs to the expression, as in "1 + 2"
// or "A, B".
bool joins(char c)
{
    return std::string_view("+-*/%&|^~<>,(=[").find(c) != std::string_view::npos;
}

// Steps over the string or character constant that starts at text[i], if
// any, leaving i on its last character: "..." up to the closing quote (past
// \" with `escapes`), 'c and 'c' (c may be a blank).
bool skip_quoted(std::string_view text, std::size_t& i, bool escapes = false)
{
    if (text[i] == '"') {
        std::size_t close = i + 1;
        while (close < text.size() && text[close] != '"')
            close += escapes && text[close] == '\\' ? 2 : 1;
        i = close >= text.size() ? text.size() - 1 : close;
        return true;
    }
    if (text[i] == '\'') {
        if (i + 1 < text.size())
            ++i;
        if (i + 1 < text.size() && text[i + 1] == '\'')
            ++i;
        return true;
    }
    return false;
}

bool comparison_char(char c)
{
    return c == '=' || c == '<' || c == '>' || c == '!';
}

// How the operand field ends.
struct FieldRules {
    bool blanks = false;      // blanks next to operators and commas, or inside parentheses, belong to it
    bool comparisons = false; // a condition: blanks around = <> < > <= >= != belong to it
    bool escapes = false;     // \" does not close a string
};

// The operand field of `rest` (the text after the operation). In the
// Motorola way it ends at the first blank outside a string or character
// constant, or at a ';': whatever follows is comment. Blanks right after a
// leading '#' ("# 48") or a comma ("1, 2") still belong to it. With
// `blanks`, a blank next to an operator or comma, or inside parentheses, is
// kept instead.
std::string_view operand_field(std::string_view rest, FieldRules rules)
{
    const bool blanks = rules.blanks;
    int depth = 0;
    std::size_t end = 0;
    std::size_t i = 0;
    if (!rest.empty() && rest[0] == '#') {
        i = 1;
        while (i < rest.size() && is_space(rest[i]))
            ++i;
        end = 1;
    }
    for (; i < rest.size(); ++i) {
        const char c = rest[i];
        if (skip_quoted(rest, i, rules.escapes)) {
        } else if (c == ';') {
            break;
        } else if (is_space(c)) {
            std::size_t next = i;
            while (next < rest.size() && is_space(rest[next]))
                ++next;
            const char before = end ? rest[end - 1] : ',';
            const char after = next < rest.size() ? rest[next] : '\0';
            const bool continues =
                next < rest.size() && after != ';' &&
                ((end && before == ',') ||
                 (rules.comparisons && (comparison_char(before) || comparison_char(after))) ||
                 (blanks && (depth > 0 || joins(before) || joins(after))));
            if (!continues)
                break;
            i = next - 1;
            continue;
        } else if (c == '(' || c == '[') {
            ++depth;
        } else if (c == ')' || c == ']') {
            --depth;
        }
        end = i + 1;
    }
    return rest.substr(0, end);
}

bool listed_in(std::string_view op, std::span<const std::string_view> names)
{
    return std::find(names.begin(), names.end(), op) != names.end();
}

// C's escapes: \n \r \t \0 \a \b \f \v \e \\ \" \', \xHH and octal
// \ooo; any other character after a backslash stands for itself.
std::string unescape(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char c = text[++i];
        auto digits = [&](int base, int most) {
            int n = 0, taken = 0;
            while (taken < most && i + 1 < text.size()) {
                const char d = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i + 1])));
                const int v = d >= '0' && d <= '9' ? d - '0' : d >= 'a' && d <= 'f' ? d - 'a' + 10 : 99;
                if (v >= base)
                    break;
                n = n * base + v;
                ++taken;
                ++i;
            }
            return static_cast<char>(n);
        };
        switch (c) {
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'a': out += '\a'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'v': out += '\v'; break;
        case 'e': out += '\x1B'; break;
        case 'x': out += digits(16, 2); break;
        default:
            if (c >= '0' && c <= '7') {
                --i;
                out += digits(8, 3);
            } else {
                out += c;
            }
        }
    }
    return out;
}

bool all_digits(std::string_view text)
{
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// Directives whose operand is free text, for the listing only.
constexpr std::string_view listing_directives[] = {"NAM", "NAME", "TTL", "STTL", "PAGE", "PAG", "SPC",
                                                   "LIST", "NOLIST", "NOL", "LLEN", "EJECT"};
// IF and its kin, and the lines that close or turn their branches.
constexpr std::string_view condition_directives[] = {"IF",    "IFNE",   "IFEQ", "IFGT", "IFGE",  "IFLT",
                                                     "IFLE",  "IFDEF",  "IFD",  "IFNDEF", "IFND", "ELSE",
                                                     "ELSIF", "ENDIF",  "ENDC"};
constexpr std::string_view other_directives[] = {
    "ORG",   "EQU",     "SET",   "SETDP",   "FCB",   "FDB",    "FCC",   "FCS",   "FCN",     "RMB",
    "FILL",  "INCLUDE", "LIB",   "USE",     "END",   "OPT",    "MACRO", "ENDM",  "ERR",     "WARNING",
    "PRAGMA", "PUT",    "PHASE", "DEPHASE", ".BYTE", ".WORD",  ".DB",   ".DW",   ".ASCII", ".ASCIZ"};

bool is_condition_line(const std::string& op)
{
    return !op.empty() && (op[0] == 'I' || op[0] == 'E') && listed_in(op, condition_directives);
}

bool is_directive(const std::string& op)
{
    return listed_in(op, other_directives) || listed_in(op, listing_directives) ||
           listed_in(op, condition_directives);
}

// The fields of a source line: [label[:]] [operation [operand and comment]].
struct Fields {
    std::string label;
    std::string op; // upper case; "EQU" for "="; empty for a label alone or a comment
    std::string_view rest;
};

// How names are spelled: lwasm's '@' '?' '$' inside names, numeric labels.
struct NameRules {
    bool extended = false;
    bool numeric = false;
    bool anonymous = false;
};

Fields fields(std::string_view s, NameRules names = {})
{
    Fields f;
    if (s.empty() || s[0] == '*' || s[0] == ';')
        return f;
    std::size_t i = 0;
    auto at = [&](char c) { return i < s.size() && s[i] == c; };
    auto word = [&] {
        const std::size_t start = i;
        while (i < s.size() && name_char(s[i], names.extended))
            ++i;
        return std::string(s.substr(start, i - start));
    };
    // A label: a symbol, or a local label (@name, .name, 1$).
    auto label = [&]() -> std::string {
        const std::size_t start = i;
        if (at('@'))
            ++i;
        else if (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
            while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
                ++i;
            if (names.numeric && (i == s.size() || is_space(s[i]) || at(':')))
                return std::string(s.substr(start, i - start));
            if (!at('$')) {
                i = start;
                return {};
            }
            return std::string(s.substr(start, ++i - start));
        }
        if (names.anonymous && at('!') && (i + 1 == s.size() || is_space(s[i + 1]))) {
            ++i;
            return "0";
        }
        if (i >= s.size() || !symbol_start(s[i])) {
            i = start;
            return {};
        }
        word();
        return std::string(s.substr(start, i - start));
    };
    auto skip_spaces = [&] {
        while (i < s.size() && is_space(s[i]))
            ++i;
    };
    if (!is_space(s[0])) {
        // Column 1 holds a label, whatever its spelling: an operation starts
        // after leading blanks.
        f.label = label();
        if (f.label.empty() || (i < s.size() && !is_space(s[i]) && !at(':') && !at('=') && !at(';')))
            throw AsmError{"bad label"};
        if (at(':'))
            ++i;
    }
    skip_spaces();
    if (f.label.empty()) {
        // Further right, a label is a word ended by ':'.
        const std::size_t start = i;
        std::string name = label();
        if (!name.empty() && at(':')) {
            f.label = std::move(name);
            ++i;
            skip_spaces();
        } else {
            i = start;
        }
        if (f.label.empty() && at('*')) // an indented comment line
            return f;
    }
    if (at('=')) {
        ++i;
        f.op = "EQU";
    } else if (i < s.size() && !at(';')) {
        if (!symbol_start(s[i]))
            throw AsmError{"bad operation '" + excerpt(s.substr(i)) + "'"};
        f.op = upper(word());
        if (i < s.size() && !is_space(s[i]) && !at(';'))
            throw AsmError{"bad operation '" + excerpt(f.op + std::string(s.substr(i))) + "'"};
    }
    skip_spaces();
    f.rest = s.substr(i);
    return f;
}

struct Macro {
    std::vector<std::string> params; // named parameters, in order
    std::vector<std::string> lines;  // the body, as written
    std::string file;
    int line = 0; // of the MACRO line
};

// One IF being assembled: whether its current branch assembles, and whether
// a branch of it already did (or it lies in a skipped one).
struct Condition {
    bool active;
    bool decided;
    bool in_else = false;
};

constexpr int max_macro_depth = 16;
constexpr std::size_t max_macro_arguments = 16; // \1..\9, then {10}..{16}

// Fields of a line that may not be assembled (a macro body, a skipped
// branch): only its operation matters, and a line that does not parse has
// none.
Fields loose_fields(std::string_view text, NameRules names)
{
    try {
        return fields(text, names);
    } catch (const AsmError&) {
        return {};
    }
}

struct Driver {
    const AssembleOptions& options;
    FileCache& cache;
    Pass& pass;
    int include_depth = 0;
    std::vector<std::string> including{}; // the identities of the files being read, outermost first
    std::size_t* lines_left = nullptr;  // of max_lines_assembled, over all passes
    std::size_t* text_left = nullptr;   // of max_macro_text, over all passes
    std::map<std::string, Macro> macros{}; // by upper-case name
    std::optional<std::pair<std::string, Macro>> recording{}; // the macro being defined
    int record_depth = 0;               // MACRO lines inside its body
    std::vector<Condition> conditions{};
    std::size_t conditions_base = 0;    // of the file or macro being read
    std::vector<std::string> expanding{}; // macros being expanded, outermost first
    int expansions = 0;                 // macro calls so far in this pass

    std::int64_t known_value(std::string_view text, std::int64_t low, std::int64_t high, const char* what)
    {
        const Value v = evaluate(text, expression_context(pass));
        if (!v.known)
            throw AsmError{"undefined symbol '" + v.undefined + "'"};
        if (v.number < low || v.number > high)
            throw AsmError{"value " + hex(v.number) + " out of range for " + what};
        return v.number;
    }

    NameRules names() const
    {
        return {pass.rules.lwasm_locals, pass.rules.numeric_labels, pass.rules.anonymous};
    }
    FieldRules field_rules(bool comparisons = false) const
    {
        return {pass.rules.operand_blanks, comparisons, pass.rules.c_escapes};
    }
    std::string_view operand_of(std::string_view rest, bool comparisons = false) const
    {
        return operand_field(rest, field_rules(comparisons));
    }

    // Defines a label or an EQU name; `opens_scope` for an ordinary label on
    // a line of code or data, which starts a new scope of local labels. A
    // name given the same value again is no fault.
    void define(const std::string& name, std::int64_t value, bool opens_scope = false)
    {
        if (pass.rules.numeric_labels && all_digits(name)) {
            // The k-th label of a number in this pass: 1B and 1F find it by k.
            const int k = pass.numeric_seen[name]++;
            pass.symbols[name + "#" + std::to_string(k)] = value;
            return;
        }
        const auto [at, added] = pass.symbols.emplace(symbol_key(pass, name), value);
        if (!added && at->second != value)
            throw AsmError{"symbol '" + name + "' defined twice"};
        if (opens_scope && !is_local_label(name, pass.rules.lwasm_locals, pass.rules.dollar_local))
            pass.scope = name;
    }

    // The bytes of a string's text, with C escapes when the dialect reads
    // them; without a dialect, a backslash that an escape would change is
    // warned of.
    void string_bytes(std::string_view text)
    {
        const bool has_escape = text.find('\\') != std::string_view::npos;
        if (pass.rules.c_escapes && has_escape) {
            for (char c : unescape(text))
                emit(pass, static_cast<std::uint8_t>(c));
            return;
        }
        if (has_escape && pass.warn_escapes && unescape(text) != text)
            warn(pass, "two readings: \"" + excerpt(text) +
                           "\" is taken as written; with C escapes (PRAGMA cescapes, --dialect asm6809) "
                           "its bytes differ");
        for (char c : text)
            emit(pass, static_cast<std::uint8_t>(c));
    }

    void data_bytes(std::string_view operand)
    {
        if (operand.empty())
            throw AsmError{"missing operand"};
        for (std::string_view item : split_operands(operand, pass.rules.c_escapes)) {
            if (item.size() >= 2 && item.front() == '"') {
                std::size_t close = 0;
                skip_quoted(item, close, pass.rules.c_escapes);
                if (close == item.size() - 1 && item.back() == '"') {
                    string_bytes(item.substr(1, item.size() - 2));
                    continue;
                }
            }
            emit(pass, byte_of(pass, evaluate(item, expression_context(pass)), "8 bits"));
        }
    }

    // FCC /text/ with any delimiter, optionally followed by ",more,bytes";
    // FCS sets bit 7 of the last byte, FCN adds a zero byte.
    void fcc(const std::string& op, std::string_view rest)
    {
        rest = trim(rest);
        if (rest.empty())
            throw AsmError{"missing string"};
        const std::size_t first = pass.emitted;
        const char delimiter = rest[0];
        std::size_t close = 1;
        while (close < rest.size() && rest[close] != delimiter)
            close += pass.rules.c_escapes && rest[close] == '\\' ? 2 : 1;
        if (close >= rest.size())
            throw AsmError{"missing closing " + std::string(1, delimiter)};
        string_bytes(rest.substr(1, close - 1));
        std::string_view more = rest.substr(close + 1);
        if (pass.rules.operand_blanks && trim(more).starts_with(','))
            more = trim(more); // "text" , 13 where blanks may stand in operands
        if (!more.empty() && more[0] == ',')
            data_bytes(operand_of(more.substr(1)));
        else if (!more.empty() && !is_space(more[0]) && more[0] != ';')
            throw AsmError{"text after the closing " + std::string(1, delimiter) + ": '" +
                           excerpt(operand_of(more)) + "'"};
        if (op == "FCS" && pass.emitted > first) {
            const std::uint32_t last = (pass.pc - 1 + static_cast<std::uint32_t>(pass.put_offset)) & 0xFFFF;
            pass.out.bytes[last] |= 0x80;
            if (pass.listed && !pass.listed->bytes.empty())
                pass.listed->bytes.back() |= 0x80;
        }
        if (op == "FCN" || op == ".ASCIZ")
            emit(pass, 0);
    }

    // INCLUDE "name", <name> or name: a quoted name may hold blanks, a bare
    // one ends at the first blank, and what follows is comment.
    void include(std::string_view rest)
    {
        rest = trim(rest);
        std::string name;
        const char close = rest.empty() ? 0 : rest[0] == '"' ? '"' : rest[0] == '<' ? '>' : 0;
        if (close) {
            const auto end = rest.find(close, 1);
            if (end == std::string_view::npos)
                throw AsmError{std::string("missing closing ") + close};
            name = rest.substr(1, end - 1);
        } else {
            name = rest.substr(0, std::min(rest.find_first_of(" \t;"), rest.size()));
        }
        if (name.empty())
            throw AsmError{"missing file name"};
        if (include_depth >= max_include_depth)
            throw AsmError{"INCLUDE nested too deeply"};
        std::vector<std::string> candidates;
        const std::filesystem::path here = std::filesystem::path(pass.file).parent_path();
        candidates.push_back(std::filesystem::path(name).is_absolute() ? name : (here / name).string());
        for (const std::string& dir : options.include_dirs)
            candidates.push_back((std::filesystem::path(dir) / name).string());
        std::string reason = std::strerror(ENOENT);
        for (const std::string& path : candidates) {
            const SourceFile& source = read_source(cache, path);
            if (!source.lines) {
                // The reason of the first file that exists in some form.
                if (source.error != std::strerror(ENOENT) && reason == std::strerror(ENOENT))
                    reason = source.error;
                continue;
            }
            const std::string identity = file_identity(path);
            for (const std::string& open : including)
                if (open == identity)
                    throw AsmError{"'" + name + "' is included within itself"};
            const auto lines = source.lines;
            const std::string file = pass.file;
            const int line = pass.line;
            including.push_back(identity);
            ++include_depth;
            new_block();
            run(path, *lines);
            new_block();
            --include_depth;
            including.pop_back();
            pass.file = file;
            pass.line = line;
            return;
        }
        throw AsmError{"cannot open include file '" + name + "': " + reason};
    }

    // lwasm: each file and each stretch between blank lines is a block of
    // its own for local labels.
    void new_block()
    {
        if (pass.rules.lwasm_locals)
            pass.scope = "#" + std::to_string(++pass.blocks);
    }

    void set_dialect(Dialect dialect)
    {
        pass.rules = dialect_rules(dialect);
        pass.warn_blanks = pass.warn_order = pass.warn_escapes = false;
        pass.shrink = pass.rules.shortest && pass.number <= max_shrinking_passes;
        pass.dp = pass.rules.direct_page;
    }

    // lwasm's pragmas; false for one mo6asm does not know.
    bool pragma(std::string_view name)
    {
        std::string p = upper(name);
        const bool off = p.starts_with("NO") && p != "NOLIST" && p != "NOLISTCODE";
        if (off)
            p.erase(0, 2);
        if (p == "CESCAPES") {
            pass.rules.c_escapes = !off;
            pass.warn_escapes = false;
        } else if (p == "INDEX0TONONE") {
            pass.rules.zero_offset = off ? ZeroOffset::kept : ZeroOffset::literal;
        } else if (p == "PCASPCR") {
            pass.rules.pc_relative = !off;
        } else if (p == "CONDUNDEFZERO") {
            pass.rules.undefined_false = !off;
        } else if (p == "DOLLARLOCAL" || p == "DOLLARNOTLOCAL") {
            pass.rules.dollar_local = off == (p == "DOLLARNOTLOCAL");
        } else if (p == "NEWSOURCE") {
            pass.rules.operand_blanks = !off;
            pass.warn_blanks = false;
        } else if (p == "6809" || p == "6800COMPAT" || p == "LIST" || p == "NOLIST" || p == "NOLISTCODE" ||
                   p == "FORWARDREFMAX" || p == "OPERANDSIZEWARNING" || p == "EXPORT" || p == "SYMBOLCASE") {
            // Listings and object files: nothing that changes the bytes here.
        } else {
            return false;
        }
        return true;
    }

    void directive(const std::string& op, const std::string& label, std::string_view rest)
    {
        const std::string_view operand = operand_of(rest);
        ListingLine& listed = *pass.listed;
        if (op == "EQU" || op == "SET") {
            if (label.empty())
                throw AsmError{op + " needs a label"};
            const Value v = evaluate(operand, expression_context(pass));
            listed.value = v.number;
            if (!check_known(pass, v))
                return;
            if (op == "SET")
                pass.symbols[symbol_key(pass, label)] = v.number;
            else
                define(label, v.number);
            return;
        }
        if (!label.empty() && op != "ORG")
            define(label, pass.pc, true);
        listed.show_address = op == "FCB" || op == "FDB" || op == "FCC" || op == "FCS" || op == "FCN" ||
                              op == "RMB" || op == "FILL" || op.starts_with(".");
        if (op == "ORG") {
            pass.pc = static_cast<std::uint32_t>(known_value(operand, 0, 0xFFFF, "ORG"));
            pass.put_offset = 0;
            listed.address = pass.pc;
            listed.show_address = true;
            if (!label.empty())
                define(label, pass.pc, true);
        } else if (op == "PUT") {
            // The code that follows is placed at the address given and still
            // assembled for the address it runs at.
            const auto at = known_value(operand, 0, 0xFFFF, "PUT");
            pass.put_offset = static_cast<int>(at) - static_cast<int>(pass.pc);
        } else if (op == "PHASE") {
            // The converse: stored where it is, assembled to run at the address given.
            const auto at = known_value(operand, 0, 0xFFFF, "PHASE");
            pass.put_offset += static_cast<int>(pass.pc) - static_cast<int>(at);
            pass.pc = static_cast<std::uint32_t>(at);
            listed.address = pass.pc;
        } else if (op == "DEPHASE") {
            pass.pc = static_cast<std::uint32_t>(static_cast<int>(pass.pc) + pass.put_offset) & 0x1FFFF;
            pass.put_offset = 0;
            listed.address = pass.pc;
        } else if (op == "SETDP") {
            pass.dp = operand.empty() ? -1 : static_cast<int>(known_value(operand, -1, 255, "SETDP"));
            if (pass.dp >= 0)
                listed.value = pass.dp;
        } else if (op == "FCB" || op == ".BYTE" || op == ".DB") {
            const std::size_t first = listed.bytes.size();
            data_bytes(operand);
            if (pass.warn_blanks)
                other_data_reading(false, operand, rest, first);
        } else if (op == "FDB" || op == ".WORD" || op == ".DW") {
            const std::size_t first = listed.bytes.size();
            if (operand.empty())
                throw AsmError{"missing operand"};
            for (std::string_view item : split_operands(operand, pass.rules.c_escapes)) {
                const Value v = evaluate(item, expression_context(pass));
                if (check_known(pass, v) && !fits_word(v.number))
                    throw AsmError{"value " + hex(v.number) + " too large for 16 bits"};
                emit(pass, static_cast<std::uint8_t>(v.number >> 8));
                emit(pass, static_cast<std::uint8_t>(v.number));
            }
            if (pass.warn_blanks)
                other_data_reading(true, operand, rest, first);
        } else if (op == "FCC" || op == "FCS" || op == "FCN" || op == ".ASCII" || op == ".ASCIZ") {
            fcc(op, rest);
        } else if (op == "RMB") {
            const std::int64_t n = known_value(operand, 0, 0x10000 - pass.pc, "RMB");
            pass.pc += static_cast<std::uint32_t>(n);
        } else if (op == "FILL") {
            const auto parts = split_operands(operand);
            if (parts.size() != 2)
                throw AsmError{"FILL takes a value and a count"};
            const std::uint8_t fill = byte_of(pass, evaluate(parts[0], expression_context(pass)), "8 bits");
            const std::int64_t n = known_value(parts[1], 0, 0x10000 - pass.pc, "FILL count");
            // Past 64 KB of bytes in one pass some overlap and the error is
            // reported: no need to go through them all again.
            if (pass.emitted > 0x10000) {
                report(pass, "overlaps bytes already assembled at " + hex(pass.pc));
                pass.pc += static_cast<std::uint32_t>(n);
                return;
            }
            for (std::int64_t k = 0; k < n; ++k)
                emit(pass, fill);
        } else if (op == "INCLUDE" || op == "LIB" || op == "USE") {
            include(rest);
        } else if (op == "END") {
            if (!operand.empty())
                pass.out.start = static_cast<std::uint16_t>(known_value(operand, 0, 0xFFFF, "the start address"));
            pass.ended = true;
        } else if (op == "OPT") {
            // Listing options of other assemblers are accepted and ignored.
            for (std::string_view word : split_operands(operand)) {
                const std::string w = upper(word);
                if (w == "LTR" || w == "NOLTR") {
                    pass.rules.left_to_right = w == "LTR";
                    pass.warn_order = false;
                } else if (w == "BLANKS" || w == "NOBLANKS") {
                    pass.rules.operand_blanks = w == "BLANKS";
                    pass.warn_blanks = false;
                } else if (w.starts_with("DIALECT=")) {
                    const auto dialect = dialect_named(w.substr(8));
                    if (!dialect)
                        throw AsmError{"unknown dialect '" + excerpt(word.substr(8)) + "'"};
                    set_dialect(*dialect);
                }
            }
        } else if (op == "PRAGMA") {
            if (operand.empty())
                throw AsmError{"PRAGMA needs a name"};
            for (std::string_view word : split_operands(operand))
                if (!pragma(word))
                    warn(pass, "unknown pragma '" + std::string(word) + "' ignored");
        } else if (op == "ERR" || op == "WARNING") {
            std::string_view text = trim(rest);
            if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front())
                text = text.substr(1, text.size() - 2);
            const std::string message = text.empty() ? op : std::string(text);
            if (op == "ERR")
                report(pass, message);
            else
                warn(pass, message);
        } else if (op == "ENDM") {
            throw AsmError{"ENDM without MACRO"};
        }
        // Listing directives (NAM, TTL, PAGE, SPC...) only show in the listing.
    }

    bool assembling() const
    {
        return conditions.empty() || conditions.back().active;
    }

    // IF and its kin, ELSE, ENDIF/ENDC, on a line that is assembled.
    bool holds(std::string_view operand)
    {
        const Value v = evaluate(operand, expression_context(pass));
        if (!v.known && pass.rules.undefined_false)
            return false;
        return check_known(pass, v) && v.number != 0;
    }

    void condition(const std::string& op, std::string_view operand)
    {
        if (op == "ELSE" || op == "ELSIF" || op == "ENDIF" || op == "ENDC") {
            if (conditions.size() <= conditions_base)
                throw AsmError{op + " without IF"};
            if (op == "ENDIF" || op == "ENDC") {
                conditions.pop_back();
                return;
            }
            Condition& c = conditions.back();
            if (c.in_else)
                throw AsmError{op == "ELSE" ? "second ELSE for one IF" : "ELSIF after ELSE"};
            if (op == "ELSE") {
                c.in_else = true;
                c.active = !c.decided;
                c.decided = true;
                return;
            }
            // An ELSIF is weighed only while no branch before it held, and the IF itself is assembled.
            const bool outer = conditions.size() - 1 <= conditions_base || conditions[conditions.size() - 2].active;
            c.active = outer && !c.decided && holds(operand);
            c.decided = c.decided || c.active;
            return;
        }
        if (!assembling()) {
            conditions.push_back({false, true}); // skipped with all its branches
            return;
        }
        bool holds = false;
        if (op == "IFDEF" || op == "IFNDEF" || op == "IFD" || op == "IFND") {
            // a09's IFD takes a skip count after the name: only the name matters.
            const std::string name(trim(split_operands(operand)[0]));
            if (name.empty())
                throw AsmError{op + " needs a symbol"};
            const bool defined = pass.symbols.contains(symbol_key(pass, name)) || macros.contains(upper(name));
            holds = defined == (op == "IFDEF" || op == "IFD");
        } else {
            const Value v = evaluate(operand, expression_context(pass));
            const std::int64_t n = v.known ? v.number : pass.rules.undefined_false ? 0 : check_known(pass, v) ? v.number : 0;
            holds = op == "IF" || op == "IFNE" ? n != 0
                  : op == "IFEQ"               ? n == 0
                  : op == "IFGT"               ? n > 0
                  : op == "IFGE"               ? n >= 0
                  : op == "IFLT"               ? n < 0
                                               : n <= 0;
        }
        conditions.push_back({holds, holds});
    }

    // A line inside a branch that is not assembled: only the structure of
    // conditions is followed.
    void skipped(std::string_view text)
    {
        const Fields f = loose_fields(text, names());
        if (is_condition_line(f.op))
            condition(f.op, f.op == "ELSIF" ? operand_of(f.rest, true) : std::string_view());
    }

    // A line of a macro being defined.
    void record(std::string_view text)
    {
        const Fields f = loose_fields(text, names());
        if (f.op == "MACRO") {
            ++record_depth;
        } else if (f.op == "ENDM" && record_depth-- == 0) {
            record_depth = 0;
            macros.insert(std::move(*recording));
            recording.reset();
            return;
        }
        recording->second.lines.emplace_back(text);
    }

    void define_macro(const std::string& label, std::string_view operand)
    {
        if (label.empty())
            throw AsmError{"MACRO needs a name in the label field"};
        const std::string name = upper(label);
        if (is_mnemonic(name) || is_directive(name))
            throw AsmError{"macro name '" + label + "' is an instruction or directive"};
        if (macros.contains(name))
            throw AsmError{"macro '" + label + "' defined twice"};
        Macro m;
        m.file = pass.file;
        m.line = pass.line;
        if (!trim(operand).empty())
            for (std::string_view param : split_operands(operand)) {
                // A header may list its parameters by number (\1,\2): they take no name.
                if (param.size() >= 2 && param[0] == '\\' && all_digits(param.substr(1))) {
                    m.params.emplace_back();
                    continue;
                }
                if (param.empty() || !symbol_start(param[0]) ||
                    std::find_if_not(param.begin(), param.end(), symbol_char) != param.end())
                    throw AsmError{"bad macro parameter '" + excerpt(param) + "'"};
                m.params.emplace_back(param);
            }
        recording.emplace(name, std::move(m));
        record_depth = 0;
    }

    // One body line with \1..\9 and {n} or \{n} (the arguments), \name (a
    // named parameter), \0 (the number of arguments), \* (all of them, as
    // written) and \@ (a number unique to the call) replaced. The line may
    // grow to `room` bytes: arguments repeated in long lines could grow
    // without end, so the size is checked as it grows.
    static std::string substitute(std::string_view line, const Macro& m, const std::vector<std::string_view>& args,
                                  std::string_view all, int call, std::size_t room)
    {
        std::string out;
        auto put = [&](std::string_view piece) {
            if (out.size() + piece.size() > room)
                throw AsmError{"macro expansions pass " + std::to_string(max_macro_text >> 20) + " MiB of text"};
            out += piece;
        };
        auto argument = [&](std::size_t k) { put(k < args.size() ? args[k] : std::string_view()); };
        // {n} at line[i]: the argument's number and the index of '}', if it is one.
        auto braced = [&](std::size_t i, std::size_t& number, std::size_t& close) {
            if (i >= line.size() || line[i] != '{')
                return false;
            close = line.find('}', i + 1);
            if (close == std::string_view::npos || close - i > 3 || !all_digits(line.substr(i + 1, close - i - 1)))
                return false;
            number = static_cast<std::size_t>(std::stoi(std::string(line.substr(i + 1, close - i - 1))));
            return number > 0;
        };
        std::size_t start = 0; // of the text not yet copied
        for (std::size_t i = 0; i < line.size(); ++i) {
            const char c = line[i];
            if (out.size() + (i - start) > room)
                put(line.substr(start, i - start)); // fails: the plain text alone is too long
            std::size_t number = 0, close = 0;
            if (c == '{' && braced(i, number, close)) {
                put(line.substr(start, i - start));
                argument(number - 1);
                i = close;
                start = i + 1;
                continue;
            }
            if (c != '\\' || i + 1 == line.size())
                continue;
            const char next = line[i + 1];
            put(line.substr(start, i - start));
            start = i;
            if (next >= '1' && next <= '9') {
                argument(static_cast<std::size_t>(next - '1'));
                ++i;
            } else if (next == '{' && braced(i + 1, number, close)) {
                argument(number - 1);
                i = close;
            } else if (next == '0') {
                put(std::to_string(args.size()));
                ++i;
            } else if (next == '*') {
                put(all);
                ++i;
            } else if (next == '@') {
                put("_" + std::to_string(call));
                ++i;
            } else if (symbol_start(next)) {
                std::size_t end = i + 1;
                while (end < line.size() && symbol_char(line[end]))
                    ++end;
                const std::string_view name = line.substr(i + 1, end - i - 1);
                const auto found = std::find(m.params.begin(), m.params.end(), name);
                if (found == m.params.end())
                    continue; // the backslash stays, copied with what follows
                argument(static_cast<std::size_t>(found - m.params.begin()));
                i = end - 1;
            } else {
                continue;
            }
            start = i + 1;
        }
        put(line.substr(start));
        return out;
    }

    void expand(const std::string& name, const Macro& m, const std::string& label, std::string_view rest)
    {
        if (!label.empty())
            define(label, pass.pc, true);
        if (std::find(expanding.begin(), expanding.end(), name) != expanding.end())
            throw AsmError{"macro '" + name + "' calls itself"};
        if (expanding.size() >= max_macro_depth)
            throw AsmError{"macros nested too deeply"};
        const std::string_view operand = operand_of(rest);
        std::vector<std::string_view> args;
        if (!operand.empty())
            args = split_operands(operand, pass.rules.c_escapes);
        if (args.size() > std::max<std::size_t>(max_macro_arguments, m.params.size()))
            throw AsmError{"too many arguments for macro '" + name + "'"};
        const int call = ++expansions;
        std::vector<std::string> body;
        body.reserve(m.lines.size());
        for (const std::string& line : m.lines) {
            if (*text_left == 0)
                throw AsmError{"macro expansions pass " + std::to_string(max_macro_text >> 20) + " MiB of text"};
            try {
                body.push_back(substitute(line, m, args, operand, call, *text_left - 1));
            } catch (const AsmError&) {
                *text_left = 0; // every later call fails at once
                throw;
            }
            *text_left -= body.back().size() + 1;
        }

        // The body's local labels belong to this call alone.
        const std::string file = pass.file, scope = pass.scope, context = pass.context;
        const int line = pass.line;
        pass.context = " (in macro " + name + " called at " + file + ":" + std::to_string(line) + ")" + context;
        pass.scope = name + "#" + std::to_string(call);
        expanding.push_back(name);
        run(m.file, body, m.line + 1);
        expanding.pop_back();
        pass.file = file;
        pass.line = line;
        pass.scope = scope;
        pass.context = context;
    }

    void line(std::string_view text)
    {
        pass.out.listing.push_back({pass.file, pass.line, std::string(text), pass.pc, false, {}, {}});
        // `listed` is found again by index: an INCLUDE grows the listing.
        const std::size_t index = pass.out.listing.size() - 1;
        pass.listed = &pass.out.listing[index];
        pass.overflow_reported = false;
        pass.order_note.clear();
        try {
            if (recording)
                record(text);
            else if (!assembling())
                skipped(text);
            else if (pass.rules.lwasm_locals && trim(text).empty())
                new_block();
            else if (pass.rules.lwasm_locals && upper(text.substr(0, 7)) == "*PRAGMA" &&
                     (text.size() == 7 || is_space(text[7])))
                // lwasm's *PRAGMA: a comment elsewhere; unknown names are no fault.
                for (std::string_view word : split_operands(operand_of(trim(text.substr(7)))))
                    pragma(word);
            else
                statement(text);
        } catch (const AsmError& error) {
            report(pass, error.message);
        }
        if (!pass.order_note.empty() && pass.warn_order)
            warn(pass, "two readings: " + pass.order_note + "; taken with precedence (--left-to-right or a "
                       "--dialect decides)");
        pass.listed = nullptr;
    }

    void statement(std::string_view s)
    {
        const Fields f = fields(s, names());
        if (f.op.empty()) {
            if (!f.label.empty())
                define(f.label, pass.pc, true);
            return;
        }
        if (f.op == "MACRO") {
            define_macro(f.label, operand_of(f.rest));
            return;
        }
        if (is_condition_line(f.op)) {
            if (!f.label.empty())
                define(f.label, pass.pc, true);
            condition(f.op, operand_of(f.rest, true));
            return;
        }
        if (is_directive(f.op)) {
            directive(f.op, f.label, f.rest);
            return;
        }
        if (const auto found = macros.find(f.op); found != macros.end()) {
            expand(found->first, found->second, f.label, f.rest);
            return;
        }
        if (!f.label.empty())
            define(f.label, pass.pc, true);
        pass.listed->show_address = true;
        const std::string_view operand = operand_of(f.rest);
        const std::size_t first = pass.listed->bytes.size();
        if (!assemble_instruction(pass, f.op, operand))
            throw AsmError{"unknown mnemonic '" + f.op + "'"};
        if (pass.warn_blanks)
            other_reading(f.op, operand, f.rest, first);
    }

    // The bytes of FCB (or FDB, `words`) data, without assembling them; none
    // when they do not assemble.
    std::optional<std::vector<std::uint8_t>> data_trial(bool words, std::string_view operand)
    {
        std::vector<std::uint8_t> bytes;
        ExpressionContext context = expression_context(pass);
        context.order_note = nullptr;
        try {
            for (std::string_view item : split_operands(operand, pass.rules.c_escapes)) {
                std::size_t close = 0;
                if (!words && item.size() >= 2 && item.front() == '"' && skip_quoted(item, close, pass.rules.c_escapes) &&
                    close == item.size() - 1) {
                    const std::string_view text = item.substr(1, item.size() - 2);
                    const std::string read = pass.rules.c_escapes ? unescape(text) : std::string(text);
                    bytes.insert(bytes.end(), read.begin(), read.end());
                    continue;
                }
                const Value v = evaluate(item, context);
                if (!v.known || (words ? !fits_word(v.number) : v.number < -128 || v.number > 255))
                    return std::nullopt;
                if (words)
                    bytes.push_back(static_cast<std::uint8_t>(v.number >> 8));
                bytes.push_back(static_cast<std::uint8_t>(v.number));
            }
        } catch (const AsmError&) {
            return std::nullopt;
        }
        return bytes;
    }

    void other_data_reading(bool words, std::string_view operand, std::string_view rest, std::size_t first)
    {
        FieldRules wide = field_rules();
        wide.blanks = true;
        const std::string_view longer = operand_field(rest, wide);
        if (longer.size() <= operand.size())
            return;
        const auto bytes = data_trial(words, longer);
        const std::vector<std::uint8_t> taken(pass.listed->bytes.begin() + static_cast<std::ptrdiff_t>(first),
                                              pass.listed->bytes.end());
        if (bytes && *bytes != taken)
            warn(pass, "two readings: operand '" + excerpt(operand) + "' (assembled), or '" +
                           excerpt(longer) + "' where blanks may stand in operands (--operand-blanks or a "
                           "--dialect decides)");
    }

    // Without a dialect: the text after an operand that would continue it,
    // where blanks may stand in operands, is warned of when that reading
    // assembles too, to other bytes.
    void other_reading(const std::string& op, std::string_view operand, std::string_view rest, std::size_t first)
    {
        FieldRules wide = field_rules();
        wide.blanks = true;
        const std::string_view longer = operand_field(rest, wide);
        if (longer.size() <= operand.size())
            return;
        std::vector<std::uint8_t> bytes;
        const std::uint32_t pc = pass.pc;
        const std::size_t statement = pass.statement;
        const std::vector<std::uint8_t> taken(pass.listed->bytes.begin() + static_cast<std::ptrdiff_t>(first),
                                              pass.listed->bytes.end());
        // Assembled again at the line's own address, as the first reading was.
        pass.pc = pass.listed->address;
        --pass.statement;
        const bool assembles = try_instruction(pass, op, longer, bytes);
        pass.pc = pc;
        pass.statement = statement;
        if (assembles && bytes != taken)
            warn(pass, "two readings: operand '" + excerpt(operand) + "' (assembled), or '" +
                           excerpt(longer) + "' where blanks may stand in operands (--operand-blanks or a "
                           "--dialect decides)");
    }

    // Assembles `lines` of `file`, the first being line `first` there.
    void run(const std::string& file, const std::vector<std::string>& lines, int first = 1)
    {
        const std::size_t base = conditions_base;
        conditions_base = conditions.size();
        read_lines(file, lines, first);
        // IF and MACRO end in the file or macro they start in.
        if (!pass.ended) {
            if (recording && recording->second.file == file) {
                pass.line = recording->second.line;
                report(pass, "MACRO without ENDM");
                recording.reset();
            }
            if (conditions.size() > conditions_base) {
                report(pass, "IF without ENDIF");
                conditions.resize(conditions_base);
            }
        }
        conditions_base = base;
    }

    void read_lines(const std::string& file, const std::vector<std::string>& lines, int first)
    {
        pass.file = file;
        for (std::size_t k = 0; k < lines.size() && !pass.ended; ++k) {
            pass.line = static_cast<int>(k) + first;
            if (*lines_left == 0) {
                // Kept past the limit of messages: it says why the rest is missing.
                pass.out.errors.push_back(pass.file + ":" + std::to_string(pass.line) + ": more than " +
                                          std::to_string(max_lines_assembled) +
                                          " lines assembled: INCLUDEs or macros expand without end");
                pass.ended = pass.stopped = true;
                return;
            }
            --*lines_left;
            line(lines[k]);
        }
    }
};

void merge_ranges(Assembly& out)
{
    out.ranges.clear();
    for (std::uint32_t a = 0; a < 0x10000;) {
        if (!out.used[a]) {
            ++a;
            continue;
        }
        const std::uint32_t begin = a;
        while (a < 0x10000 && out.used[a])
            ++a;
        out.ranges.push_back({begin, a});
    }
}

// Empties `out` for another pass, keeping its storage.
void reset(Assembly& out)
{
    out.bytes.fill(0);
    out.used.reset();
    out.ranges.clear();
    out.start.reset();
    out.symbols.clear();
    out.listing.clear();
    out.errors.clear();
    out.warnings.clear();
    out.more_errors = out.more_warnings = 0;
    out.passes = 0;
}

Assembly assemble(const std::string& file, FileCache& cache, const AssembleOptions& options)
{
    // One image for every pass, returned without a copy: a short source
    // then costs little more than starting the program.
    Assembly out;
    const auto lines = read_source(cache, file).lines;
    if (!lines) {
        out.errors.push_back(file + ": cannot open: " + read_source(cache, file).error);
        return out;
    }
    std::vector<int> lengths;
    std::map<std::string, std::int64_t> previous;
    std::size_t lines_left = max_lines_assembled, text_left = max_macro_text;
    const std::string identity = file_identity(file);
    for (int number = 1;; ++number) {
        if (number > 1)
            reset(out);
        Pass pass{.out = out};
        pass.options = &options;
        pass.rules = options.dialect ? dialect_rules(*options.dialect) : DialectRules{};
        pass.rules.operand_blanks = pass.rules.operand_blanks || options.operand_blanks;
        pass.rules.left_to_right = pass.rules.left_to_right || options.left_to_right;
        pass.warn_blanks = !options.dialect && !options.operand_blanks;
        pass.warn_order = !options.dialect && !options.left_to_right;
        pass.warn_escapes = !options.dialect;
        // Instructions that shrink can make others grow again: after a few
        // passes they only grow, and the passes settle.
        pass.number = number;
        pass.dp = pass.rules.direct_page;
        pass.shrink = pass.rules.shortest && number <= max_shrinking_passes;
        pass.previous = &previous;
        pass.lengths = &lengths;
        pass.symbols = options.defines;
        Driver driver{.options = options, .cache = cache, .pass = pass, .including = {identity},
                      .lines_left = &lines_left, .text_left = &text_left};
        driver.run(file, *lines);
        const bool settled = !pass.grew && pass.symbols == previous;
        if (!pass.stopped)
            out.passes = number;
        if (pass.stopped || settled || number == max_passes) {
            if (!pass.stopped && !settled)
                out.errors.push_back(file + ": labels do not settle after " + std::to_string(max_passes) +
                                     " passes");
            out.symbols = std::move(pass.symbols);
            break;
        }
        previous = std::move(pass.symbols);
    }
    for (const auto& [name, value] : options.defines)
        out.symbols.erase(name);
    // Numeric labels (1#0, 1#1...) are many of one name: not for the table.
    std::erase_if(out.symbols, [](const auto& symbol) {
        const std::size_t mark = symbol.first.find('#');
        return mark != std::string::npos && mark > 0 && all_digits(std::string_view(symbol.first).substr(0, mark));
    });
    merge_ranges(out);
    return out;
}

} // namespace

std::string_view trim(std::string_view text)
{
    while (!text.empty() && is_space(text.front()))
        text.remove_prefix(1);
    // A trailing blank stays when it is a character constant (' ).
    std::size_t end = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (skip_quoted(text, i) || !is_space(text[i]))
            end = i + 1;
    }
    return text.substr(0, end);
}

std::vector<std::string_view> split_operands(std::string_view operand, bool escapes)
{
    std::vector<std::string_view> parts;
    int depth = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < operand.size(); ++i) {
        const char c = operand[i];
        if (skip_quoted(operand, i, escapes)) {
        } else if (c == '(' || c == '[') {
            ++depth;
        } else if (c == ')' || c == ']') {
            --depth;
        } else if (c == ',' && depth == 0) {
            parts.push_back(trim(operand.substr(start, i - start)));
            start = i + 1;
        }
    }
    parts.push_back(trim(operand.substr(std::min(start, operand.size()))));
    return parts;
}

ExpressionContext expression_context(Pass& pass)
{
    ExpressionContext context{[&pass](std::string_view name) -> Value {
                                  const std::string key = symbol_key(pass, name);
                                  if (auto found = pass.symbols.find(key); found != pass.symbols.end())
                                      return number_value(found->second);
                                  if (auto found = pass.previous->find(key); found != pass.previous->end())
                                      return number_value(found->second);
                                  return {0, false, std::string(name)};
                              },
                              pass.listed ? pass.listed->address : pass.pc, pass.rules.left_to_right};
    context.extended_names = pass.rules.lwasm_locals;
    context.numeric_labels = pass.rules.numeric_labels;
    context.anonymous = pass.rules.anonymous;
    context.order_note = pass.warn_order ? &pass.order_note : nullptr;
    return context;
}

std::string symbol_key(const Pass& pass, std::string_view name)
{
    if (pass.rules.numeric_labels && name.size() >= 2 && (name.back() == 'B' || name.back() == 'F') &&
        all_digits(name.substr(0, name.size() - 1))) {
        // 1B: the last label 1 so far in this pass; 1F: the one after it.
        const std::string number(name.substr(0, name.size() - 1));
        const auto seen = pass.numeric_seen.find(number);
        const int count = seen == pass.numeric_seen.end() ? 0 : seen->second;
        return number + "#" + std::to_string(name.back() == 'B' ? count - 1 : count);
    }
    if (!is_local_label(name, pass.rules.lwasm_locals, pass.rules.dollar_local))
        return std::string(name);
    std::string key = pass.scope;
    key += ':';
    key += name;
    return key;
}

void report(Pass& pass, const std::string& message)
{
    if (pass.out.errors.size() >= max_kept_messages) {
        ++pass.out.more_errors;
        return;
    }
    pass.out.errors.push_back(pass.file + ":" + std::to_string(pass.line) + ": " + message + pass.context);
}

void warn(Pass& pass, const std::string& message)
{
    if (pass.out.warnings.size() >= max_kept_messages) {
        ++pass.out.more_warnings;
        return;
    }
    pass.out.warnings.push_back(pass.file + ":" + std::to_string(pass.line) + ": warning: " + message +
                                pass.context);
}

bool check_known(Pass& pass, const Value& value)
{
    if (!value.known)
        report(pass, "undefined symbol '" + value.undefined + "'");
    return value.known;
}

std::uint8_t byte_of(Pass& pass, const Value& value, const char* what)
{
    if (!check_known(pass, value) || (value.number >= -128 && value.number <= 255))
        return static_cast<std::uint8_t>(value.number);
    if (!pass.rules.truncate_bytes)
        throw AsmError{"value " + hex(value.number) + " too large for " + what};
    warn(pass, "value " + hex(value.number) + " too large for " + what + ": assembled as its low byte " +
                   hex(value.number & 0xFF));
    return static_cast<std::uint8_t>(value.number);
}

void emit(Pass& pass, std::uint8_t byte)
{
    // Bytes go where PUT places them; the address they run at goes on.
    const std::int64_t at = static_cast<std::int64_t>(pass.pc) + pass.put_offset;
    if (pass.pc > 0xFFFF || at < 0 || at > 0xFFFF) {
        if (!pass.overflow_reported)
            report(pass, "code runs past $FFFF");
        pass.overflow_reported = true;
        return;
    }
    const auto where = static_cast<std::size_t>(at);
    if (pass.out.used[where]) {
        if (!pass.overflow_reported)
            report(pass, "overlaps bytes already assembled at " + hex(at));
        pass.overflow_reported = true;
    }
    ++pass.emitted;
    pass.out.used[where] = true;
    pass.out.bytes[where] = byte;
    if (pass.listed)
        pass.listed->bytes.push_back(byte);
    ++pass.pc;
}

Assembly assemble_file(const std::string& path, const AssembleOptions& options)
{
    FileCache cache;
    Assembly assembly = assemble(path, cache, options);
    for (const auto& [name, source] : cache)
        if (source.lines)
            assembly.inputs.push_back(name);
    return assembly;
}

Assembly assemble_source(const std::string& source, const std::string& name, const AssembleOptions& options)
{
    FileCache cache;
    cache[name] = {split_lines(source), {}};
    return assemble(name, cache, options);
}
