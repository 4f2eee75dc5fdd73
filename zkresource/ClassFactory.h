#pragma once

#include "zkresource/ModuleCounts.h"

#include <new>

namespace zk::com {

// The class object of one coclass. It lives as long as the module; every reference handed out
// counts as a lock on the module, so the module stays loaded while a client holds it.
template <class Object>
class ClassFactory final : public IClassFactory {
public:
    HRESULT QueryInterface(REFIID riid, void** object) override {
        if (!object)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IClassFactory) {
            *object = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override {
        ModuleCounts::lock();
        return 2;
    }
    ULONG Release() override {
        ModuleCounts::unlock();
        return 1;
    }

    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) override {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        // An outer object may ask only for the inner IUnknown, through which it controls us.
        if (outer && riid != IID_IUnknown)
            return CLASS_E_NOAGGREGATION;
        auto* created = new (std::nothrow) Object(outer);
        if (!created)
            return E_OUTOFMEMORY;
        IUnknown* inner = created->innerUnknown();
        inner->AddRef();
        const HRESULT result = inner->QueryInterface(riid, object);
        inner->Release();  // frees the object when the interface was refused
        return result;
    }

    HRESULT LockServer(BOOL lock) override {
        if (lock)
            ModuleCounts::lock();
        else
            ModuleCounts::unlock();
        return S_OK;
    }
};

}  // namespace zk::com
