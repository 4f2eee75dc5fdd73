/*
 * Reads, edits and writes the per-user class registry file, a list of "[path]" key lines each
 * followed by its "name=value" lines, with comment and blank lines kept. Comment lines are held
 * with the key that follows them, and those after the last key in trailingLines_, so removing a
 * key moves its comments on instead of dropping them. Lookups go through indexOf, a linear search
 * comparing names without regard to ASCII case. Every edit works on the in-memory list; nothing
 * reaches the disk until save.
 */
#include "zkresource/ClassRegistry.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

namespace zk::com {

namespace {

// ASCII only: bytes of other characters, such as UTF-8 sequences, must match exactly.
char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return lower(x) == lower(y); });
}

// Example: "A\B" and "a\b\c" lie below "a", while "AB" and "A\" do not; any depth counts.
bool isBelow(std::string_view path, std::string_view parent) {
    return path.size() > parent.size() + 1 && path[parent.size()] == '\\' &&
           sameName(path.substr(0, parent.size()), parent);
}

bool isCommentOrBlank(std::string_view line) {
    const auto first = line.find_first_not_of(" \t");
    return first == std::string_view::npos || line[first] == ';' || line[first] == '#';
}

// A line break inside a name or value would read back as two lines.
bool writable(std::string_view text) {
    return text.find('\n') == std::string_view::npos;
}

}  // namespace

std::filesystem::path ClassRegistry::defaultPath() {
    std::filesystem::path base;
    // A relative XDG_DATA_HOME is to be ignored, as the base directory rules say.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/')
        base = data;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::filesystem::path(home) / ".local" / "share";
    else
        return {};
    return base / "Zelkar3" / "classes.reg";
}

HRESULT ClassRegistry::load(const std::filesystem::path& file, std::string& error) {
    // Cleared first, so a missing or failing file leaves the registry empty.
    keys_.clear();
    trailingLines_.clear();
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    if (status.type() == std::filesystem::file_type::not_found)
        return S_OK;
    if (ec || status.type() != std::filesystem::file_type::regular) {
        error = file.string() + ": not a readable file";
        return REGDB_E_READREGDB;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file.string() + ": " + std::strerror(errno);
        return REGDB_E_READREGDB;
    }
    std::vector<std::string> pending;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // Lines ending in CR LF load the same as LF ones; save writes LF only.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const auto fail = [&](const char* why) {
            error = file.string() + ":" + std::to_string(number) + ": " + why;
            keys_.clear();
            trailingLines_.clear();
            return REGDB_E_READREGDB;
        };
        if (line.find('\0') != std::string::npos)
            return fail("the file holds a zero byte");
        if (isCommentOrBlank(line)) {
            // Comments gather until the next key line takes them as its leading lines.
            pending.push_back(line);
        } else if (line.front() == '[') {
            // At least one character must stand between the brackets, so no key has an empty path.
            if (line.size() < 3 || line.back() != ']')
                return fail("a key line must read [path]");
            const std::string path = line.substr(1, line.size() - 2);
            // Duplicates are found without regard to case: "[A]" after "[a]" fails.
            if (findKey(path))
                return fail("the key appears twice");
            keys_.push_back({std::move(pending), path, {}});
            pending.clear();
        } else {
            // The line splits at its first '=', so a name holds no '=' while a value may: "@=x=y"
            // gives name "@" and data "x=y".
            const auto equals = line.find('=');
            if (equals == std::string::npos || equals == 0)
                return fail("a value line must read name=value");
            if (keys_.empty())
                return fail("a value comes before the first key");
            // A comment may stand only before a key or at the end; between values it would have no
            // place to be kept when saved.
            if (!pending.empty())
                return fail("a comment stands between the values of a key");
            // Repeated value names are kept; value returns the first.
            keys_.back().values.push_back({line.substr(0, equals), line.substr(equals + 1)});
        }
    }
    // Reaching the end of the file stops getline without setting bad, so this catches only a real
    // read failure.
    if (in.bad()) {
        error = file.string() + ": read error";
        keys_.clear();
        return REGDB_E_READREGDB;
    }
    // Comments after the last key go to the end of the file on save.
    trailingLines_ = std::move(pending);
    return S_OK;
}

HRESULT ClassRegistry::save(const std::filesystem::path& file, std::string& error) const {
    std::error_code ec;
    // Removing a file that is already gone reports no error, so saving an empty registry twice
    // succeeds.
    if (empty()) {
        std::filesystem::remove(file, ec);
        if (ec) {
            error = file.string() + ": " + ec.message();
            return REGDB_E_WRITEREGDB;
        }
        return S_OK;
    }
    std::ostringstream text;
    for (const RegistryKey& key : keys_) {
        for (const std::string& line : key.leadingLines)
            text << line << '\n';
        text << '[' << key.path << "]\n";
        for (const RegistryValue& value : key.values) {
            // The check runs while the text is built, before the disk is touched, so a refused
            // save leaves the old file as it was.
            if (!writable(value.name) || !writable(value.data)) {
                error = "the value " + value.name + " of " + key.path + " holds a line break";
                return REGDB_E_WRITEREGDB;
            }
            text << value.name << '=' << value.data << '\n';
        }
    }
    for (const std::string& line : trailingLines_)
        text << line << '\n';

    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) {
        error = file.parent_path().string() + ": " + ec.message();
        return REGDB_E_WRITEREGDB;
    }
    // Writing beside the file and renaming over it means a reader sees either the old file or the
    // new one, never part of one.
    std::filesystem::path temporary = file;
    temporary += ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text.str();
        out.close();
        // close flushes the stream, so a failed final write shows up here.
        if (!out) {
            error = temporary.string() + ": cannot be written";
            std::filesystem::remove(temporary, ec);
            return REGDB_E_WRITEREGDB;
        }
    }
    std::filesystem::rename(temporary, file, ec);
    if (ec) {
        error = file.string() + ": " + ec.message();
        // error already holds the rename reason; the outcome of this removal is ignored.
        std::filesystem::remove(temporary, ec);
        return REGDB_E_WRITEREGDB;
    }
    return S_OK;
}

std::optional<std::size_t> ClassRegistry::indexOf(std::string_view path) const {
    const auto it = std::find_if(keys_.begin(), keys_.end(),
                                 [&](const RegistryKey& key) { return sameName(key.path, path); });
    if (it == keys_.end())
        return std::nullopt;
    return std::size_t(it - keys_.begin());
}

const RegistryKey* ClassRegistry::findKey(std::string_view path) const {
    const auto index = indexOf(path);
    return index ? &keys_[*index] : nullptr;
}

std::optional<std::string> ClassRegistry::value(std::string_view path,
                                                std::string_view name) const {
    const RegistryKey* key = findKey(path);
    if (!key)
        return std::nullopt;
    // The first value with that name answers; the name "@" finds the default value.
    for (const RegistryValue& value : key->values) {
        if (sameName(value.name, name))
            return value.data;
    }
    return std::nullopt;
}

bool ClassRegistry::hasSubkeys(std::string_view path) const {
    return std::any_of(keys_.begin(), keys_.end(),
                       [&](const RegistryKey& key) { return isBelow(key.path, path); });
}

// New keys go at the end with no leading lines; the returned reference holds only until keys_ next
// changes size.
RegistryKey& ClassRegistry::ensureKey(std::string_view path) {
    if (const auto index = indexOf(path))
        return keys_[*index];
    keys_.push_back({{}, std::string(path), {}});
    return keys_.back();
}

void ClassRegistry::setValue(std::string_view path, std::string_view name, std::string_view data) {
    RegistryKey& key = ensureKey(path);
    for (RegistryValue& value : key.values) {
        // The existing name keeps its spelling; only the data changes.
        if (sameName(value.name, name)) {
            value.data = data;
            return;
        }
    }
    key.values.push_back({std::string(name), std::string(data)});
}

void ClassRegistry::removeValue(std::string_view path, std::string_view name) {
    if (const auto index = indexOf(path)) {
        // Removes every value of that name; a missing key or name changes nothing.
        std::erase_if(keys_[*index].values,
                      [&](const RegistryValue& value) { return sameName(value.name, name); });
    }
}

void ClassRegistry::removeKeyAt(std::size_t index) {
    std::vector<std::string> comments = std::move(keys_[index].leadingLines);
    keys_.erase(keys_.begin() + std::ptrdiff_t(index));
    // Example: removing key A with ";a" before key B with ";b" leaves ";a" then ";b" before B;
    // with no next key the comments join the trailing lines.
    auto& next = index < keys_.size() ? keys_[index].leadingLines : trailingLines_;
    next.insert(next.begin(), comments.begin(), comments.end());
}

void ClassRegistry::removeTree(std::string_view path) {
    // Walking from the end keeps each erasure from shifting keys not yet visited.
    for (std::size_t i = keys_.size(); i-- > 0;) {
        if (sameName(keys_[i].path, path) || isBelow(keys_[i].path, path))
            removeKeyAt(i);
    }
}

void ClassRegistry::removeKeyIfEmpty(std::string_view path) {
    const auto index = indexOf(path);
    if (index && keys_[*index].values.empty())
        removeKeyAt(*index);
}

}  // namespace zk::com
