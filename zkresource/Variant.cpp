/*
 * Converts automation values between numbers, dates, Booleans and text. VariantChangeType first
 * turns a by-reference source into a plain shallow copy through dereference. For a text target it
 * then calls toText. For any other target it reads a double through numberOf and narrows that
 * double to the target type. The destination is cleared and overwritten only after every step has
 * succeeded. VariantClear frees owned text or releases an interface pointer, then resets the
 * variant through VariantInit.
 */
#include "zkresource/Variant.h"

#include "zkresource/Bstr.h"
#include "zkresource/OleDate.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace zk::com {

namespace {

// Follows a reference so that conversions read the value itself.
HRESULT dereference(const VARIANT* src, VARIANT& plain) {
    VariantInit(&plain);
    // The plain copy shares pointers with the source, including referenced text, and nothing here
    // frees it.
    if (!(src->vt & VT_BYREF)) {
        plain = *src;
        return S_OK;
    }
    if (!src->byref)
        return E_POINTER;
    plain.vt = VARTYPE(src->vt & ~VT_BYREF);
    switch (plain.vt) {
        case VT_I2:
            plain.iVal = *src->piVal;
            return S_OK;
        case VT_BOOL:
            plain.boolVal = *src->piVal;
            return S_OK;
        case VT_I4:
            plain.lVal = *src->plVal;
            return S_OK;
        case VT_R4:
            plain.fltVal = *src->pfltVal;
            return S_OK;
        case VT_R8:
            plain.dblVal = *src->pdblVal;
            return S_OK;
        case VT_DATE:
            plain.date = *src->pdate;
            return S_OK;
        case VT_BSTR:
            plain.bstrVal = *src->pbstrVal;
            return S_OK;
        case VT_VARIANT:
            // A referenced variant that is itself a reference is refused, so only one level of
            // reference is ever followed.
            if (src->pvarVal->vt & VT_BYREF)
                return DISP_E_BADVARTYPE;
            plain = *src->pvarVal;
            return S_OK;
        default:
            return DISP_E_BADVARTYPE;
    }
}

HRESULT numberOf(const VARIANT& plain, VARTYPE target, double& number) {
    switch (plain.vt) {
        case VT_EMPTY:
            number = 0;
            return S_OK;
        case VT_I2:
            number = plain.iVal;
            return S_OK;
        case VT_BOOL:
            // True becomes -1, the automation VARIANT_TRUE value, so converting true to VT_I4
            // gives -1.
            number = plain.boolVal ? -1 : 0;
            return S_OK;
        case VT_I4:
            number = plain.lVal;
            return S_OK;
        case VT_R4:
            number = plain.fltVal;
            return S_OK;
        case VT_R8:
            number = plain.dblVal;
            return S_OK;
        case VT_DATE:
            number = plain.date;
            return S_OK;
        case VT_BSTR: {
            const std::string text = utf8FromUtf16(view(plain.bstrVal));
            // Only a date target parses the text as a date. "10:00" converted to VT_R8 is a
            // mismatch, because from_chars stops at the ':'.
            if (target == VT_DATE) {
                const auto date = parseDate(text);
                if (!date)
                    return DISP_E_TYPEMISMATCH;
                number = *date;
                return S_OK;
            }
            const char* end = text.data() + text.size();
            const auto [ptr, ec] = std::from_chars(text.data(), end, number);
            // Empty text or trailing characters fail; "12abc" stops at 'a'. Leading spaces or a
            // '+' also fail, since from_chars accepts neither.
            if (text.empty() || ptr != end)
                return DISP_E_TYPEMISMATCH;
            // from_chars still moves ptr past a well-formed but too-large number such as "1e400",
            // so that case passes the check above and is reported as overflow.
            if (ec == std::errc::result_out_of_range)
                return DISP_E_OVERFLOW;
            return ec == std::errc() ? S_OK : DISP_E_TYPEMISMATCH;
        }
        case VT_NULL:
            return DISP_E_TYPEMISMATCH;
        default:
            return DISP_E_BADVARTYPE;
    }
}

template <class Integer>
HRESULT toInteger(double number, Integer& out) {
    if (!std::isfinite(number))
        return DISP_E_OVERFLOW;
    // Rounding happens before the range check: 2.5 gives 2 and 3.5 gives 4, while 32767.5 rounds
    // to 32768 and overflows VT_I2.
    const double rounded = std::nearbyint(number);  // to even, as automation rounds
    if (rounded < double(std::numeric_limits<Integer>::min()) ||
        rounded > double(std::numeric_limits<Integer>::max()))
        return DISP_E_OVERFLOW;
    out = Integer(rounded);
    return S_OK;
}

std::string textOfNumber(double number) {
    char buffer[64];
    const auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, number);
    return ec == std::errc() ? std::string(buffer, ptr) : std::string();
}

HRESULT toText(const VARIANT& plain, VARIANT& dest) {
    std::string text;
    switch (plain.vt) {
        case VT_EMPTY:
            break;
        case VT_BSTR:
            dest.bstrVal = allocString(view(plain.bstrVal));
            dest.vt = VT_BSTR;
            // A null copy is an error only when the source text had characters, so an empty text
            // converts successfully.
            return dest.bstrVal || !SysStringLen(plain.bstrVal) ? S_OK : E_OUTOFMEMORY;
        case VT_I2:
            text = std::to_string(plain.iVal);
            break;
        case VT_I4:
            text = std::to_string(plain.lVal);
            break;
        case VT_BOOL:
            text = plain.boolVal ? "True" : "False";
            break;
        case VT_R4: {
            char buffer[32];
            const auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, plain.fltVal);
            // If to_chars fails, the text stays empty instead of holding partial output.
            text.assign(buffer, ec == std::errc() ? ptr : buffer);
            break;
        }
        case VT_R8:
            text = textOfNumber(plain.dblVal);
            break;
        case VT_DATE:
            text = formatDate(plain.date);
            break;
        case VT_NULL:
            return DISP_E_TYPEMISMATCH;
        default:
            return DISP_E_BADVARTYPE;
    }
    dest.bstrVal = allocString(utf16FromUtf8(text));
    dest.vt = VT_BSTR;
    return S_OK;
}

}  // namespace

void VariantInit(VARIANT* value) {
    value->vt = VT_EMPTY;
    value->reserved1 = value->reserved2 = value->reserved3 = 0;
    value->dblVal = 0;
}

HRESULT VariantClear(VARIANT* value) {
    if (!value)
        return E_POINTER;
    // Only text and interface pointers are owned; by-reference variants leave their targets alone.
    if (value->vt == VT_BSTR)
        SysFreeString(value->bstrVal);
    else if ((value->vt == VT_UNKNOWN || value->vt == VT_DISPATCH) && value->punkVal)
        value->punkVal->Release();
    VariantInit(value);
    return S_OK;
}

HRESULT VariantChangeType(VARIANT* dest, const VARIANT* src, VARTYPE target) {
    if (!dest || !src)
        return E_POINTER;
    VARIANT plain;
    if (const HRESULT result = dereference(src, plain); failed(result))
        return result;
    VARIANT converted;
    VariantInit(&converted);
    if (target == VT_BSTR) {
        if (const HRESULT result = toText(plain, converted); failed(result))
            return result;
    } else {
        double number = 0;
        if (const HRESULT result = numberOf(plain, target, number); failed(result))
            return result;
        HRESULT result = S_OK;
        switch (target) {
            case VT_I2:
                result = toInteger(number, converted.iVal);
                break;
            case VT_I4:
                result = toInteger(number, converted.lVal);
                break;
            case VT_R4:
                // Finite values beyond the float range, such as 1e39, overflow. Infinity and NaN
                // carry over into the float unchanged.
                if (std::isfinite(number) && std::fabs(number) > std::numeric_limits<float>::max())
                    return DISP_E_OVERFLOW;
                converted.fltVal = float(number);
                break;
            case VT_R8:
                converted.dblVal = number;
                break;
            case VT_DATE:
                // A date must be finite. Otherwise any finite double, including one parsed from
                // text, is accepted as is.
                if (!std::isfinite(number))
                    return DISP_E_OVERFLOW;
                converted.date = number;
                break;
            default:
                return DISP_E_BADVARTYPE;
        }
        if (failed(result))
            return result;
        converted.vt = target;
    }
    // Clearing only here means a failed conversion leaves dest untouched. The old text in dest is
    // freed only when it is replaced.
    VariantClear(dest);
    *dest = converted;
    return S_OK;
}

}  // namespace zk::com
