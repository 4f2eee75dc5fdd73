#include "zkkill/ClubClientName.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace zk {

bool isClubClientName(std::string_view name) {
    static constexpr std::array<std::string_view, 2> kNames = {"zkcl.exe", "zkwatch.exe"};
    // Only ASCII letters fold: the wanted names are ASCII, and a locale's rules for other letters
    // must not make a foreign name match.
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) {
        return c < 0x80 ? static_cast<char>(std::tolower(c)) : static_cast<char>(c);
    });
    return std::any_of(kNames.begin(), kNames.end(), [&lower](std::string_view wanted) {
        return lower.find(wanted) != std::string::npos;
    });
}

}  // namespace zk
