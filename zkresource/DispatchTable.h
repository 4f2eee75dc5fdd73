#pragma once

#include "zkresource/ComTypes.h"

#include <cstdint>
#include <span>
#include <type_traits>
#include <vector>

namespace zk::com {

// The built-in description of a dual interface: each member's dispatch id, name, kind and
// parameter types, and a call into its slot. IDispatch is served from it without a type
// library.
enum class ArgType { I2, I4, R4, R8, Date, Text };

struct ParamSpec {
    ArgType type;
    bool out = false;
};

// One argument on its way into a slot, in the native type its ParamSpec names.
struct NativeArg {
    std::int16_t i2 = 0;
    std::int32_t i4 = 0;
    float r4 = 0;
    double r8 = 0;  // doubles and dates
    BSTR text = nullptr;
};

enum class MemberKind { Method, PropertyGet, PropertyPut };

struct MemberSpec {
    DISPID id;
    const char* name;
    MemberKind kind;
    std::vector<ParamSpec> params;
    HRESULT (*call)(void* self, NativeArg* args);
};

using DispatchTable = std::vector<MemberSpec>;

// GetIDsOfNames over a table: names compare without regard to ASCII case; only the member
// name is known, so further names (of parameters) come back as DISPID_UNKNOWN.
HRESULT dispatchIdsOfNames(const DispatchTable& table, REFIID riid, OLECHAR** names, UINT count,
                           DISPID* ids);

// Invoke over a table: finds the member by id and flags, converts the arguments (last one
// first in params) to the parameter types, calls the slot on `self` and hands back the out
// values. A trailing out parameter may be left off; its value is then the result.
HRESULT dispatchInvoke(const DispatchTable& table, void* self, DISPID id, REFIID riid, WORD flags,
                       DISPPARAMS* params, VARIANT* result, UINT* argumentError);

// Slot-calling helpers for property tables: `getter<&IFoo::get_Bar>` calls the getter with the
// address of the native value, `setter<&IFoo::put_Bar>` with the value.
namespace detail {
template <class T>
T& nativeSlot(NativeArg& arg) {
    if constexpr (std::is_same_v<T, std::int16_t>)
        return arg.i2;
    else if constexpr (std::is_same_v<T, std::int32_t>)
        return arg.i4;
    else if constexpr (std::is_same_v<T, float>)
        return arg.r4;
    else if constexpr (std::is_same_v<T, double>)
        return arg.r8;
    else
        return arg.text;
}

template <class>
struct SlotTraits;
template <class C, class A>
struct SlotTraits<HRESULT (C::*)(A)> {
    using Class = C;
    using Arg = A;
};
}  // namespace detail

template <auto Get>
HRESULT getter(void* self, NativeArg* args) {
    using Traits = detail::SlotTraits<decltype(Get)>;
    using Value = std::remove_pointer_t<typename Traits::Arg>;
    return (static_cast<typename Traits::Class*>(self)->*Get)(&detail::nativeSlot<Value>(args[0]));
}

template <auto Put>
HRESULT setter(void* self, NativeArg* args) {
    using Traits = detail::SlotTraits<decltype(Put)>;
    return (static_cast<typename Traits::Class*>(self)->*Put)(
        detail::nativeSlot<typename Traits::Arg>(args[0]));
}

// Appends the get and the put of one property.
template <auto Get, auto Put>
void addProperty(DispatchTable& table, DISPID id, const char* name, ArgType type) {
    table.push_back({id, name, MemberKind::PropertyGet, {{type, true}}, &getter<Get>});
    table.push_back({id, name, MemberKind::PropertyPut, {{type, false}}, &setter<Put>});
}

}  // namespace zk::com
