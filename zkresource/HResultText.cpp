/*
 * Renders an HRESULT for messages as its hexadecimal code followed by a short meaning in
 * parentheses. meaning maps each code known to this module to a fixed phrase, and describeResult
 * joins that phrase with the formatted number; a code outside the switch still prints its number.
 */
#include "zkresource/HResultText.h"

#include <cstdio>

namespace zk::com {

namespace {

// Returns string literals, so the pointers stay valid for the program's life and describeResult
// can copy from them freely.
const char* meaning(HRESULT result) {
    switch (result) {
        case S_OK:
            return "success";
        case S_FALSE:
            return "success, answer no";
        case E_BOUNDS:
            return "more entries than the object's table holds";
        case E_NOTIMPL:
            return "not implemented";
        case E_NOINTERFACE:
            return "no such interface";
        case E_POINTER:
            return "a required pointer is null";
        case E_FAIL:
            return "unspecified failure";
        case E_UNEXPECTED:
            return "unexpected failure";
        case E_ACCESSDENIED:
            return "access denied";
        case E_OUTOFMEMORY:
            return "out of memory";
        case E_INVALIDARG:
            return "invalid argument";
        case DISP_E_UNKNOWNINTERFACE:
            return "unknown interface";
        case DISP_E_MEMBERNOTFOUND:
            return "member not found";
        case DISP_E_PARAMNOTFOUND:
            return "parameter not found";
        case DISP_E_TYPEMISMATCH:
            return "argument of the wrong type";
        case DISP_E_UNKNOWNNAME:
            return "unknown name";
        case DISP_E_NONAMEDARGS:
            return "named arguments are not supported";
        case DISP_E_BADVARTYPE:
            return "unsupported variant type";
        case DISP_E_OVERFLOW:
            return "value out of range";
        case DISP_E_BADPARAMCOUNT:
            return "wrong number of arguments";
        case CLASS_E_NOAGGREGATION:
            return "class does not allow this aggregation";
        case CLASS_E_CLASSNOTAVAILABLE:
            return "class not available from this module";
        case REGDB_E_READREGDB:
            return "class registry cannot be read";
        case REGDB_E_WRITEREGDB:
            return "class registry cannot be written";
        case REGDB_E_CLASSNOTREG:
            return "class not registered";
        case CO_E_CLASSSTRING:
            return "unknown ProgID or malformed class id";
        case CO_E_DLLNOTFOUND:
            return "module cannot be loaded";
        case CO_E_ERRORINDLL:
            return "module lacks a required entry point";
        default:
            // Covers any code not listed, including other success codes, so describeResult always
            // has a phrase to add.
            return "unknown result code";
    }
}

}  // namespace

std::string describeResult(HRESULT result) {
    char code[16];
    // The cast to unsigned prints a failure code, whose top bit is set, as exactly eight hex
    // digits; the buffer holds "0x", those eight digits and the terminator.
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(result));
    return std::string(code) + " (" + meaning(result) + ")";
}

}  // namespace zk::com
