/*
 * Implements the Tarif object. A static dispatch table maps ids, names and argument types to the
 * ITarif slots, and the plain properties keep their values on the object. The pricing methods pass
 * their work to the TarifEngine member and turn its results into HRESULTs. Pointer arguments are
 * checked before anything is written, and a failed cost or end calculation leaves its output
 * untouched.
 */
#include "zkresource/Tarif.h"

#include "zkresource/StoredText.h"

namespace zk::com {

const DispatchTable& Tarif::dispatchTable() {
    // A function-local static, so it is built once, initialisation is thread-safe by the
    // language's rules, and every Tarif shares the one table.
    static const DispatchTable table = [] {
        using A = ArgType;
        DispatchTable t;
        // addProperty pairs a getter and a put under one id and name; the ids follow the ITarif
        // slot order.
        addProperty<&ITarif::get_Name, &ITarif::put_Name>(t, 1, "Name", A::Text);
        addProperty<&ITarif::get_Blocked, &ITarif::put_Blocked>(t, 2, "Blocked", A::I4);
        // A method entry lists its argument types in call order; an entry marked true is an out
        // argument, whose address the lambda passes on.
        t.push_back({3,
                     "DurationAdd",
                     MemberKind::Method,
                     {{A::Date}, {A::I4}, {A::Date}, {A::I4}, {A::R4}, {A::I4}, {A::I4}, {A::Text}},
                     [](void* self, NativeArg* a) {
                         // The indexes here match the type list above one to one, so adding or
                         // moving an argument means changing both.
                         return static_cast<ITarif*>(self)->DurationAdd(a[0].r8, a[1].i4, a[2].r8,
                                                                        a[3].i4, a[4].r4, a[5].i4,
                                                                        a[6].i4, a[7].text);
                     }});
        t.push_back({4,
                     "CalcCost",
                     MemberKind::Method,
                     {{A::Date}, {A::Date, true}, {A::R4, true}, {A::I4}},
                     [](void* self, NativeArg* a) {
                         return static_cast<ITarif*>(self)->CalcCost(a[0].r8, &a[1].r8, &a[2].r4,
                                                                     a[3].i4);
                     }});
        addProperty<&ITarif::get_ID, &ITarif::put_ID>(t, 5, "ID", A::Text);
        t.push_back({6,
                     "CalculateCost",
                     MemberKind::Method,
                     {{A::Date}, {A::Date}, {A::R4, true}},
                     [](void* self, NativeArg* a) {
                         return static_cast<ITarif*>(self)->CalculateCost(a[0].r8, a[1].r8,
                                                                          &a[2].r4);
                     }});
        t.push_back({7,
                     "CalculateTimeEnd",
                     MemberKind::Method,
                     {{A::Date}, {A::R4}, {A::Date, true}},
                     [](void* self, NativeArg* a) {
                         return static_cast<ITarif*>(self)->CalculateTimeEnd(a[0].r8, a[1].r4,
                                                                             &a[2].r8);
                     }});
        t.push_back({8,
                     "GetDurationsVariants",
                     MemberKind::Method,
                     {{A::Date}, {A::Text, true}},
                     [](void* self, NativeArg* a) {
                         return static_cast<ITarif*>(self)->GetDurationsVariants(a[0].r8,
                                                                                 &a[1].text);
                     }});
        // One text and one date go in, and five values come back through out arguments, in the
        // order of the list.
        t.push_back({9,
                     "GetDurationDetails",
                     MemberKind::Method,
                     {{A::Text},
                      {A::Date},
                      {A::Date, true},
                      {A::Date, true},
                      {A::I4, true},
                      {A::I4, true},
                      {A::R4, true}},
                     [](void* self, NativeArg* a) {
                         return static_cast<ITarif*>(self)->GetDurationDetails(
                             a[0].text, a[1].r8, &a[2].r8, &a[3].r8, &a[4].i4, &a[5].i4, &a[6].r4);
                     }});
        // The only I2 entry, matching the 16-bit accessors.
        addProperty<&ITarif::get_isdelete, &ITarif::put_isdelete>(t, 10, "isdelete", A::I2);
        addProperty<&ITarif::get_RoundTime, &ITarif::put_RoundTime>(t, 11, "RoundTime", A::I4);
        addProperty<&ITarif::get_RoundMoney, &ITarif::put_RoundMoney>(t, 12, "RoundMoney", A::R8);
        addProperty<&ITarif::get_MinimumPay, &ITarif::put_MinimumPay>(t, 13, "MinimumPay", A::R8);
        return t;
    }();
    return table;
}

// Text properties go through getText and putText; the number properties use the getValue and
// putValue templates.
HRESULT Tarif::get_Name(BSTR* value) {
    return getText(name_, value);
}
HRESULT Tarif::put_Name(BSTR value) {
    return putText(name_, value);
}
HRESULT Tarif::get_Blocked(std::int32_t* value) {
    return getValue(blocked_, value);
}
HRESULT Tarif::put_Blocked(std::int32_t value) {
    return putValue(blocked_, value);
}
HRESULT Tarif::get_ID(BSTR* value) {
    return getText(id_, value);
}
HRESULT Tarif::put_ID(BSTR value) {
    return putText(id_, value);
}
HRESULT Tarif::get_isdelete(std::int16_t* value) {
    return getValue(isdelete_, value);
}
HRESULT Tarif::put_isdelete(std::int16_t value) {
    return putValue(isdelete_, value);
}
HRESULT Tarif::get_RoundTime(std::int32_t* value) {
    return getValue(roundTime_, value);
}
HRESULT Tarif::put_RoundTime(std::int32_t value) {
    return putValue(roundTime_, value);
}
HRESULT Tarif::get_RoundMoney(double* value) {
    return getValue(roundMoney_, value);
}
HRESULT Tarif::put_RoundMoney(double value) {
    return putValue(roundMoney_, value);
}
HRESULT Tarif::get_MinimumPay(double* value) {
    return getValue(minimumPay_, value);
}
HRESULT Tarif::put_MinimumPay(double value) {
    return putValue(minimumPay_, value);
}

// The engine refuses a week day outside 1 to 7 before it checks whether the table is full.
HRESULT Tarif::DurationAdd(DATE timeStart, std::int32_t dayStart, DATE timeEnd, std::int32_t dayEnd,
                           float cost, std::int32_t isAllDurationCost, std::int32_t priority,
                           BSTR descr) {
    // descr is copied into the Duration, so the engine keeps no reference to the caller's string.
    const Duration duration{timeStart, dayStart,          timeEnd,  dayEnd,
                            cost,      isAllDurationCost, priority, std::u16string(view(descr))};
    // Each engine outcome has its own HRESULT; E_UNEXPECTED covers a value outside the enum.
    switch (engine_.addDuration(duration)) {
        case TarifEngine::AddResult::Added:
            return S_OK;
        case TarifEngine::AddResult::WeekDayOutOfRange:
            return E_INVALIDARG;
        case TarifEngine::AddResult::TableFull:
            return E_BOUNDS;
    }
    return E_UNEXPECTED;
}

HRESULT Tarif::CalcCost(DATE, DATE* timeEnd, float* cost, std::int32_t) {
    if (!timeEnd || !cost)
        return E_POINTER;
    *cost = 0;
    return S_OK;
}

// A start equal to the end costs 0 without building segments; a failed build gives E_BOUNDS.
HRESULT Tarif::CalculateCost(DATE timeStart, DATE timeEnd, float* cost) {
    if (!cost)
        return E_POINTER;
    const auto price = engine_.calculateCost(timeStart, timeEnd);
    if (!price)
        return E_BOUNDS;
    *cost = *price;
    return S_OK;
}

// A cost of 0 returns timeStart. Otherwise the engine looks only one day ahead, so money that
// outlasts that day yields timeStart + 1.0.
HRESULT Tarif::CalculateTimeEnd(DATE timeStart, float cost, DATE* timeEnd) {
    if (!timeEnd)
        return E_POINTER;
    const auto end = engine_.calculateTimeEnd(timeStart, cost);
    if (!end)
        return E_BOUNDS;
    *timeEnd = *end;
    return S_OK;
}

HRESULT Tarif::GetDurationsVariants(DATE timeNow, BSTR* strOut) {
    if (!strOut)
        return E_POINTER;
    // Packets in effect at timeNow come back as one text of the form "<descr><descr>", empty when
    // none applies.
    return getText(engine_.durationsVariants(timeNow), strOut);
}

HRESULT Tarif::GetDurationDetails(BSTR description, DATE timeNow, DATE* timeStart, DATE* timeEnd,
                                  std::int32_t* dayStart, std::int32_t* dayEnd, float* cost) {
    // All five outputs must be present, even though only a match writes to them.
    if (!timeStart || !timeEnd || !dayStart || !dayEnd || !cost)
        return E_POINTER;
    // A null description succeeds and leaves the outputs as the caller set them.
    if (!description)
        return S_OK;
    // Takes the first duration that is in effect at timeNow and has the same text. If none
    // matches, the call still returns S_OK and the outputs keep the caller's values.
    if (const Duration* found = engine_.durationDetails(view(description), timeNow)) {
        *timeStart = found->start;
        *timeEnd = found->end;
        *dayStart = found->dayStart;
        *dayEnd = found->dayEnd;
        *cost = found->cost;
    }
    return S_OK;
}

}  // namespace zk::com
