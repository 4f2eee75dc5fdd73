/*
 * Converts GUIDs to and from the braced, hyphenated text form. Parsing reads each field in turn
 * from the front of the text and fails on the first mismatch.
 */
#include "zkresource/Guid.h"

#include "zkresource/TextReader.h"

#include <cstdio>

namespace zk::com {

std::string formatGuid(const GUID& guid) {
    // Room for the 38 characters of the format plus the terminator.
    char text[40];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  guid.data1, guid.data2, guid.data3, guid.data4[0], guid.data4[1], guid.data4[2],
                  guid.data4[3], guid.data4[4], guid.data4[5], guid.data4[6], guid.data4[7]);
    return text;
}

std::optional<GUID> parseGuid(std::string_view text) {
    GUID guid{};
    if (!readChar(text, '{') || !readDigits(text, 8, guid.data1, 16) || !readChar(text, '-') ||
        !readDigits(text, 4, guid.data2, 16) || !readChar(text, '-') ||
        !readDigits(text, 4, guid.data3, 16) || !readChar(text, '-'))
        return std::nullopt;
    for (int i = 0; i < 8; ++i) {
        // The first two bytes of data4 precede the fourth hyphen, so it is read just before byte
        // 2.
        if (i == 2 && !readChar(text, '-'))
            return std::nullopt;
        if (!readDigits(text, 2, guid.data4[i], 16))
            return std::nullopt;
    }
    // Anything left after the closing brace makes the whole text invalid.
    if (!readChar(text, '}') || !text.empty())
        return std::nullopt;
    return guid;
}

}  // namespace zk::com
