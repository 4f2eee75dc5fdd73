/*
 * Implements the IComputer object as a field store with a table-driven dispatch description.
 * dispatchTable builds, once, a list of 35 entries: a get and a put for each of 17 properties
 * under ids 1 to 10 and 12 to 18, plus the ExecCommand method at id 11. Each accessor forwards to
 * getText or putText for text fields and to getValue or putValue for the others, reading or
 * writing the matching private field. A dispatcher that walks the table reaches these same methods
 * through the getter and setter helpers, so scripted and direct calls touch the same fields.
 */
#include "zkresource/Computer.h"

#include "zkresource/StoredText.h"

namespace zk::com {

const DispatchTable& Computer::dispatchTable() {
    // A static local initialised by an immediately invoked lambda, so the table is built on the
    // first call only and every later call returns the same vector.
    static const DispatchTable table = [] {
        using A = ArgType;
        DispatchTable t;
        // The ArgType given here decides what dispatchInvoke converts the argument to, while
        // getter and setter pick the NativeArg field from the accessor's own parameter type. The
        // two must agree: State is I4 with std::int32_t accessors, so both sides use the i4 field.
        addProperty<&IComputer::get_IPAddress, &IComputer::put_IPAddress>(t, 1, "IPAddress",
                                                                          A::Text);
        addProperty<&IComputer::get_Description, &IComputer::put_Description>(t, 2, "Description",
                                                                              A::Text);
        addProperty<&IComputer::get_ID, &IComputer::put_ID>(t, 3, "ID", A::Text);
        addProperty<&IComputer::get_State, &IComputer::put_State>(t, 4, "State", A::I4);
        addProperty<&IComputer::get_TimeStart, &IComputer::put_TimeStart>(t, 5, "TimeStart",
                                                                          A::Date);
        addProperty<&IComputer::get_TimeEnd, &IComputer::put_TimeEnd>(t, 6, "TimeEnd", A::Date);
        // The only R8 property; double accessors read and write the r8 field, which the R8
        // conversion also fills.
        addProperty<&IComputer::get_cost, &IComputer::put_cost>(t, 7, "cost", A::R8);
        addProperty<&IComputer::get_IDSession, &IComputer::put_IDSession>(t, 8, "IDSession",
                                                                          A::Text);
        addProperty<&IComputer::get_IDTarif, &IComputer::put_IDTarif>(t, 9, "IDTarif", A::Text);
        addProperty<&IComputer::get_UnControlID, &IComputer::put_UnControlID>(t, 10, "UnControlID",
                                                                              A::Text);
        // Written out by hand because it is a method: one Text parameter that is not out, so a
        // caller must pass exactly one argument. A VT_BSTR argument arrives borrowed, and any
        // other type is first converted to text.
        t.push_back(
            {11, "ExecCommand", MemberKind::Method, {{A::Text}}, [](void* self, NativeArg* a) {
                 return static_cast<IComputer*>(self)->ExecCommand(a[0].text);
             }});
        addProperty<&IComputer::get_StateMoney, &IComputer::put_StateMoney>(t, 12, "StateMoney",
                                                                            A::I4);
        addProperty<&IComputer::get_UnControlState, &IComputer::put_UnControlState>(
            t, 13, "UnControlState", A::I4);
        addProperty<&IComputer::get_SessionDescr, &IComputer::put_SessionDescr>(
            t, 14, "SessionDescr", A::Text);
        addProperty<&IComputer::get_UnControlStart, &IComputer::put_UnControlStart>(
            t, 15, "UnControlStart", A::Date);
        addProperty<&IComputer::get_SessionType, &IComputer::put_SessionType>(t, 16, "SessionType",
                                                                              A::I4);
        addProperty<&IComputer::get_number, &IComputer::put_number>(t, 17, "number", A::I4);
        addProperty<&IComputer::get_ping, &IComputer::put_ping>(t, 18, "ping", A::I4);
        // The entries stay in id order, though lookups search the whole vector by id and kind or
        // by name.
        return t;
    }();
    return table;
}

// Text properties go through getText and putText with the field they own.
HRESULT Computer::get_IPAddress(BSTR* value) {
    return getText(iPAddress_, value);
}
HRESULT Computer::put_IPAddress(BSTR value) {
    return putText(iPAddress_, value);
}
HRESULT Computer::get_Description(BSTR* value) {
    return getText(description_, value);
}
HRESULT Computer::put_Description(BSTR value) {
    return putText(description_, value);
}
HRESULT Computer::get_ID(BSTR* value) {
    return getText(iD_, value);
}
HRESULT Computer::put_ID(BSTR value) {
    return putText(iD_, value);
}
// Numeric and date properties go through getValue and putValue with their field.
HRESULT Computer::get_State(std::int32_t* value) {
    return getValue(state_, value);
}
HRESULT Computer::put_State(std::int32_t value) {
    return putValue(state_, value);
}
HRESULT Computer::get_TimeStart(DATE* value) {
    return getValue(timeStart_, value);
}
HRESULT Computer::put_TimeStart(DATE value) {
    return putValue(timeStart_, value);
}
HRESULT Computer::get_TimeEnd(DATE* value) {
    return getValue(timeEnd_, value);
}
HRESULT Computer::put_TimeEnd(DATE value) {
    return putValue(timeEnd_, value);
}
HRESULT Computer::get_cost(double* value) {
    return getValue(cost_, value);
}
HRESULT Computer::put_cost(double value) {
    return putValue(cost_, value);
}
HRESULT Computer::get_IDSession(BSTR* value) {
    return getText(iDSession_, value);
}
HRESULT Computer::put_IDSession(BSTR value) {
    return putText(iDSession_, value);
}
HRESULT Computer::get_IDTarif(BSTR* value) {
    return getText(iDTarif_, value);
}
HRESULT Computer::put_IDTarif(BSTR value) {
    return putText(iDTarif_, value);
}
HRESULT Computer::get_UnControlID(BSTR* value) {
    return getText(unControlID_, value);
}
HRESULT Computer::put_UnControlID(BSTR value) {
    return putText(unControlID_, value);
}
HRESULT Computer::get_StateMoney(std::int32_t* value) {
    return getValue(stateMoney_, value);
}
HRESULT Computer::put_StateMoney(std::int32_t value) {
    return putValue(stateMoney_, value);
}
HRESULT Computer::get_UnControlState(std::int32_t* value) {
    return getValue(unControlState_, value);
}
HRESULT Computer::put_UnControlState(std::int32_t value) {
    return putValue(unControlState_, value);
}
HRESULT Computer::get_SessionDescr(BSTR* value) {
    return getText(sessionDescr_, value);
}
HRESULT Computer::put_SessionDescr(BSTR value) {
    return putText(sessionDescr_, value);
}
HRESULT Computer::get_UnControlStart(DATE* value) {
    return getValue(unControlStart_, value);
}
HRESULT Computer::put_UnControlStart(DATE value) {
    return putValue(unControlStart_, value);
}
HRESULT Computer::get_SessionType(std::int32_t* value) {
    return getValue(sessionType_, value);
}
HRESULT Computer::put_SessionType(std::int32_t value) {
    return putValue(sessionType_, value);
}
HRESULT Computer::get_number(std::int32_t* value) {
    return getValue(number_, value);
}
HRESULT Computer::put_number(std::int32_t value) {
    return putValue(number_, value);
}
HRESULT Computer::get_ping(std::int32_t* value) {
    return getValue(ping_, value);
}
HRESULT Computer::put_ping(std::int32_t value) {
    return putValue(ping_, value);
}

// The command is ignored, even a null one, and S_OK comes back, so a dispatched call to id 11
// succeeds with nothing to write back.
HRESULT Computer::ExecCommand(BSTR) {
    return S_OK;
}

}  // namespace zk::com
