/*
 * Declares the abstract interface the Tarif class implements: accessors for stored values mixed
 * with pricing methods that return results through pointer arguments. Declaration order is the
 * vtable layout and matches the dispatch ids 1 to 13 that Tarif's dispatch table assigns, so
 * entries must not be reordered.
 */
#pragma once

#include "zkresource/ComTypes.h"

namespace zk::com {

// The Tarif object's dual interface; slots in this order after IDispatch's.
class ITarif : public IDispatch {
public:
    virtual HRESULT get_Name(BSTR* value) = 0;
    virtual HRESULT put_Name(BSTR value) = 0;
    virtual HRESULT get_Blocked(std::int32_t* value) = 0;
    virtual HRESULT put_Blocked(std::int32_t value) = 0;
    // Eight inputs, all passed by value; Tarif's dispatch table lists their types in this same
    // order.
    virtual HRESULT DurationAdd(DATE timeStart, std::int32_t dayStart, DATE timeEnd,
                                std::int32_t dayEnd, float cost, std::int32_t isAllDurationCost,
                                std::int32_t priority, BSTR descr) = 0;
    // timeEnd and cost are out arguments here, unlike CalculateCost, which takes both moments in.
    virtual HRESULT CalcCost(DATE timeStart, DATE* timeEnd, float* cost, std::int32_t typeCalc) = 0;
    virtual HRESULT get_ID(BSTR* value) = 0;
    virtual HRESULT put_ID(BSTR value) = 0;
    virtual HRESULT CalculateCost(DATE timeStart, DATE timeEnd, float* cost) = 0;
    virtual HRESULT CalculateTimeEnd(DATE timeStart, float cost, DATE* timeEnd) = 0;
    virtual HRESULT GetDurationsVariants(DATE timeNow, BSTR* strOut) = 0;
    virtual HRESULT GetDurationDetails(BSTR description, DATE timeNow, DATE* timeStart,
                                       DATE* timeEnd, std::int32_t* dayStart, std::int32_t* dayEnd,
                                       float* cost) = 0;
    // The only 16-bit property, which is why its dispatch entry uses the I2 type.
    virtual HRESULT get_isdelete(std::int16_t* value) = 0;
    virtual HRESULT put_isdelete(std::int16_t value) = 0;
    virtual HRESULT get_RoundTime(std::int32_t* value) = 0;
    virtual HRESULT put_RoundTime(std::int32_t value) = 0;
    virtual HRESULT get_RoundMoney(double* value) = 0;
    virtual HRESULT put_RoundMoney(double value) = 0;
    virtual HRESULT get_MinimumPay(double* value) = 0;
    virtual HRESULT put_MinimumPay(double value) = 0;

protected:
    // Protected and non-virtual: the object is released through IUnknown, never deleted through
    // this pointer.
    ~ITarif() = default;
};

}  // namespace zk::com
