#pragma once

#include "zkresource/ComTypes.h"

#include <string>
#include <string_view>

namespace zk::com {

// A text string is a block of UTF-16 units preceded by its length in bytes and followed by a
// terminating zero; the pointer points at the first unit. A null pointer is the empty text.
// Blocks come from malloc, so a string made by one module may be freed by another.
BSTR SysAllocStringLen(const OLECHAR* text, UINT length);
BSTR SysAllocString(const OLECHAR* text);
void SysFreeString(BSTR text);
UINT SysStringLen(BSTR text);

std::u16string_view view(BSTR text);
BSTR allocString(std::u16string_view text);

// Conversions at the edges (command lines, files). Invalid UTF-8 bytes and unpaired
// surrogates become U+FFFD.
std::u16string utf16FromUtf8(std::string_view text);
std::string utf8FromUtf16(std::u16string_view text);

}  // namespace zk::com
