// Lists the circles of the include graph between the folders of src/, read
// from the compiler's dependency files (the .d files of -MD) in a build
// tree, and checks that nothing under src/machine depends on a file of the
// repository outside it.
//
//   include_circles SOURCE_DIR BUILD_DIR
//
// A circle is a set of folders each of which reaches every other through
// includes. The one allowed is the processor and its bus, where the chip
// itself is circular; any other circle, a machine file that reaches outside
// src/machine, or a build tree with no dependency files fails (status 1).
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

static const std::set<std::string> allowed_circle = {"machine/cpu", "machine/memory"};

// The words of a make rule: the target, then the prerequisites.
static std::vector<std::string> rule_words(const fs::path& file)
{
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> words;
    std::string word;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\' && i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;
        } else if (c == '\\' && i + 1 < text.size() && text[i + 1] == ' ') {
            word += ' ';
            ++i;
        } else if (c == ' ' || c == '\n' || c == '\t') {
            if (!word.empty())
                words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty())
        words.push_back(word);
    // The first word is "target:".
    if (!words.empty() && words[0].back() == ':')
        words.erase(words.begin());
    return words;
}

// The folder of a file under src/ ("machine/cpu", "app", "src" for src
// itself), or "" outside src/.
static std::string folder_of(const fs::path& file, const fs::path& src)
{
    const fs::path rel = file.lexically_normal().lexically_relative(src);
    if (rel.empty() || *rel.begin() == "..")
        return "";
    const fs::path dir = rel.parent_path();
    return dir.empty() ? "src" : dir.generic_string();
}

static bool inside(const fs::path& file, const fs::path& dir)
{
    const fs::path rel = file.lexically_normal().lexically_relative(dir);
    return !rel.empty() && *rel.begin() != "..";
}

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: include_circles SOURCE_DIR BUILD_DIR\n";
        return 2;
    }
    const fs::path root = fs::weakly_canonical(argv[1]);
    const fs::path src = root / "src", machine = src / "machine";
    const fs::path build = fs::absolute(argv[2]);
    std::map<std::string, std::set<std::string>> edges;
    int status = 0, files = 0;
    std::error_code error;
    // A build tree keeps the dependency files of objects a target no longer
    // builds (a source moved to another library): where CMake's rules of the
    // target are at hand, only the objects they still name count.
    std::map<fs::path, std::string> rules;
    auto stale = [&](const fs::path& file) {
        for (fs::path dir = file.parent_path(); !dir.empty() && dir != dir.parent_path(); dir = dir.parent_path()) {
            if (dir.extension() != ".dir" || dir.parent_path().filename() != "CMakeFiles")
                continue;
            const fs::path make = dir / "build.make";
            if (!fs::exists(make))
                return false;
            if (!rules.count(dir)) {
                std::ifstream in(make);
                rules[dir].assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            }
            const std::string object = file.lexically_relative(dir.parent_path().parent_path()).replace_extension().generic_string();
            return rules[dir].find(object + ":") == std::string::npos;
        }
        return false;
    };
    for (fs::recursive_directory_iterator it(argv[2], error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (!it->is_regular_file() || name.size() < 2 || name.compare(name.size() - 2, 2, ".d") != 0)
            continue;
        if (stale(it->path()))
            continue;
        const std::vector<std::string> words = rule_words(it->path());
        if (words.empty())
            continue;
        // Relative names are the compiler's, which runs in the build tree.
        auto resolve = [&](const std::string& word) {
            const fs::path p(word);
            return (p.is_absolute() ? p : fs::absolute(build / p)).lexically_normal();
        };
        const fs::path source = resolve(words[0]);
        const std::string from = folder_of(source, src);
        // A build tree keeps the objects of sources since moved or deleted.
        if (from.empty() || !fs::exists(source))
            continue;
        ++files;
        edges[from];
        for (std::size_t i = 1; i < words.size(); ++i) {
            if (words[i].back() == ':')
                continue;  // an empty rule of -MP for a header
            const fs::path dep = resolve(words[i]);
            if (inside(source, machine) && inside(dep, root) && !inside(dep, machine)) {
                std::cout << "outside the machine: " << source.lexically_relative(root).generic_string() << " includes "
                          << dep.lexically_relative(root).generic_string() << "\n";
                status = 1;
            }
            const std::string to = folder_of(dep, src);
            if (!to.empty() && to != from)
                edges[from].insert(to);
        }
    }
    if (files == 0) {
        std::cerr << "include_circles: no dependency files of src/ under " << argv[2] << "\n";
        return 1;
    }

    // Tarjan's strongly connected components over the folder graph.
    std::map<std::string, int> index, low;
    std::vector<std::string> stack;
    std::set<std::string> on_stack;
    std::vector<std::set<std::string>> circles;
    int next = 0;
    std::function<void(const std::string&)> visit = [&](const std::string& v) {
        index[v] = low[v] = next++;
        stack.push_back(v);
        on_stack.insert(v);
        for (const std::string& w : edges[v]) {
            if (!index.count(w)) {
                visit(w);
                low[v] = std::min(low[v], low[w]);
            } else if (on_stack.count(w)) {
                low[v] = std::min(low[v], index[w]);
            }
        }
        if (low[v] != index[v])
            return;
        std::set<std::string> component;
        std::string w;
        do {
            w = stack.back();
            stack.pop_back();
            on_stack.erase(w);
            component.insert(w);
        } while (w != v);
        if (component.size() > 1)
            circles.push_back(component);
    };
    std::vector<std::string> folders;
    for (const auto& [folder, targets] : edges)
        folders.push_back(folder);
    for (const std::string& folder : folders)
        if (!index.count(folder))
            visit(folder);

    for (const std::set<std::string>& circle : circles) {
        std::ostringstream line;
        for (const std::string& folder : circle)
            line << " " << folder;
        const bool allowed = circle == allowed_circle;
        std::cout << "circle:" << line.str() << (allowed ? " (allowed: the processor and its bus)" : "") << "\n";
        if (!allowed)
            status = 1;
    }
    std::cout << folders.size() << " folders from " << files << " dependency files, " << circles.size()
              << (circles.size() == 1 ? " circle\n" : " circles\n");
    return status;
}
