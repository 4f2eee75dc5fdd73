// zkauto: creates an automation object by ProgID through the per-user class registry and runs
// statements against it through IDispatch, printing what they return; a module is registered
// with --register. See docs/class-registry.md.

#include "zkauto/Statement.h"
#include "zkresource/Activation.h"
#include "zkresource/Bstr.h"
#include "zkresource/ComTypes.h"
#include "zkresource/HResultText.h"
#include "zkresource/OleDate.h"
#include "zkresource/Variant.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace zk::com;

namespace {

// Exit status for a failure of the object, a module or a call; kUsage marks a bad command line or
// statement, and 0 is success.
constexpr int kFailed = 1;
constexpr int kUsage = 2;

void printUsage() {
    std::fputs(
        "usage: zkauto [--registry FILE] PROGID STATEMENT...\n"
        "       zkauto --register MODULE | --unregister MODULE\n"
        "statements, run in order on one object:\n"
        "  Name=value        put a property\n"
        "  Name              get a property (or call a method without arguments)\n"
        "  Name(a, \"b\", &)   call a method; & marks an out argument, a trailing one may be\n"
        "                    left off; the values that come back are printed on one line\n"
        "values: numbers, texts, dates as YYYY-MM-DD HH:MM[:SS] or times as HH:MM[:SS]\n",
        stderr);
}

// Prints "zkauto: WHAT: text of the result", adds ": DETAIL" when a detail is given, and returns
// kFailed so that callers can return it directly.
int fail(const std::string& what, HRESULT result, const std::string& detail = {}) {
    std::fprintf(stderr, "zkauto: %s: %s%s%s\n", what.c_str(), describeResult(result).c_str(),
                 detail.empty() ? "" : ": ", detail.c_str());
    return kFailed;
}

// Empty variants give an empty string, numbers and dates keep their own forms, and any other type
// prints as its numeric variant type, so no value is silently dropped.
std::string textOf(const VARIANT& value) {
    char buffer[64];
    switch (value.vt) {
        case VT_EMPTY:
            return {};
        case VT_I2:
            return std::to_string(value.iVal);
        case VT_I4:
            return std::to_string(value.lVal);
        case VT_R4: {
            // to_chars writes the shortest text that reads back to the same float, well within 64
            // characters; on an error the value prints as empty.
            const auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value.fltVal);
            return ec == std::errc() ? std::string(buffer, ptr) : std::string();
        }
        case VT_R8: {
            const auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value.dblVal);
            return ec == std::errc() ? std::string(buffer, ptr) : std::string();
        }
        case VT_DATE:
            return formatDate(value.date);
        case VT_BSTR:
            return utf8FromUtf16(view(value.bstrVal));
        default:
            return "(variant type " + std::to_string(value.vt) + ")";
    }
}

// Owns the variants of one call: the arguments, the out values they point to and the result.
struct CallFrame {
    std::vector<VARIANT> arguments;  // last argument first, as IDispatch takes them
    // Indexed in statement order, unlike arguments; both vectors are sized once here and never
    // grow, so the pointers held by by-reference arguments stay valid.
    std::vector<VARIANT> outValues;
    VARIANT result;

    explicit CallFrame(const std::vector<Statement::Argument>& given)
        : arguments(given.size()), outValues(given.size()) {
        VariantInit(&result);
        for (std::size_t i = 0; i < given.size(); ++i) {
            // Statement argument i goes to position size-1-i: for Name(a, b, &), a lands in
            // arguments[2] and the out slot in arguments[0].
            VARIANT& argument = arguments[given.size() - 1 - i];
            VariantInit(&argument);
            VariantInit(&outValues[i]);
            if (given[i].out) {
                argument.vt = VT_BYREF | VT_VARIANT;
                argument.pvarVal = &outValues[i];
            } else {
                // Every in argument is passed as a BSTR, so numbers and dates reach the object as
                // text.
                argument.vt = VT_BSTR;
                argument.bstrVal = allocString(utf16FromUtf8(given[i].text));
            }
        }
    }
    // VariantClear frees the strings of in arguments but leaves the target of a by-reference
    // argument alone, which is why outValues is cleared separately.
    ~CallFrame() {
        for (VARIANT& argument : arguments)
            VariantClear(&argument);
        for (VARIANT& value : outValues)
            VariantClear(&value);
        VariantClear(&result);
    }
    // A copy would free the same strings twice, and its by-reference arguments would point into
    // the first frame's out values.
    CallFrame(const CallFrame&) = delete;
    CallFrame& operator=(const CallFrame&) = delete;
};

// Looks the member up by name and invokes it as a put, or as a get or method call. It then prints
// any out values in argument order, followed by the return value, joined by tabs; source is the
// statement as typed, for error messages.
int run(IDispatch& object, const Statement& statement, const std::string& source) {
    const std::u16string name = utf16FromUtf8(statement.member);
    OLECHAR* names[] = {const_cast<OLECHAR*>(name.c_str())};
    DISPID id = DISPID_UNKNOWN;
    HRESULT result = object.GetIDsOfNames(IID_NULL, names, 1, 0, &id);
    if (failed(result))
        return fail(statement.member, result, "the object has no member of that name");

    CallFrame frame(statement.arguments);
    DISPID putId = DISPID_PROPERTYPUT;
    DISPPARAMS params{frame.arguments.data(), nullptr, UINT(frame.arguments.size()), 0};
    // A bare name or a call may be either a method or a property get, so both flags are passed.
    WORD flags = DISPATCH_METHOD | DISPATCH_PROPERTYGET;
    if (statement.kind == Statement::Kind::Put) {
        flags = DISPATCH_PROPERTYPUT;
        // IDispatch expects the value of a property put as a named argument with
        // DISPID_PROPERTYPUT.
        params.rgdispidNamedArgs = &putId;
        params.cNamedArgs = 1;
    }
    UINT argumentError = 0;
    result = object.Invoke(id, IID_NULL, 0, flags, &params, &frame.result, nullptr, &argumentError);
    if (failed(result)) {
        std::string detail = source;
        // The error index counts in reversed order and is turned back into a 1-based statement
        // position: with three arguments, index 0 is argument 3.
        if ((result == DISP_E_TYPEMISMATCH || result == DISP_E_OVERFLOW) &&
            argumentError < params.cArgs)
            detail += " (argument " + std::to_string(params.cArgs - argumentError) + ")";
        return fail(statement.member, result, detail);
    }

    std::vector<std::string> printed;
    for (std::size_t i = 0; i < statement.arguments.size(); ++i) {
        if (statement.arguments[i].out)
            printed.push_back(textOf(frame.outValues[i]));
    }
    if (frame.result.vt != VT_EMPTY)
        printed.push_back(textOf(frame.result));
    if (!printed.empty()) {
        std::string line;
        for (const std::string& value : printed)
            line += (line.empty() ? "" : "\t") + value;
        std::printf("%s\n", line.c_str());
    }
    return 0;
}

// Loads the module from its absolute path and calls its register or unregister entry point; a load
// failure reports the path and the loader's message.
int registerModule(const char* path, bool remove) {
    std::error_code ec;
    const std::string absolute = std::filesystem::absolute(path, ec).string();
    InprocModule module;
    std::string error;
    HRESULT result = module.load(absolute, error);
    if (failed(result))
        return fail(absolute, result, error);
    result = remove ? module.unregisterServer() : module.registerServer();
    if (failed(result))
        return fail(remove ? "DllUnregisterServer" : "DllRegisterServer", result);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // --register and --unregister are recognised only when they make up the whole command line
    // with one module path.
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 2 && (args[0] == "--register" || args[0] == "--unregister"))
        return registerModule(args[1].c_str(), args[0] == "--unregister");

    std::filesystem::path registryFile = ClassRegistry::defaultPath();
    if (args.size() >= 2 && args[0] == "--registry") {
        registryFile = args[1];
        args.erase(args.begin(), args.begin() + 2);
    }
    // After an optional --registry FILE, the first word is the ProgID and must not look like an
    // option; every later word is a statement.
    if (args.empty() || args[0].starts_with("-")) {
        printUsage();
        return kUsage;
    }
    std::vector<Statement> statements;
    for (std::size_t i = 1; i < args.size(); ++i) {
        std::string error;
        auto statement = Statement::parse(args[i], error);
        if (!statement) {
            std::fprintf(stderr, "zkauto: %s: %s\n", args[i].c_str(), error.c_str());
            return kUsage;
        }
        statements.push_back(std::move(*statement));
    }
    if (registryFile.empty()) {
        std::fputs("zkauto: neither XDG_DATA_HOME nor HOME is set\n", stderr);
        return kUsage;
    }

    InprocModule module;
    IDispatch* object = nullptr;
    std::string error;
    const HRESULT created = createByProgId(registryFile, args[0], IID_IDispatch,
                                           reinterpret_cast<void**>(&object), module, error);
    if (failed(created))
        return fail(args[0], created, error);
    int status = 0;
    // Statements run in order and stop at the first failure, whose status becomes the exit status;
    // args[i + 1] is statement i as typed.
    for (std::size_t i = 0; i < statements.size() && status == 0; ++i)
        status = run(*object, statements[i], args[i + 1]);
    // Released while the module passed to createByProgId is still in scope.
    object->Release();
    return status;
}
