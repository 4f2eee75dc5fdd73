/*
 * Base for automation objects: each holds an InnerUnknown that owns the reference count and
 * answers QueryInterface, while the object's own IUnknown methods forward to the controlling
 * unknown, which is its inner one or the outer object given at construction. A class factory takes
 * innerUnknown, adds a reference and queries it for the wanted interface; the last Release of the
 * inner count deletes the object. Dispatch calls go to the table functions with the derived
 * class's table.
 */
#pragma once

#include "zkresource/DispatchTable.h"
#include "zkresource/ModuleCounts.h"

#include <atomic>

namespace zk::com {

// What every automation object of the module shares: reference counting on an inner,
// non-delegating IUnknown so that the object can live inside an outer object (aggregation),
// IUnknown calls on its own interface that go to whoever controls its lifetime, and IDispatch
// served from the derived class's dispatchTable(). Derived names its interface id as kIid.
template <class Interface, class Derived>
class ComObject : public Interface {
public:
    // inner_ is declared before controlling_, so it is built by the time controlling_ may be set
    // to point at it.
    explicit ComObject(IUnknown* outer) : inner_(this), controlling_(outer ? outer : &inner_) {
        ModuleCounts::objectCreated();
    }
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;

    IUnknown* innerUnknown() { return &inner_; }

    // Forwarding to the controlling unknown lets an aggregated object answer with the outer
    // object's identity and count.
    HRESULT QueryInterface(REFIID riid, void** object) override {
        return controlling_->QueryInterface(riid, object);
    }
    ULONG AddRef() override { return controlling_->AddRef(); }
    ULONG Release() override { return controlling_->Release(); }

    HRESULT GetTypeInfoCount(UINT* count) override {
        if (!count)
            return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
        if (info)
            *info = nullptr;
        return E_NOTIMPL;
    }
    HRESULT GetIDsOfNames(REFIID riid, OLECHAR** names, UINT count, LCID, DISPID* ids) override {
        return dispatchIdsOfNames(Derived::dispatchTable(), riid, names, count, ids);
    }
    HRESULT Invoke(DISPID member, REFIID riid, LCID, WORD flags, DISPPARAMS* params,
                   VARIANT* result, EXCEPINFO*, UINT* argumentError) override {
        return dispatchInvoke(Derived::dispatchTable(), static_cast<Interface*>(this), member, riid,
                              flags, params, result, argumentError);
    }

protected:
    // Protected and virtual, so the only deletion, made by InnerUnknown::Release, runs the derived
    // destructor.
    virtual ~ComObject() { ModuleCounts::objectDestroyed(); }

private:
    class InnerUnknown final : public IUnknown {
    public:
        explicit InnerUnknown(ComObject* owner) : owner_(owner) {}

        HRESULT QueryInterface(REFIID riid, void** object) override {
            if (!object)
                return E_POINTER;
            // Hands back the inner itself, the pointer an outer object keeps to control the inner
            // one.
            if (riid == IID_IUnknown) {
                *object = static_cast<IUnknown*>(this);
                AddRef();
                return S_OK;
            }
            if (riid == IID_IDispatch || riid == Derived::kIid) {
                Interface* own = owner_;
                *object = own;
                // The AddRef goes through the controlling unknown, so an aggregated object counts
                // on its outer object.
                own->AddRef();
                return S_OK;
            }
            *object = nullptr;
            return E_NOINTERFACE;
        }
        // The count starts at zero and the factory's first AddRef makes it 1; relaxed order
        // suffices, since an increment orders nothing else.
        ULONG AddRef() override { return refs_.fetch_add(1, std::memory_order_relaxed) + 1; }
        ULONG Release() override {
            // acq_rel makes every thread's earlier writes to the object visible before the delete.
            const ULONG left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
            if (left == 0)
                delete owner_;
            // left is a local, so returning it after the owner, and this inner with it, is gone
            // reads no freed memory.
            return left;
        }

    private:
        ComObject* owner_;
        std::atomic<ULONG> refs_{0};
    };

    InnerUnknown inner_;
    IUnknown* controlling_;
};

}  // namespace zk::com
