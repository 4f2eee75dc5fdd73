/*
 * Serves IDispatch from a DispatchTable. Name lookup compares member names without regard to ASCII
 * case, and invoke picks an entry by id and flags. Each VARIANT argument becomes a NativeArg of
 * the declared ArgType, the entry's call runs, and out values are copied back or returned as the
 * result. Text ownership is tracked along the way: VT_BSTR inputs are borrowed, texts written back
 * change owner, and NativeArgs frees whatever is left.
 */
#include "zkresource/DispatchTable.h"

#include "zkresource/Bstr.h"
#include "zkresource/Variant.h"

#include <algorithm>

namespace zk::com {

namespace {

// Folds only ASCII A to Z; every other code unit, non-ASCII letters included, compares as it is.
char16_t lower(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? char16_t(c - u'A' + u'a') : c;
}

bool sameName(const char* ascii, const OLECHAR* name) {
    for (; *ascii && *name; ++ascii, ++name) {
        if (lower(char16_t(*ascii)) != lower(*name))
            return false;
    }
    // True only when both strings end together, so "ID" matches neither "IDSession" nor the
    // reverse, while "ipaddress" matches the table's "IPAddress".
    return !*ascii && !*name;
}

VARTYPE variantTypeOf(ArgType type) {
    switch (type) {
        case ArgType::I2:
            return VT_I2;
        case ArgType::I4:
            return VT_I4;
        case ArgType::R4:
            return VT_R4;
        case ArgType::R8:
            return VT_R8;
        case ArgType::Date:
            return VT_DATE;
        case ArgType::Text:
            return VT_BSTR;
    }
    // Reached only for a value outside the enumerators, since every case returns.
    return VT_EMPTY;
}

// Takes the converted value out of `value`; a text changes owner.
void storeNative(ArgType type, VARIANT& value, NativeArg& arg) {
    switch (type) {
        case ArgType::I2:
            arg.i2 = value.iVal;
            break;
        case ArgType::I4:
            arg.i4 = value.lVal;
            break;
        case ArgType::R4:
            arg.r4 = value.fltVal;
            break;
        case ArgType::R8:
            arg.r8 = value.dblVal;
            break;
        case ArgType::Date:
            arg.r8 = value.date;
            break;
        case ArgType::Text:
            arg.text = value.bstrVal;
            // Marking the variant empty keeps the caller's following VariantClear from freeing the
            // string arg now holds.
            value.vt = VT_EMPTY;
            break;
    }
}

// Puts a native value into a variant; a text changes owner.
void loadVariant(ArgType type, NativeArg& arg, VARIANT& value) {
    VariantInit(&value);
    value.vt = variantTypeOf(type);
    switch (type) {
        case ArgType::I2:
            value.iVal = arg.i2;
            break;
        case ArgType::I4:
            value.lVal = arg.i4;
            break;
        case ArgType::R4:
            value.fltVal = arg.r4;
            break;
        case ArgType::R8:
            value.dblVal = arg.r8;
            break;
        case ArgType::Date:
            value.date = arg.r8;
            break;
        case ArgType::Text:
            value.bstrVal = arg.text;
            // Nulling the native text keeps NativeArgs from freeing the string the variant now
            // holds.
            arg.text = nullptr;
            break;
    }
}

// An out argument is a reference to a value of the parameter's own type or to a variant.
bool acceptsOut(const VARIANT& argument, ArgType type) {
    // A by-reference flag with a null pointer is refused here; dispatchInvoke tells that case
    // apart so it can report E_POINTER instead of a type mismatch.
    if (!(argument.vt & VT_BYREF) || !argument.byref)
        return false;
    const VARTYPE target = VARTYPE(argument.vt & ~VT_BYREF);
    return target == VT_VARIANT || target == variantTypeOf(type);
}

void writeOut(ArgType type, NativeArg& arg, VARIANT& argument) {
    // A reference to a variant has its old content cleared first, then takes the native value with
    // its own type tag, for example VT_I4 for an I4 parameter.
    if (VARTYPE(argument.vt & ~VT_BYREF) == VT_VARIANT) {
        VariantClear(argument.pvarVal);
        loadVariant(type, arg, *argument.pvarVal);
        return;
    }
    switch (type) {
        case ArgType::I2:
            *argument.piVal = arg.i2;
            break;
        case ArgType::I4:
            *argument.plVal = arg.i4;
            break;
        case ArgType::R4:
            *argument.pfltVal = arg.r4;
            break;
        case ArgType::R8:
            *argument.pdblVal = arg.r8;
            break;
        case ArgType::Date:
            *argument.pdate = arg.r8;
            break;
        case ArgType::Text:
            // The caller's previous string is freed before the string the member allocated is
            // handed over.
            SysFreeString(*argument.pbstrVal);
            *argument.pbstrVal = arg.text;
            arg.text = nullptr;
            break;
    }
}

// A member that leaves an out value alone hands the caller's value back unchanged. Texts are
// not read: an out text is the member's to allocate.
void keepCurrentValue(ArgType type, const VARIANT& argument, NativeArg& arg) {
    VARIANT current;
    VariantInit(&current);
    // If the caller's current value cannot be converted, the field keeps its zero default, and
    // writeOut sends that zero back when the member leaves the field alone.
    if (succeeded(VariantChangeType(&current, &argument, variantTypeOf(type))))
        storeNative(type, current, arg);
    VariantClear(&current);
}

const MemberSpec* findMember(const DispatchTable& table, DISPID id, WORD flags) {
    const auto find = [&](MemberKind kind) -> const MemberSpec* {
        const auto it = std::find_if(table.begin(), table.end(), [&](const MemberSpec& member) {
            return member.id == id && member.kind == kind;
        });
        return it == table.end() ? nullptr : &*it;
    };
    // Put and putref look only at PropertyPut entries. Otherwise a method is tried first, then the
    // PropertyGet with the same id if the flags allow a get. A read of IPAddress flagged METHOD |
    // PROPERTYGET finds no method at id 1 and gets the getter.
    if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF))
        return find(MemberKind::PropertyPut);
    const MemberSpec* member = nullptr;
    if (flags & DISPATCH_METHOD)
        member = find(MemberKind::Method);
    if (!member && (flags & DISPATCH_PROPERTYGET))
        member = find(MemberKind::PropertyGet);
    return member;
}

// Frees the texts an argument list still owns, whatever way the call ends; a text borrowed
// from the caller's variant stays the caller's.
struct NativeArgs {
    std::vector<NativeArg> values;
    std::vector<bool> borrowed;
    // One entry per declared parameter, all zeroed and none borrowed, so a left-off parameter
    // holds a null text.
    explicit NativeArgs(std::size_t count) : values(count), borrowed(count, false) {}
    ~NativeArgs() {
        for (std::size_t i = 0; i < values.size(); ++i) {
            // Borrowed texts belong to the caller's VT_BSTR argument and are skipped; every other
            // text, including one a failing member stored, is released here.
            if (!borrowed[i])
                SysFreeString(values[i].text);
        }
    }
    NativeArgs(const NativeArgs&) = delete;
    NativeArgs& operator=(const NativeArgs&) = delete;
};

}  // namespace

HRESULT dispatchIdsOfNames(const DispatchTable& table, REFIID riid, OLECHAR** names, UINT count,
                           DISPID* ids) {
    if (!names || !ids)
        return E_POINTER;
    if (riid != IID_NULL)
        return DISP_E_UNKNOWNINTERFACE;
    if (count == 0)
        return E_INVALIDARG;
    // Every id is reset before the lookup, so on any later failure the caller finds DISPID_UNKNOWN
    // rather than old values.
    std::fill(ids, ids + count, DISPID_UNKNOWN);
    if (!names[0])
        return DISP_E_UNKNOWNNAME;
    const auto it = std::find_if(table.begin(), table.end(), [&](const MemberSpec& member) {
        return sameName(member.name, names[0]);
    });
    if (it == table.end())
        return DISP_E_UNKNOWNNAME;
    ids[0] = it->id;
    // When parameter names follow the member name, ids[0] still holds the member's id even though
    // the call reports failure.
    return count == 1 ? S_OK : DISP_E_UNKNOWNNAME;
}

HRESULT dispatchInvoke(const DispatchTable& table, void* self, DISPID id, REFIID riid, WORD flags,
                       DISPPARAMS* params, VARIANT* result, UINT* argumentError) {
    if (!params)
        return E_POINTER;
    if (riid != IID_NULL)
        return DISP_E_UNKNOWNINTERFACE;
    // A null array is accepted only when its count is zero.
    if (params->cArgs > 0 && !params->rgvarg)
        return E_POINTER;
    if (params->cNamedArgs > 0 && !params->rgdispidNamedArgs)
        return E_POINTER;
    const MemberSpec* member = findMember(table, id, flags);
    if (!member)
        return DISP_E_MEMBERNOTFOUND;
    const bool put = member->kind == MemberKind::PropertyPut;
    // The only named argument accepted is a single DISPID_PROPERTYPUT on a put. A method or get
    // given any named argument gets DISP_E_NONAMEDARGS, and a put given another name gets
    // DISP_E_PARAMNOTFOUND.
    if (params->cNamedArgs > 1 ||
        (params->cNamedArgs == 1 && (!put || params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)))
        return put ? DISP_E_PARAMNOTFOUND : DISP_E_NONAMEDARGS;

    const std::size_t count = member->params.size();
    const bool lastIsOut = count > 0 && member->params.back().out;
    // Worked case: a property get declares one out parameter, so count is 1. A script that passes
    // no arguments has cArgs 0, 0 + 1 == 1 holds, and the value goes to result instead.
    const bool returnsLast = lastIsOut && params->cArgs + 1 == count;
    // Any other mismatch fails, for example two arguments to a member that declares one.
    if (params->cArgs != count && !returnsLast)
        return DISP_E_BADPARAMCOUNT;

    NativeArgs native(count);
    // params->rgvarg holds the arguments last one first.
    const auto argumentFor = [&](std::size_t index) -> VARIANT& {
        // Index 0 is the member's first parameter; with cArgs 3 it maps to rgvarg[2].
        return params->rgvarg[params->cArgs - 1 - index];
    };
    for (std::size_t i = 0; i < params->cArgs; ++i) {
        const ParamSpec& spec = member->params[i];
        VARIANT& argument = argumentFor(i);
        HRESULT problem = S_OK;
        if (spec.out) {
            if (!acceptsOut(argument, spec.type))
                problem =
                    ((argument.vt & VT_BYREF) && !argument.byref) ? E_POINTER : DISP_E_TYPEMISMATCH;
            else if (spec.type != ArgType::Text)
                keepCurrentValue(spec.type, argument, native.values[i]);
        } else if (spec.type == ArgType::Text && argument.vt == VT_BSTR) {
            // Handed over as it is, so that a null text stays null.
            native.values[i].text = argument.bstrVal;
            native.borrowed[i] = true;
        } else {
            VARIANT converted;
            VariantInit(&converted);
            // Non-text inputs, and texts that arrive as another variant type, are converted; a
            // failing conversion's own code is what the call returns.
            problem = VariantChangeType(&converted, &argument, variantTypeOf(spec.type));
            if (succeeded(problem))
                storeNative(spec.type, converted, native.values[i]);
            VariantClear(&converted);
        }
        if (failed(problem)) {
            if (argumentError)
                *argumentError = UINT(params->cArgs - 1 - i);
            return problem;
        }
    }

    // The member sees every declared parameter, including a left-off trailing out whose slot is
    // still zero or null.
    const HRESULT called = member->call(self, native.values.data());
    // A failed member writes back no out values; NativeArgs still frees any text it stored.
    if (failed(called))
        return called;
    // Only arguments actually passed are written back; the left-off trailing out goes to result
    // below.
    for (std::size_t i = 0; i < params->cArgs; ++i) {
        if (member->params[i].out)
            writeOut(member->params[i].type, native.values[i], argumentFor(i));
    }
    // With a null result the value is dropped, and a text in it is then released by NativeArgs,
    // since loadVariant never took it.
    if (returnsLast && result)
        loadVariant(member->params.back().type, native.values.back(), *result);
    return called;
}

}  // namespace zk::com
