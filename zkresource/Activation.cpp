/*
 * Loads an in-process module from the path the class registry gives for a ProgID and asks it for
 * objects. createByProgId runs the chain: the registry file is loaded, resolveProgId turns the
 * ProgID into a class id and a module path, InprocModule::load opens the module and finds its
 * entry points, and the module's class factory makes the object. The caller's InprocModule keeps
 * the module open for as long as the created object is in use.
 */
#include "zkresource/Activation.h"

#include "zkresource/Guid.h"

#include <dlfcn.h>

namespace zk::com {

InprocModule::~InprocModule() {
    // A module that still reports live objects or locks is left mapped, since its code may still
    // be called.
    if (handle_ && canUnloadNow() == S_OK)
        dlclose(handle_);
}

HRESULT InprocModule::load(const std::string& path, std::string& error) {
    if (handle_) {
        error = "a module is already loaded";
        return E_UNEXPECTED;
    }
    // dlopen searches the library paths for a name without a slash; requiring a leading '/' makes
    // the registered path the only place looked at.
    if (path.empty() || path.front() != '/') {
        error = "the module path \"" + path + "\" is not absolute";
        return CO_E_DLLNOTFOUND;
    }
    // RTLD_NOW resolves every symbol of the module here, so a missing dependency fails the load
    // instead of a later call.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        // dlerror may give null; the path then stands as the reason.
        const char* why = dlerror();
        error = why ? why : path;
        return CO_E_DLLNOTFOUND;
    }
    getClassObject_ = reinterpret_cast<DllGetClassObjectFn>(dlsym(handle_, "DllGetClassObject"));
    canUnloadNow_ = reinterpret_cast<DllCanUnloadNowFn>(dlsym(handle_, "DllCanUnloadNow"));
    if (!getClassObject_ || !canUnloadNow_) {
        error = path + " lacks DllGetClassObject or DllCanUnloadNow";
        // Closing and clearing the handle returns the object to its unloaded state, so load may be
        // tried again.
        dlclose(handle_);
        handle_ = nullptr;
        return CO_E_ERRORINDLL;
    }
    return S_OK;
}

HRESULT InprocModule::getClassObject(REFCLSID clsid, REFIID riid, void** object) const {
    return getClassObject_ ? getClassObject_(clsid, riid, object) : E_UNEXPECTED;
}

HRESULT InprocModule::canUnloadNow() const {
    return canUnloadNow_ ? canUnloadNow_() : S_OK;
}

HRESULT InprocModule::call(const char* entry) const {
    if (!handle_)
        return E_UNEXPECTED;
    // The register and unregister entry points share one signature, so one pointer type serves
    // both; a module lacking the entry gives CO_E_ERRORINDLL.
    const auto function = reinterpret_cast<DllRegisterServerFn>(dlsym(handle_, entry));
    return function ? function() : CO_E_ERRORINDLL;
}

HRESULT InprocModule::registerServer() const {
    return call("DllRegisterServer");
}
HRESULT InprocModule::unregisterServer() const {
    return call("DllUnregisterServer");
}

HRESULT resolveProgId(const ClassRegistry& registry, const std::string& progId, CLSID& clsid,
                      std::string& modulePath, std::string& error) {
    // Example: with no "P\CLSID" key but "P\CurVer" holding "P.2", the class id is read from
    // "P.2\CLSID"; only one CurVer step is followed.
    auto classText = registry.value(progId + "\\CLSID", "@");
    if (!classText) {
        if (const auto current = registry.value(progId + "\\CurVer", "@"))
            classText = registry.value(*current + "\\CLSID", "@");
    }
    // An empty ProgID is refused even when a key named "\CLSID" exists.
    if (!classText || progId.empty()) {
        error = "no class is registered under the ProgID \"" + progId + "\"";
        return CO_E_CLASSSTRING;
    }
    const auto parsed = parseGuid(*classText);
    if (!parsed) {
        error = "the ProgID \"" + progId + "\" names a malformed class id \"" + *classText + "\"";
        return CO_E_CLASSSTRING;
    }
    clsid = *parsed;
    const auto module = registry.value("CLSID\\" + formatGuid(clsid) + "\\InprocServer32", "@");
    if (!module || module->empty()) {
        error = "the class " + formatGuid(clsid) + " has no InprocServer32 module";
        return REGDB_E_CLASSNOTREG;
    }
    modulePath = *module;
    return S_OK;
}

HRESULT createByProgId(const std::filesystem::path& registryFile, const std::string& progId,
                       REFIID riid, void** object, InprocModule& module, std::string& error) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    ClassRegistry registry;
    // A missing registry file loads as empty, and the lookup then ends in CO_E_CLASSSTRING from
    // resolveProgId.
    HRESULT result = registry.load(registryFile, error);
    if (failed(result))
        return result;
    CLSID clsid{};
    std::string path;
    result = resolveProgId(registry, progId, clsid, path, error);
    if (failed(result))
        return result;
    result = module.load(path, error);
    if (failed(result))
        return result;
    IClassFactory* factory = nullptr;
    result = module.getClassObject(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    if (failed(result) || !factory) {
        error = "the module " + path + " has no class object for " + formatGuid(clsid);
        // A call that reports success yet hands back no factory becomes E_UNEXPECTED.
        return failed(result) ? result : E_UNEXPECTED;
    }
    result = factory->CreateInstance(nullptr, riid, object);
    // The factory is needed only for this one creation; the new object keeps its own reference,
    // and the module stays loaded through `module`.
    factory->Release();
    if (failed(result))
        error = "the class object of " + progId + " refused to create the object";
    return result;
}

}  // namespace zk::com
