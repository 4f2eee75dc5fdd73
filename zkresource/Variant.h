#pragma once

#include "zkresource/ComTypes.h"

namespace zk::com {

void VariantInit(VARIANT* value);
// Frees what the variant owns (its text) and leaves it empty. Referenced values are not owned.
HRESULT VariantClear(VARIANT* value);

// Converts src (following one level of reference) into dest as the given type. Numbers, dates,
// Booleans and texts convert into each other; a text must read as a number or a date
// ("2026-12-15 10:00", "10:00"). DISP_E_TYPEMISMATCH when it does not, DISP_E_OVERFLOW when the
// number does not fit, DISP_E_BADVARTYPE for types outside that set.
HRESULT VariantChangeType(VARIANT* dest, const VARIANT* src, VARTYPE target);

}  // namespace zk::com
