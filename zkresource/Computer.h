/*
 * Declares Computer, the final IComputer implementation on ComObject, with one private field
 * behind each get and put pair. It also declares the static kIid and dispatchTable that
 * Computer.cpp fills with the member description used by the table-driven dispatcher.
 */
#pragma once

#include "zkresource/ClassIds.h"
#include "zkresource/ComObject.h"
#include "zkresource/IComputer.h"

#include <string>

namespace zk::com {

// A plain record of one club computer and its session for scripts to hand around; it talks
// to nothing, and ExecCommand does nothing.
class Computer final : public ComObject<IComputer, Computer> {
public:
    // Refers to IID_IComputer from ClassIds.h rather than holding a copy of it.
    static constexpr const IID& kIid = IID_IComputer;
    // Static because the description is the same for every instance; it is built once and shared.
    static const DispatchTable& dispatchTable();

    // The outer unknown goes to ComObject unchanged; explicit keeps a bare IUnknown pointer from
    // turning into a Computer by implicit conversion.
    explicit Computer(IUnknown* outer) : ComObject(outer) {}

    HRESULT get_IPAddress(BSTR* value) override;
    HRESULT put_IPAddress(BSTR value) override;
    HRESULT get_Description(BSTR* value) override;
    HRESULT put_Description(BSTR value) override;
    HRESULT get_ID(BSTR* value) override;
    HRESULT put_ID(BSTR value) override;
    HRESULT get_State(std::int32_t* value) override;
    HRESULT put_State(std::int32_t value) override;
    HRESULT get_TimeStart(DATE* value) override;
    HRESULT put_TimeStart(DATE value) override;
    HRESULT get_TimeEnd(DATE* value) override;
    HRESULT put_TimeEnd(DATE value) override;
    HRESULT get_cost(double* value) override;
    HRESULT put_cost(double value) override;
    HRESULT get_IDSession(BSTR* value) override;
    HRESULT put_IDSession(BSTR value) override;
    HRESULT get_IDTarif(BSTR* value) override;
    HRESULT put_IDTarif(BSTR value) override;
    HRESULT get_UnControlID(BSTR* value) override;
    HRESULT put_UnControlID(BSTR value) override;
    HRESULT ExecCommand(BSTR command) override;
    HRESULT get_StateMoney(std::int32_t* value) override;
    HRESULT put_StateMoney(std::int32_t value) override;
    HRESULT get_UnControlState(std::int32_t* value) override;
    HRESULT put_UnControlState(std::int32_t value) override;
    HRESULT get_SessionDescr(BSTR* value) override;
    HRESULT put_SessionDescr(BSTR value) override;
    HRESULT get_UnControlStart(DATE* value) override;
    HRESULT put_UnControlStart(DATE value) override;
    HRESULT get_SessionType(std::int32_t* value) override;
    HRESULT put_SessionType(std::int32_t value) override;
    HRESULT get_number(std::int32_t* value) override;
    HRESULT put_number(std::int32_t value) override;
    HRESULT get_ping(std::int32_t* value) override;
    HRESULT put_ping(std::int32_t value) override;

private:
    // Text fields start empty.
    std::u16string iPAddress_;
    std::u16string description_;
    std::u16string iD_;
    // Numeric and date fields start at zero, so a fresh object reports 0 until something is put.
    std::int32_t state_ = 0;
    DATE timeStart_ = 0;
    DATE timeEnd_ = 0;
    double cost_ = 0;
    std::u16string iDSession_;
    std::u16string iDTarif_;
    std::u16string unControlID_;
    std::int32_t stateMoney_ = 0;
    std::int32_t unControlState_ = 0;
    std::u16string sessionDescr_;
    DATE unControlStart_ = 0;
    std::int32_t sessionType_ = 0;
    std::int32_t number_ = 0;
    std::int32_t ping_ = 0;
};

}  // namespace zk::com
