/*
 * Declares the abstract interface a Computer implementation fills in: pure virtual property
 * accessors plus one command method, each returning an HRESULT and giving results through pointer
 * arguments. The order of declaration is the vtable layout, so any client calling by slot depends
 * on it. Inserting, removing or reordering an entry shifts every slot after it.
 */
#pragma once

#include "zkresource/ComTypes.h"

namespace zk::com {

// The Computer object's dual interface: a get and a put per property in dispatch-id order,
// ExecCommand between the put of UnControlID and the get of StateMoney (35 slots after
// IDispatch's).
class IComputer : public IDispatch {
public:
    // Each getter reports through its pointer and each put takes the new value directly, so every
    // property fills two adjacent slots.
    virtual HRESULT get_IPAddress(BSTR* value) = 0;
    virtual HRESULT put_IPAddress(BSTR value) = 0;
    virtual HRESULT get_Description(BSTR* value) = 0;
    virtual HRESULT put_Description(BSTR value) = 0;
    virtual HRESULT get_ID(BSTR* value) = 0;
    virtual HRESULT put_ID(BSTR value) = 0;
    virtual HRESULT get_State(std::int32_t* value) = 0;
    virtual HRESULT put_State(std::int32_t value) = 0;
    virtual HRESULT get_TimeStart(DATE* value) = 0;
    virtual HRESULT put_TimeStart(DATE value) = 0;
    virtual HRESULT get_TimeEnd(DATE* value) = 0;
    virtual HRESULT put_TimeEnd(DATE value) = 0;
    virtual HRESULT get_cost(double* value) = 0;
    virtual HRESULT put_cost(double value) = 0;
    virtual HRESULT get_IDSession(BSTR* value) = 0;
    virtual HRESULT put_IDSession(BSTR value) = 0;
    virtual HRESULT get_IDTarif(BSTR* value) = 0;
    virtual HRESULT put_IDTarif(BSTR value) = 0;
    virtual HRESULT get_UnControlID(BSTR* value) = 0;
    virtual HRESULT put_UnControlID(BSTR value) = 0;
    // The only slot that is not an accessor; moving it would renumber all the slots that follow.
    virtual HRESULT ExecCommand(BSTR command) = 0;
    virtual HRESULT get_StateMoney(std::int32_t* value) = 0;
    virtual HRESULT put_StateMoney(std::int32_t value) = 0;
    virtual HRESULT get_UnControlState(std::int32_t* value) = 0;
    virtual HRESULT put_UnControlState(std::int32_t value) = 0;
    virtual HRESULT get_SessionDescr(BSTR* value) = 0;
    virtual HRESULT put_SessionDescr(BSTR value) = 0;
    virtual HRESULT get_UnControlStart(DATE* value) = 0;
    virtual HRESULT put_UnControlStart(DATE value) = 0;
    virtual HRESULT get_SessionType(std::int32_t* value) = 0;
    virtual HRESULT put_SessionType(std::int32_t value) = 0;
    virtual HRESULT get_number(std::int32_t* value) = 0;
    virtual HRESULT put_number(std::int32_t value) = 0;
    virtual HRESULT get_ping(std::int32_t* value) = 0;
    virtual HRESULT put_ping(std::int32_t value) = 0;

protected:
    // Protected and non-virtual, so an IComputer pointer cannot be deleted directly and the
    // object's lifetime goes through the IUnknown reference counting it inherits via IDispatch.
    ~IComputer() = default;
};

}  // namespace zk::com
