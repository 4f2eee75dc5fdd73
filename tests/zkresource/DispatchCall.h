#pragma once

// Calls through IDispatch the way an automation client does: by name, with variants given
// in order (the helper reverses them), owning every text it makes.

#include "zkresource/Bstr.h"
#include "zkresource/ComTypes.h"
#include "zkresource/Variant.h"

#include <string>
#include <vector>

namespace zk::com::testing {

inline VARIANT typed(VARTYPE type) {
    VARIANT v;
    VariantInit(&v);
    v.vt = type;
    return v;
}
inline VARIANT i2(std::int16_t value) {
    VARIANT v = typed(VT_I2);
    v.iVal = value;
    return v;
}
inline VARIANT i4(std::int32_t value) {
    VARIANT v = typed(VT_I4);
    v.lVal = value;
    return v;
}
inline VARIANT r4(float value) {
    VARIANT v = typed(VT_R4);
    v.fltVal = value;
    return v;
}
inline VARIANT r8(double value) {
    VARIANT v = typed(VT_R8);
    v.dblVal = value;
    return v;
}
inline VARIANT date(DATE value) {
    VARIANT v = typed(VT_DATE);
    v.date = value;
    return v;
}
// The variant owns a new text; DispatchCall frees it.
inline VARIANT text(std::u16string_view value) {
    VARIANT v = typed(VT_BSTR);
    v.bstrVal = allocString(value);
    return v;
}
inline VARIANT outTo(VARIANT* target) {
    VARIANT v = typed(VT_BYREF | VT_VARIANT);
    v.pvarVal = target;
    return v;
}

struct DispatchCall {
    HRESULT status = E_UNEXPECTED;
    VARIANT result;
    UINT argumentError = ~0u;

    DispatchCall() { VariantInit(&result); }
    ~DispatchCall() { VariantClear(&result); }
    DispatchCall(const DispatchCall&) = delete;
    DispatchCall& operator=(const DispatchCall&) = delete;

    // Invokes member `id` with the arguments in their natural order.
    void invoke(IDispatch* object, DISPID id, WORD flags, std::vector<VARIANT> arguments) {
        std::vector<VARIANT> reversed(arguments.rbegin(), arguments.rend());
        DISPID putId = DISPID_PROPERTYPUT;
        DISPPARAMS params{reversed.data(), nullptr, UINT(reversed.size()), 0};
        if (flags & DISPATCH_PROPERTYPUT) {
            params.rgdispidNamedArgs = &putId;
            params.cNamedArgs = 1;
        }
        VariantClear(&result);
        status = object->Invoke(id, IID_NULL, 0, flags, &params, &result, nullptr, &argumentError);
        for (VARIANT& argument : reversed) {
            if (!(argument.vt & VT_BYREF))
                VariantClear(&argument);
        }
    }
};

inline DISPID idOf(IDispatch* object, const std::u16string& name) {
    OLECHAR* names[] = {const_cast<OLECHAR*>(name.c_str())};
    DISPID id = DISPID_UNKNOWN;
    object->GetIDsOfNames(IID_NULL, names, 1, 0, &id);
    return id;
}

// Gets a property or calls a method by name; the call keeps the status and the result.
inline void call(DispatchCall& call, IDispatch* object, const std::u16string& name,
                 std::vector<VARIANT> arguments = {}) {
    call.invoke(object, idOf(object, name), DISPATCH_METHOD | DISPATCH_PROPERTYGET,
                std::move(arguments));
}

inline HRESULT put(IDispatch* object, const std::u16string& name, VARIANT value) {
    DispatchCall call;
    call.invoke(object, idOf(object, name), DISPATCH_PROPERTYPUT, {value});
    return call.status;
}

inline std::string textOf(const VARIANT& value) {
    VARIANT converted;
    VariantInit(&converted);
    if (failed(VariantChangeType(&converted, &value, VT_BSTR)))
        return "(unconvertible)";
    std::string text = utf8FromUtf16(view(converted.bstrVal));
    VariantClear(&converted);
    return text;
}

}  // namespace zk::com::testing
