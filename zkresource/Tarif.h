#pragma once

#include "zkresource/ClassIds.h"
#include "zkresource/ComObject.h"
#include "zkresource/ITarif.h"
#include "zkresource/TarifEngine.h"

#include <string>

namespace zk::com {

// Prices computer time for scripts: durations go in with DurationAdd, prices and end moments
// come out. The rounding and minimum properties are only kept for the caller.
class Tarif final : public ComObject<ITarif, Tarif> {
public:
    static constexpr const IID& kIid = IID_ITarif;
    static const DispatchTable& dispatchTable();

    explicit Tarif(IUnknown* outer) : ComObject(outer) {}

    HRESULT get_Name(BSTR* value) override;
    HRESULT put_Name(BSTR value) override;
    HRESULT get_Blocked(std::int32_t* value) override;
    HRESULT put_Blocked(std::int32_t value) override;
    // E_INVALIDARG for a week day outside 1 to 7, E_BOUNDS once the table holds 100.
    HRESULT DurationAdd(DATE timeStart, std::int32_t dayStart, DATE timeEnd, std::int32_t dayEnd,
                        float cost, std::int32_t isAllDurationCost, std::int32_t priority,
                        BSTR descr) override;
    HRESULT CalcCost(DATE timeStart, DATE* timeEnd, float* cost, std::int32_t typeCalc) override;
    HRESULT get_ID(BSTR* value) override;
    HRESULT put_ID(BSTR value) override;
    // E_BOUNDS, the out value untouched, when the overlaps need more than 40 segments.
    HRESULT CalculateCost(DATE timeStart, DATE timeEnd, float* cost) override;
    HRESULT CalculateTimeEnd(DATE timeStart, float cost, DATE* timeEnd) override;
    HRESULT GetDurationsVariants(DATE timeNow, BSTR* strOut) override;
    HRESULT GetDurationDetails(BSTR description, DATE timeNow, DATE* timeStart, DATE* timeEnd,
                               std::int32_t* dayStart, std::int32_t* dayEnd, float* cost) override;
    HRESULT get_isdelete(std::int16_t* value) override;
    HRESULT put_isdelete(std::int16_t value) override;
    HRESULT get_RoundTime(std::int32_t* value) override;
    HRESULT put_RoundTime(std::int32_t value) override;
    HRESULT get_RoundMoney(double* value) override;
    HRESULT put_RoundMoney(double value) override;
    HRESULT get_MinimumPay(double* value) override;
    HRESULT put_MinimumPay(double value) override;

private:
    std::u16string name_;
    std::u16string id_;
    std::int32_t blocked_ = 0;
    std::int16_t isdelete_ = 0;
    std::int32_t roundTime_ = 0;
    double roundMoney_ = 0;
    double minimumPay_ = 0;
    TarifEngine engine_;
};

}  // namespace zk::com
