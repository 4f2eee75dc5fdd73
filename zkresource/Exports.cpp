// The module's four entry points. Only these are visible outside the module.

#include "zkresource/ClassFactory.h"
#include "zkresource/ClassIds.h"
#include "zkresource/ClassRegistry.h"
#include "zkresource/Computer.h"
#include "zkresource/RegistrationScript.h"
#include "zkresource/Tarif.h"

#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <string>

using namespace zk::com;

namespace {

// Namespace-scope objects that last as long as the module; DllGetClassObject hands out interfaces
// on them rather than new factories.
ClassFactory<Computer> computerFactory;
ClassFactory<Tarif> tarifFactory;

// The full path of this module as the loader found it.
std::string modulePath() {
    Dl_info info{};
    // The address of a function in this module makes dladdr report the file the loader mapped. On
    // failure the empty string makes updateRegistry return E_UNEXPECTED.
    if (!dladdr(reinterpret_cast<void*>(&modulePath), &info) || !info.dli_fname)
        return {};
    std::error_code ec;
    const auto absolute = std::filesystem::absolute(info.dli_fname, ec);
    // A relative loader path is made absolute and normalised; if that fails, the name is kept as
    // the loader gave it.
    return ec ? std::string(info.dli_fname) : absolute.lexically_normal().string();
}

enum class Mode { Register, Unregister };

HRESULT updateRegistry(Mode mode) {
    const std::filesystem::path file = ClassRegistry::defaultPath();
    if (file.empty()) {
        std::fprintf(stderr, "ZKresource: neither XDG_DATA_HOME nor HOME is set\n");
        return REGDB_E_WRITEREGDB;
    }
    const std::string module = modulePath();
    if (module.empty())
        return E_UNEXPECTED;
    ClassRegistry registry;
    std::string error;
    // The registry file is saved only after a successful load, so a failed read never overwrites
    // it; the error text from either step is printed below.
    HRESULT result = registry.load(file, error);
    if (succeeded(result)) {
        const auto script = registrationScript(module);
        if (mode == Mode::Register)
            applyRegistration(registry, script);
        else
            applyRemoval(registry, script);
        result = registry.save(file, error);
    }
    if (failed(result))
        std::fprintf(stderr, "ZKresource: %s\n", error.c_str());
    return result;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) HRESULT DllCanUnloadNow() {
    // S_FALSE whenever ModuleCounts reports the module busy, telling the host to keep it loaded.
    return ModuleCounts::idle() ? S_OK : S_FALSE;
}

__attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid,
                                                                 void** object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (clsid == CLSID_Computer)
        return computerFactory.QueryInterface(riid, object);
    if (clsid == CLSID_Tarif)
        return tarifFactory.QueryInterface(riid, object);
    return CLASS_E_CLASSNOTAVAILABLE;
}

__attribute__((visibility("default"))) HRESULT DllRegisterServer() {
    // Registration and removal share updateRegistry and differ only in which change is applied to
    // the loaded registry.
    return updateRegistry(Mode::Register);
}

__attribute__((visibility("default"))) HRESULT DllUnregisterServer() {
    return updateRegistry(Mode::Unregister);
}

}  // extern "C"
