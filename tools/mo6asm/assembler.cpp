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
// any, leaving i on its last character: "..." up to the closing quote, 'c
// and 'c' (c may be a blank).
bool skip_quoted(std::string_view text, std::size_t& i)
{
    if (text[i] == '"') {
        const auto close = text.find('"', i + 1);
        i = close == std::string_view::npos ? text.size() - 1 : close;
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

// The operand field of `rest` (the text after the operation). In the
// Motorola way it ends at the first blank outside a string or character
// constant, or at a ';': whatever follows is comment. A blank right after a
// leading '#' still belongs to it ("# 48"). With `blanks`, a blank next to
// an operator or comma, or inside parentheses, is kept instead.
std::string_view operand_field(std::string_view rest, bool blanks)
{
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
        if (skip_quoted(rest, i)) {
        } else if (c == ';') {
            break;
        } else if (is_space(c)) {
            if (!blanks)
                break;
            if (depth > 0)
                continue;
            std::size_t next = i;
            while (next < rest.size() && is_space(rest[next]))
                ++next;
            const char before = end ? rest[end - 1] : ',';
            if (next == rest.size() || !(joins(before) || joins(rest[next])))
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

// Directives whose operand is free text, for the listing only.
constexpr std::string_view listing_directives[] = {"NAM", "NAME", "TTL", "STTL", "PAGE", "PAG", "SPC",
                                                   "LIST", "NOLIST", "NOL", "LLEN", "EJECT"};
// IF and its kin, and the lines that close or turn their branches.
constexpr std::string_view condition_directives[] = {"IF", "IFNE", "IFEQ", "IFGT", "IFGE", "IFLT", "IFLE",
                                                     "IFDEF", "IFNDEF", "ELSE", "ENDIF", "ENDC"};
constexpr std::string_view other_directives[] = {"ORG", "EQU", "SET", "SETDP", "FCB", "FDB", "FCC", "RMB",
                                                 "FILL", "INCLUDE", "END", "OPT", "MACRO", "ENDM", "ERR",
                                                 "WARNING"};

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

Fields fields(std::string_view s)
{
    Fields f;
    if (s.empty() || s[0] == '*' || s[0] == ';')
        return f;
    std::size_t i = 0;
    auto at = [&](char c) { return i < s.size() && s[i] == c; };
    auto word = [&] {
        const std::size_t start = i;
        while (i < s.size() && symbol_char(s[i]))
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
            if (!at('$')) {
                i = start;
                return {};
            }
            return std::string(s.substr(start, ++i - start));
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
            throw AsmError{"bad operation '" + std::string(s.substr(i)) + "'"};
        f.op = upper(word());
        if (i < s.size() && !is_space(s[i]) && !at(';'))
            throw AsmError{"bad operation '" + f.op + std::string(s.substr(i)) + "'"};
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

// Fields of a line that may not be assembled (a macro body, a skipped
// branch): only its operation matters, and a line that does not parse has
// none.
Fields loose_fields(std::string_view text)
{
    try {
        return fields(text);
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

    // Defines a label or an EQU name; `opens_scope` for an ordinary label on
    // a line of code or data, which starts a new scope of local labels.
    void define(const std::string& name, std::int64_t value, bool opens_scope = false)
    {
        if (!pass.symbols.emplace(symbol_key(pass, name), value).second)
            throw AsmError{"symbol '" + name + "' defined twice"};
        if (opens_scope && !is_local_label(name))
            pass.scope = name;
    }

    void data_bytes(std::string_view operand)
    {
        if (operand.empty())
            throw AsmError{"missing operand"};
        for (std::string_view item : split_operands(operand)) {
            if (item.size() >= 2 && item.front() == '"' && item.back() == '"') {
                for (char c : item.substr(1, item.size() - 2))
                    emit(pass, static_cast<std::uint8_t>(c));
                continue;
            }
            const Value v = evaluate(item, expression_context(pass));
            if (check_known(pass, v) && (v.number < -128 || v.number > 255))
                throw AsmError{"value " + hex(v.number) + " too large for 8 bits"};
            emit(pass, static_cast<std::uint8_t>(v.number));
        }
    }

    // FCC /text/ with any delimiter, optionally followed by ",more,bytes".
    void fcc(std::string_view rest)
    {
        rest = trim(rest);
        if (rest.empty())
            throw AsmError{"missing string"};
        const char delimiter = rest[0];
        const auto close = rest.find(delimiter, 1);
        if (close == std::string_view::npos)
            throw AsmError{"missing closing " + std::string(1, delimiter)};
        for (char c : rest.substr(1, close - 1))
            emit(pass, static_cast<std::uint8_t>(c));
        std::string_view more = rest.substr(close + 1);
        if (!more.empty() && more[0] == ',')
            data_bytes(operand_field(more.substr(1), pass.operand_blanks));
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
            run(path, *lines);
            --include_depth;
            including.pop_back();
            pass.file = file;
            pass.line = line;
            return;
        }
        throw AsmError{"cannot open include file '" + name + "': " + reason};
    }

    void directive(const std::string& op, const std::string& label, std::string_view rest)
    {
        const std::string_view operand = operand_field(rest, pass.operand_blanks);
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
        listed.show_address = op == "FCB" || op == "FDB" || op == "FCC" || op == "RMB" || op == "FILL";
        if (op == "ORG") {
            pass.pc = static_cast<std::uint32_t>(known_value(operand, 0, 0xFFFF, "ORG"));
            listed.address = pass.pc;
            listed.show_address = true;
            if (!label.empty())
                define(label, pass.pc, true);
        } else if (op == "SETDP") {
            pass.dp = operand.empty() ? -1 : static_cast<int>(known_value(operand, -1, 255, "SETDP"));
            if (pass.dp >= 0)
                listed.value = pass.dp;
        } else if (op == "FCB") {
            data_bytes(operand);
        } else if (op == "FDB") {
            if (operand.empty())
                throw AsmError{"missing operand"};
            for (std::string_view item : split_operands(operand)) {
                const Value v = evaluate(item, expression_context(pass));
                if (check_known(pass, v) && !fits_word(v.number))
                    throw AsmError{"value " + hex(v.number) + " too large for 16 bits"};
                emit(pass, static_cast<std::uint8_t>(v.number >> 8));
                emit(pass, static_cast<std::uint8_t>(v.number));
            }
        } else if (op == "FCC") {
            fcc(rest);
        } else if (op == "RMB") {
            const std::int64_t n = known_value(operand, 0, 0x10000 - pass.pc, "RMB");
            pass.pc += static_cast<std::uint32_t>(n);
        } else if (op == "FILL") {
            const auto parts = split_operands(operand);
            if (parts.size() != 2)
                throw AsmError{"FILL takes a value and a count"};
            const Value v = evaluate(parts[0], expression_context(pass));
            if (check_known(pass, v) && (v.number < -128 || v.number > 255))
                throw AsmError{"value " + hex(v.number) + " too large for 8 bits"};
            const std::int64_t n = known_value(parts[1], 0, 0x10000 - pass.pc, "FILL count");
            // Past 64 KB of bytes in one pass some overlap and the error is
            // reported: no need to go through them all again.
            if (pass.emitted > 0x10000) {
                report(pass, "overlaps bytes already assembled at " + hex(pass.pc));
                pass.pc += static_cast<std::uint32_t>(n);
                return;
            }
            for (std::int64_t k = 0; k < n; ++k)
                emit(pass, static_cast<std::uint8_t>(v.number));
        } else if (op == "INCLUDE") {
            include(rest);
        } else if (op == "END") {
            if (!operand.empty())
                pass.out.start = static_cast<std::uint16_t>(known_value(operand, 0, 0xFFFF, "the start address"));
            pass.ended = true;
        } else if (op == "OPT") {
            // Listing options of other assemblers are accepted and ignored.
            for (std::string_view word : split_operands(operand)) {
                const std::string w = upper(word);
                if (w == "LTR" || w == "NOLTR")
                    pass.left_to_right = w == "LTR";
                else if (w == "BLANKS" || w == "NOBLANKS")
                    pass.operand_blanks = w == "BLANKS";
            }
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
    void condition(const std::string& op, std::string_view operand)
    {
        if (op == "ELSE" || op == "ENDIF" || op == "ENDC") {
            if (conditions.size() <= conditions_base)
                throw AsmError{op + " without IF"};
            if (op != "ELSE") {
                conditions.pop_back();
                return;
            }
            Condition& c = conditions.back();
            if (c.in_else)
                throw AsmError{"second ELSE for one IF"};
            c.in_else = true;
            c.active = !c.decided;
            c.decided = true;
            return;
        }
        if (!assembling()) {
            conditions.push_back({false, true}); // skipped with all its branches
            return;
        }
        bool holds = false;
        if (op == "IFDEF" || op == "IFNDEF") {
            const std::string name(trim(operand));
            if (name.empty())
                throw AsmError{op + " needs a symbol"};
            const bool defined = pass.symbols.contains(symbol_key(pass, name)) || macros.contains(upper(name));
            holds = defined == (op == "IFDEF");
        } else {
            const Value v = evaluate(operand, expression_context(pass));
            const std::int64_t n = check_known(pass, v) ? v.number : 0;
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
        const Fields f = loose_fields(text);
        if (is_condition_line(f.op))
            condition(f.op, {});
    }

    // A line of a macro being defined.
    void record(std::string_view text)
    {
        const Fields f = loose_fields(text);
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
                if (param.empty() || !symbol_start(param[0]) ||
                    std::find_if_not(param.begin(), param.end(), symbol_char) != param.end())
                    throw AsmError{"bad macro parameter '" + std::string(param) + "'"};
                m.params.emplace_back(param);
            }
        recording.emplace(name, std::move(m));
        record_depth = 0;
    }

    // One body line with \1..\9 (the arguments), \name (a named parameter),
    // \0 (the number of arguments) and \@ (a number unique to the call)
    // replaced.
    static std::string substitute(std::string_view line, const Macro& m,
                                  const std::vector<std::string_view>& args, int call)
    {
        std::string out;
        for (std::size_t i = 0; i < line.size(); ++i) {
            const char c = line[i];
            const char next = i + 1 < line.size() ? line[i + 1] : '\0';
            if (c != '\\' || next == '\0') {
                out += c;
            } else if (next >= '1' && next <= '9') {
                const std::size_t k = static_cast<std::size_t>(next - '1');
                if (k < args.size())
                    out += args[k];
                ++i;
            } else if (next == '0') {
                out += std::to_string(args.size());
                ++i;
            } else if (next == '@') {
                out += "_" + std::to_string(call);
                ++i;
            } else if (symbol_start(next)) {
                std::size_t end = i + 1;
                while (end < line.size() && symbol_char(line[end]))
                    ++end;
                const std::string_view name = line.substr(i + 1, end - i - 1);
                const auto found = std::find(m.params.begin(), m.params.end(), name);
                if (found == m.params.end()) {
                    out += c;
                    continue;
                }
                const std::size_t k = static_cast<std::size_t>(found - m.params.begin());
                if (k < args.size())
                    out += args[k];
                i = end - 1;
            } else {
                out += c;
            }
        }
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
        const std::string_view operand = operand_field(rest, pass.operand_blanks);
        std::vector<std::string_view> args;
        if (!operand.empty())
            args = split_operands(operand);
        if (args.size() > std::max<std::size_t>(9, m.params.size()))
            throw AsmError{"too many arguments for macro '" + name + "'"};
        const int call = ++expansions;
        std::vector<std::string> body;
        body.reserve(m.lines.size());
        for (const std::string& line : m.lines) {
            body.push_back(substitute(line, m, args, call));
            // Arguments repeated in long lines could grow without end.
            const std::size_t size = body.back().size() + 1;
            if (size > *text_left)
                throw AsmError{"macro expansions pass " + std::to_string(max_macro_text >> 20) + " MiB of text"};
            *text_left -= size;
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
        try {
            if (recording)
                record(text);
            else if (!assembling())
                skipped(text);
            else
                statement(text);
        } catch (const AsmError& error) {
            report(pass, error.message);
        }
        pass.listed = nullptr;
    }

    void statement(std::string_view s)
    {
        const Fields f = fields(s);
        if (f.op.empty()) {
            if (!f.label.empty())
                define(f.label, pass.pc, true);
            return;
        }
        if (f.op == "MACRO") {
            define_macro(f.label, operand_field(f.rest, pass.operand_blanks));
            return;
        }
        if (is_condition_line(f.op)) {
            if (!f.label.empty())
                define(f.label, pass.pc, true);
            condition(f.op, operand_field(f.rest, pass.operand_blanks));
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
        if (!assemble_instruction(pass, f.op, operand_field(f.rest, pass.operand_blanks)))
            throw AsmError{"unknown mnemonic '" + f.op + "'"};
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

Assembly assemble(const std::string& file, FileCache& cache, const AssembleOptions& options)
{
    const auto lines = read_source(cache, file).lines;
    if (!lines) {
        Assembly failed;
        failed.errors.push_back(file + ": cannot open: " + read_source(cache, file).error);
        return failed;
    }
    std::vector<int> lengths;
    std::map<std::string, std::int64_t> previous;
    std::size_t lines_left = max_lines_assembled, text_left = max_macro_text;
    auto pass = std::make_unique<Pass>();
    for (int number = 1;; ++number) {
        pass = std::make_unique<Pass>();
        pass->options = &options;
        pass->operand_blanks = options.operand_blanks;
        pass->left_to_right = options.left_to_right;
        pass->previous = &previous;
        pass->lengths = &lengths;
        pass->symbols = options.defines;
        Driver driver{.options = options, .cache = cache, .pass = *pass, .including = {file_identity(file)},
                      .lines_left = &lines_left, .text_left = &text_left};
        driver.run(file, *lines);
        if (pass->stopped)
            break;
        pass->out.passes = number;
        const bool settled = !pass->grew && pass->symbols == previous;
        if (settled || number == max_passes) {
            if (!settled)
                pass->out.errors.push_back(file + ": labels do not settle after " +
                                           std::to_string(max_passes) + " passes");
            break;
        }
        previous = pass->symbols;
    }
    Assembly& out = pass->out;
    out.symbols = pass->symbols;
    for (const auto& [name, value] : options.defines)
        out.symbols.erase(name);
    merge_ranges(out);
    return std::move(out);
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

std::vector<std::string_view> split_operands(std::string_view operand)
{
    std::vector<std::string_view> parts;
    int depth = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < operand.size(); ++i) {
        const char c = operand[i];
        if (skip_quoted(operand, i)) {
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
    return {[&pass](std::string_view name) -> Value {
                const std::string key = symbol_key(pass, name);
                if (auto found = pass.symbols.find(key); found != pass.symbols.end())
                    return number_value(found->second);
                if (auto found = pass.previous->find(key); found != pass.previous->end())
                    return number_value(found->second);
                return {0, false, std::string(name)};
            },
            pass.listed ? pass.listed->address : pass.pc, pass.left_to_right};
}

std::string symbol_key(const Pass& pass, std::string_view name)
{
    if (!is_local_label(name))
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

void emit(Pass& pass, std::uint8_t byte)
{
    if (pass.pc > 0xFFFF) {
        if (!pass.overflow_reported)
            report(pass, "code runs past $FFFF");
        pass.overflow_reported = true;
        return;
    }
    if (pass.out.used[pass.pc]) {
        if (!pass.overflow_reported)
            report(pass, "overlaps bytes already assembled at " + hex(pass.pc));
        pass.overflow_reported = true;
    }
    ++pass.emitted;
    pass.out.used[pass.pc] = true;
    pass.out.bytes[pass.pc] = byte;
    if (pass.listed)
        pass.listed->bytes.push_back(byte);
    ++pass.pc;
}

Assembly assemble_file(const std::string& path, const AssembleOptions& options)
{
    FileCache cache;
    return assemble(path, cache, options);
}

Assembly assemble_source(const std::string& source, const std::string& name, const AssembleOptions& options)
{
    FileCache cache;
    cache[name] = {split_lines(source), {}};
    return assemble(name, cache, options);
}
