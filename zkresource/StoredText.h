#pragma once

#include "zkresource/Bstr.h"

#include <string>

namespace zk::com {

// Text properties: a put stores a copy (a null text as empty), a get hands out a new copy
// that is never null.
inline HRESULT getText(const std::u16string& stored, BSTR* value) {
    if (!value)
        return E_POINTER;
    *value = allocString(stored);
    return *value ? S_OK : E_OUTOFMEMORY;
}

inline HRESULT putText(std::u16string& stored, BSTR value) {
    stored = view(value);
    return S_OK;
}

// Plain values: stored and returned unchanged.
template <class T>
HRESULT getValue(const T& stored, T* value) {
    if (!value)
        return E_POINTER;
    *value = stored;
    return S_OK;
}

template <class T>
HRESULT putValue(T& stored, T value) {
    stored = value;
    return S_OK;
}

}  // namespace zk::com
