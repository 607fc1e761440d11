// The line driver of mo6asm: labels, directives and the passes.
#include "assembler.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "pass.h"

namespace {

constexpr int max_include_depth = 16;
constexpr off_t max_source_bytes = 16 << 20;
// Lines met over all passes, counting each line of an included file or a
// macro every time it is assembled: far more than any real program needs,
// and few enough that a source which expands without end stops within a
// second.
constexpr std::size_t max_lines_assembled = 500000;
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

bool is_directive(const std::string& op)
{
    static const char* const names[] = {"ORG", "EQU", "SETDP", "FCB", "FDB", "FCC", "RMB",
                                        "FILL", "INCLUDE", "END"};
    for (const char* name : names)
        if (op == name)
            return true;
    return false;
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
    auto skip_spaces = [&] {
        while (i < s.size() && is_space(s[i]))
            ++i;
    };
    if (!is_space(s[0])) {
        // Column 1 holds a label, whatever its spelling: an operation starts
        // after leading blanks.
        if (!symbol_start(s[0]))
            throw AsmError{"bad label"};
        f.label = word();
        if (at(':'))
            ++i;
    }
    skip_spaces();
    if (f.label.empty()) {
        // Further right, a label is a word ended by ':'.
        const std::size_t start = i;
        std::string name = word();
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

struct Driver {
    const AssembleOptions& options;
    FileCache& cache;
    Pass& pass;

    std::int64_t known_value(std::string_view text, std::int64_t low, std::int64_t high, const char* what)
    {
        const Value v = evaluate(text, expression_context(pass));
        if (!v.known)
            throw AsmError{"undefined symbol '" + v.undefined + "'"};
        if (v.number < low || v.number > high)
            throw AsmError{"value " + hex(v.number) + " out of range for " + what};
        return v.number;
    }

    void define(const std::string& name, std::int64_t value)
    {
        if (!pass.symbols.emplace(name, value).second)
            throw AsmError{"symbol '" + name + "' defined twice"};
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

    void include(std::string_view operand)
    {
        std::string name(trim(operand));
        if (name.size() >= 2 && (name.front() == '"' || name.front() == '<') &&
            name.back() == (name.front() == '"' ? '"' : '>'))
            name = name.substr(1, name.size() - 2);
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

    int include_depth = 0;
    std::vector<std::string> including; // the identities of the files being read, outermost first
    std::size_t* lines_left = nullptr;  // of max_lines_assembled, over all passes

    void directive(const std::string& op, const std::string& label, std::string_view rest)
    {
        const std::string_view operand = operand_field(rest, pass.operand_blanks);
        ListingLine& listed = *pass.listed;
        if (op == "EQU") {
            if (label.empty())
                throw AsmError{"EQU needs a label"};
            const Value v = evaluate(operand, expression_context(pass));
            listed.value = v.number;
            if (check_known(pass, v))
                define(label, v.number);
            return;
        }
        if (!label.empty() && op != "ORG")
            define(label, pass.pc);
        listed.show_address = op != "SETDP" && op != "INCLUDE" && op != "END";
        if (op == "ORG") {
            pass.pc = static_cast<std::uint32_t>(known_value(operand, 0, 0xFFFF, "ORG"));
            listed.address = pass.pc;
            listed.show_address = true;
            if (!label.empty())
                define(label, pass.pc);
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
            for (std::int64_t k = 0; k < n; ++k)
                emit(pass, static_cast<std::uint8_t>(v.number));
        } else if (op == "INCLUDE") {
            include(rest.empty() ? rest : trim(rest.substr(0, rest.find(';'))));
        } else if (op == "END") {
            if (!operand.empty())
                pass.out.start = static_cast<std::uint16_t>(known_value(operand, 0, 0xFFFF, "the start address"));
            pass.ended = true;
        }
    }

    void line(std::string_view text)
    {
        pass.out.listing.push_back({pass.file, pass.line, std::string(text), pass.pc, false, {}, {}});
        // `listed` is found again by index: an INCLUDE grows the listing.
        const std::size_t index = pass.out.listing.size() - 1;
        pass.listed = &pass.out.listing[index];
        pass.overflow_reported = false;
        try {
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
                define(f.label, pass.pc);
            return;
        }
        if (is_directive(f.op)) {
            directive(f.op, f.label, f.rest);
            return;
        }
        if (!f.label.empty())
            define(f.label, pass.pc);
        pass.listed->show_address = true;
        if (!assemble_instruction(pass, f.op, operand_field(f.rest, pass.operand_blanks)))
            throw AsmError{"unknown mnemonic '" + f.op + "'"};
    }

    void run(const std::string& file, const std::vector<std::string>& lines)
    {
        pass.file = file;
        for (std::size_t k = 0; k < lines.size() && !pass.ended; ++k) {
            pass.line = static_cast<int>(k) + 1;
            if (*lines_left == 0) {
                report(pass, "more than " + std::to_string(max_lines_assembled) +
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
    std::size_t lines_left = max_lines_assembled;
    auto pass = std::make_unique<Pass>();
    for (int number = 1;; ++number) {
        pass = std::make_unique<Pass>();
        pass->options = &options;
        pass->operand_blanks = options.operand_blanks;
        pass->previous = &previous;
        pass->lengths = &lengths;
        pass->symbols = options.defines;
        Driver driver{options, cache, *pass, 0, {file_identity(file)}, &lines_left};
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
                const std::string key(name);
                if (auto found = pass.symbols.find(key); found != pass.symbols.end())
                    return number_value(found->second);
                if (auto found = pass.previous->find(key); found != pass.previous->end())
                    return number_value(found->second);
                return {0, false, key};
            },
            pass.listed ? pass.listed->address : pass.pc};
}

void report(Pass& pass, const std::string& message)
{
    if (pass.out.errors.size() >= max_kept_messages) {
        ++pass.out.more_errors;
        return;
    }
    pass.out.errors.push_back(pass.file + ":" + std::to_string(pass.line) + ": " + message);
}

void warn(Pass& pass, const std::string& message)
{
    if (pass.out.warnings.size() >= max_kept_messages) {
        ++pass.out.more_warnings;
        return;
    }
    pass.out.warnings.push_back(pass.file + ":" + std::to_string(pass.line) + ": warning: " + message);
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
