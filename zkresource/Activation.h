#pragma once

#include "zkresource/ClassRegistry.h"

#include <string>

namespace zk::com {

// A module loaded from its InprocServer32 path. It stays loaded while the object is alive;
// when destroyed it asks DllCanUnloadNow and unloads the module only on S_OK.
class InprocModule {
public:
    InprocModule() = default;
    ~InprocModule();
    InprocModule(const InprocModule&) = delete;
    InprocModule& operator=(const InprocModule&) = delete;

    HRESULT load(const std::string& path, std::string& error);
    HRESULT getClassObject(REFCLSID clsid, REFIID riid, void** object) const;
    HRESULT canUnloadNow() const;
    // The module's own registration entry points.
    HRESULT registerServer() const;
    HRESULT unregisterServer() const;

private:
    HRESULT call(const char* entry) const;

    void* handle_ = nullptr;
    DllGetClassObjectFn getClassObject_ = nullptr;
    DllCanUnloadNowFn canUnloadNow_ = nullptr;
};

// What a ProgID names: the class id (following CurVer when the ProgID has none of its own)
// and the module that serves it. CO_E_CLASSSTRING for an unknown ProgID, REGDB_E_CLASSNOTREG
// when the class has no module, with the reason in `error`.
HRESULT resolveProgId(const ClassRegistry& registry, const std::string& progId, CLSID& clsid,
                      std::string& modulePath, std::string& error);

// Creates an object by ProgID through the registry file: resolves it, loads the module, asks
// its class factory for a new object and the requested interface.
HRESULT createByProgId(const std::filesystem::path& registryFile, const std::string& progId,
                       REFIID riid, void** object, InprocModule& module, std::string& error);

}  // namespace zk::com
