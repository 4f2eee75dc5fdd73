#pragma once

#include "zkresource/ComTypes.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zk::com {

struct RegistryValue {
    std::string name;  // "@" is the key's default value
    std::string data;
};

// One key of the per-user class registry file (docs/class-registry.md describes the format).
// Comment and blank lines before a key stay with the file when the key is removed.
struct RegistryKey {
    std::vector<std::string> leadingLines;
    std::string path;  // names joined by "\", compared without regard to ASCII case
    std::vector<RegistryValue> values;
};

// The class registry as an ordered list of keys; loading and saving keep the order, the
// comments and the spelling of everything, so that a program that adds and later removes its
// own keys leaves the file as it found it.
class ClassRegistry {
public:
    // $XDG_DATA_HOME/Zelkar3/classes.reg, or ~/.local/share/Zelkar3/classes.reg when that is
    // unset or relative; empty when neither variable helps.
    static std::filesystem::path defaultPath();

    // A missing file loads as an empty registry. An unreadable or malformed one gives
    // REGDB_E_READREGDB with the reason (and line number) in `error`.
    HRESULT load(const std::filesystem::path& file, std::string& error);
    // Writes a new file beside the old one and renames it over, creating the folder when
    // needed; an empty registry removes the file. REGDB_E_WRITEREGDB with the reason otherwise.
    HRESULT save(const std::filesystem::path& file, std::string& error) const;

    bool empty() const { return keys_.empty() && trailingLines_.empty(); }
    const RegistryKey* findKey(std::string_view path) const;
    std::optional<std::string> value(std::string_view path, std::string_view name) const;
    bool hasSubkeys(std::string_view path) const;

    // Creates the key at the end of the file when it is not there yet.
    RegistryKey& ensureKey(std::string_view path);
    void setValue(std::string_view path, std::string_view name, std::string_view data);
    void removeValue(std::string_view path, std::string_view name);
    // Removes the key and every key below it.
    void removeTree(std::string_view path);
    // Removes the key's own entry once it holds no values; keys below it, if any, keep it in
    // being without one.
    void removeKeyIfEmpty(std::string_view path);

private:
    std::optional<std::size_t> indexOf(std::string_view path) const;
    void removeKeyAt(std::size_t index);

    std::vector<RegistryKey> keys_;
    std::vector<std::string> trailingLines_;
};

}  // namespace zk::com
