// The two automation objects as a client sees them: the slots in their published order, the
// members by name through IDispatch, and every way a call can be wrong.
#include "zkresource/ClassFactory.h"
#include "zkresource/Computer.h"
#include "zkresource/DispatchCall.h"
#include "zkresource/DurationText.h"
#include "zkresource/Tarif.h"

#include <QtTest>

using namespace zk::com;
using namespace zk::com::testing;

namespace {

// Holds one reference to a new object and releases it at the end of the scope.
template <class Object, class Interface>
struct Created {
    // The single reference this holder owns, filled in by CreateInstance and given up in the
    // destructor.
    Interface* object = nullptr;
    // Asks a fresh factory for the object's own interface, with no outer object. qFatal ends the
    // whole run on failure, so the destructor never sees a null pointer.
    Created() {
        ClassFactory<Object> factory;
        const HRESULT result =
            factory.CreateInstance(nullptr, Object::kIid, reinterpret_cast<void**>(&object));
        if (failed(result) || !object)
            qFatal("the factory refused to create an object");
    }
    // Releases the one reference that CreateInstance handed out.
    ~Created() { object->Release(); }
    // Copying is deleted because two holders of the same pointer would each call Release and drop
    // the reference twice.
    Created(const Created&) = delete;
    Created& operator=(const Created&) = delete;
    // Lets a test call the interface directly, as in computer->get_IPAddress, without naming the
    // member.
    Interface* operator->() const { return object; }
};

using TarifObject = Created<Tarif, ITarif>;
using ComputerObject = Created<Computer, IComputer>;

// The address in slot `index` of the object's table of functions, called as a client of the
// binary interface would call it.
template <class Function>
Function slot(void* object, int index) {
    // The first word of the object is taken as the address of its table of functions, and entry
    // `index` is read from that table. The caller casts it to a plain function whose first
    // parameter is the object itself, which stands in for the this pointer. Example: kFirstOwnSlot
    // + 1 reads entry 8.
    return reinterpret_cast<Function>((*static_cast<void***>(object))[index]);
}

// QueryInterface, AddRef and Release come first, then GetTypeInfoCount, GetTypeInfo, GetIDsOfNames
// and Invoke. That makes entry 7 the first method the interface declares itself.
constexpr int kFirstOwnSlot = 7;  // after IUnknown's three and IDispatch's four

}  // namespace

// Each private slot is one test. QtTest runs a slot named X_data first to build the rows that X
// then reads with QFETCH.
class TestObjects : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void computerStartsEmpty_data();
    void computerStartsEmpty();
    void computerPropertiesRoundTrip_data();
    void computerPropertiesRoundTrip();
    void computerSlotsInPublishedOrder();
    void computerTextRules();
    void tarifPropertiesRoundTrip_data();
    void tarifPropertiesRoundTrip();
    void tarifSlotsInPublishedOrder();
    void tarifPricesThroughDispatch();
    void tarifOutArguments();
    void tarifRefusesWhatItCannotHold();
    void namesAndIds();
    void badCalls_data();
    void badCalls();
    void nullPointers();
    void typeInformationIsNotServed();
};

// Lists every Computer property with the text textOf is expected to give for a new object. Text
// properties give empty text, numbers give "0", and dates give the text for DATE zero, the OLE
// automation epoch.
void TestObjects::computerStartsEmpty_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("initial");
    const char* texts[] = {"IPAddress", "Description", "ID",          "IDSession",
                           "IDTarif",   "UnControlID", "SessionDescr"};
    for (const char* name : texts)
        QTest::newRow(name) << QString::fromLatin1(name) << QString();
    const char* numbers[] = {"State",       "cost",   "StateMoney", "UnControlState",
                             "SessionType", "number", "ping"};
    for (const char* name : numbers)
        QTest::newRow(name) << QString::fromLatin1(name) << QStringLiteral("0");
    const char* dates[] = {"TimeStart", "TimeEnd", "UnControlStart"};
    for (const char* name : dates)
        QTest::newRow(name) << QString::fromLatin1(name) << QStringLiteral("1899-12-30 00:00:00");
}

// Reads one property by name through IDispatch on a new object and compares it as text with the
// row's initial value.
void TestObjects::computerStartsEmpty() {
    QFETCH(QString, name);
    QFETCH(QString, initial);
    ComputerObject computer;
    DispatchCall get;
    call(get, computer.object, name.toStdU16String());
    QCOMPARE(get.status, S_OK);
    QCOMPARE(QString::fromStdString(textOf(get.result)), initial);
    // Both an empty BSTR and a null one would read as empty text. This check therefore pins text
    // properties to VT_BSTR with an allocated string.
    if (initial.isEmpty()) {
        QCOMPARE(get.result.vt, VARTYPE(VT_BSTR));
        QVERIFY(get.result.bstrVal);  // empty, not null
    }
}

// Each row gives the name, its DISPID, the value handed in as text, the VARTYPE expected back, and
// the text expected back. Ids run from 1 to 18 but skip 11, which namesAndIds shows belongs to
// ExecCommand.
void TestObjects::computerPropertiesRoundTrip_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("stored");

    const auto row = [](const char* name, int id, const char* value, int type, const char* stored) {
        QTest::newRow(name) << QString::fromLatin1(name) << id << QString::fromUtf8(value) << type
                            << QString::fromUtf8(stored);
    };
    row("IPAddress", 1, "192.168.0.17", VT_BSTR, "192.168.0.17");
    row("Description", 2, "Угловой", VT_BSTR, "Угловой");
    row("ID", 3, "42", VT_BSTR, "42");
    row("State", 4, "-7", VT_I4, "-7");
    // The value is given without seconds and comes back with ":00" added, so it is stored as a
    // DATE rather than as the text it arrived as.
    row("TimeStart", 5, "2026-12-15 10:00", VT_DATE, "2026-12-15 10:00:00");
    row("TimeEnd", 6, "2026-12-15 11:30:15", VT_DATE, "2026-12-15 11:30:15");
    row("cost", 7, "12.75", VT_R8, "12.75");
    row("IDSession", 8, "s-1", VT_BSTR, "s-1");
    row("IDTarif", 9, "t-2", VT_BSTR, "t-2");
    row("UnControlID", 10, "u-3", VT_BSTR, "u-3");
    // 2147483647 is the largest value a signed 32-bit VT_I4 holds, so the conversion from text
    // must not lose it.
    row("StateMoney", 12, "2147483647", VT_I4, "2147483647");
    row("UnControlState", 13, "3", VT_I4, "3");
    row("SessionDescr", 14, "night, VIP", VT_BSTR, "night, VIP");
    row("UnControlStart", 15, "2026-12-20 23:59:59", VT_DATE, "2026-12-20 23:59:59");
    row("SessionType", 16, "2", VT_I4, "2");
    row("number", 17, "12", VT_I4, "12");
    row("ping", 18, "250", VT_I4, "250");
}

void TestObjects::computerPropertiesRoundTrip() {
    QFETCH(QString, name);
    QFETCH(int, id);
    QFETCH(QString, value);
    QFETCH(int, type);
    QFETCH(QString, stored);
    ComputerObject computer;
    // Checks that the name still maps to its DISPID, so that scripts compiled against the numbers
    // keep working.
    QCOMPARE(idOf(computer.object, name.toStdU16String()), id);
    // Given as text, as a script hands it over; the object converts it to its own type.
    QCOMPARE(put(computer.object, name.toStdU16String(), text(value.toStdU16String())), S_OK);
    DispatchCall get;
    call(get, computer.object, name.toStdU16String());
    QCOMPARE(get.status, S_OK);
    // Checks the VARTYPE so that a property which simply stored the text it was given would fail
    // here.
    QCOMPARE(int(get.result.vt), type);
    QCOMPARE(QString::fromStdString(textOf(get.result)), stored);
}

// Calls methods by raw index to pin the order of the table of functions. If a method were inserted
// or moved in IComputer, these indices would reach a different function and the read-backs would
// not match.
void TestObjects::computerSlotsInPublishedOrder() {
    ComputerObject computer;
    using PutText = HRESULT (*)(IComputer*, BSTR);
    using PutInt = HRESULT (*)(IComputer*, std::int32_t);
    using GetInt = HRESULT (*)(IComputer*, std::int32_t*);
    using PutDate = HRESULT (*)(IComputer*, DATE);

    // The string is freed right after the put, so the object must keep its own copy.
    BSTR address = allocString(u"10.0.0.5");
    // Own entry 1 is shown to be the IPAddress setter, because get_IPAddress returns this address
    // further down.
    QCOMPARE(slot<PutText>(computer.object, kFirstOwnSlot + 1)(computer.object, address), S_OK);
    SysFreeString(address);
    // Own entry 11 takes a DATE. The value 1.5 read back from get_TimeEnd makes it the TimeEnd
    // setter.
    QCOMPARE(slot<PutDate>(computer.object, kFirstOwnSlot + 11)(computer.object, 1.5), S_OK);
    BSTR command = allocString(u"shutdown");
    // Only the status is checked for own entry 20, which takes text; nothing is read back.
    QCOMPARE(slot<PutText>(computer.object, kFirstOwnSlot + 20)(computer.object, command), S_OK);
    SysFreeString(command);
    // Own entry 34 sets an int and entry 33 reads it. The value 77 going through both shows they
    // are the setter and getter of ping.
    QCOMPARE(slot<PutInt>(computer.object, kFirstOwnSlot + 34)(computer.object, 77), S_OK);
    std::int32_t ping = 0;
    QCOMPARE(slot<GetInt>(computer.object, kFirstOwnSlot + 33)(computer.object, &ping), S_OK);
    QCOMPARE(ping, 77);

    BSTR stored = nullptr;
    QCOMPARE(computer->get_IPAddress(&stored), S_OK);
    QCOMPARE(view(stored), std::u16string_view(u"10.0.0.5"));
    SysFreeString(stored);
    DATE timeEnd = 0;
    QCOMPARE(computer->get_TimeEnd(&timeEnd), S_OK);
    QCOMPARE(timeEnd, 1.5);
}

// Covers null text, independent copies in both directions, and an ExecCommand that has no effect
// on state.
void TestObjects::computerTextRules() {
    ComputerObject computer;
    // A null BSTR is accepted on put and comes back as an allocated string of length zero, never
    // as null.
    QCOMPARE(computer->put_IPAddress(nullptr), S_OK);
    BSTR value = nullptr;
    QCOMPARE(computer->get_IPAddress(&value), S_OK);
    QVERIFY(value);
    QCOMPARE(SysStringLen(value), 0u);
    SysFreeString(value);

    // Each get hands out a copy of its own.
    BSTR given = allocString(u"A");
    // Overwriting the caller's buffer after the put must not change the stored value. That "A"
    // still comes back proves the put made its own copy.
    computer->put_Description(given);
    given[0] = u'B';
    SysFreeString(given);
    BSTR first = nullptr;
    BSTR second = nullptr;
    computer->get_Description(&first);
    computer->get_Description(&second);
    // Separate allocations are required because the caller frees both. A shared pointer would be
    // freed twice.
    QVERIFY(first != second);
    QCOMPARE(view(first), std::u16string_view(u"A"));
    SysFreeString(first);
    SysFreeString(second);

    // ExecCommand changes nothing, whatever it is given.
    computer->put_State(5);
    DispatchCall exec;
    call(exec, computer.object, u"ExecCommand", {text(u"format c:")});
    QCOMPARE(exec.status, S_OK);
    // The direct call also accepts a null BSTR.
    QCOMPARE(computer->ExecCommand(nullptr), S_OK);
    std::int32_t state = 0;
    computer->get_State(&state);
    QCOMPARE(state, 5);
}

// Tarif rows hold the name, its DISPID, the text of its initial value, a new value given as text,
// and the VARTYPE that value must come back as.
void TestObjects::tarifPropertiesRoundTrip_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("initial");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("type");

    QTest::newRow("Name") << "Name" << 1 << ""
                          << "Night" << int(VT_BSTR);
    QTest::newRow("Blocked") << "Blocked" << 2 << "0"
                             << "1" << int(VT_I4);
    QTest::newRow("ID") << "ID" << 5 << ""
                        << "7" << int(VT_BSTR);
    // -1 must come back as the two-byte VT_I2, with its sign kept.
    QTest::newRow("isdelete") << "isdelete" << 10 << "0"
                              << "-1" << int(VT_I2);
    QTest::newRow("RoundTime") << "RoundTime" << 11 << "0"
                               << "60" << int(VT_I4);
    QTest::newRow("RoundMoney") << "RoundMoney" << 12 << "0"
                                << "0.5" << int(VT_R8);
    QTest::newRow("MinimumPay") << "MinimumPay" << 13 << "0"
                                << "25.25" << int(VT_R8);
}

// Reads the property, writes it as text, then reads it again through the same DispatchCall. On the
// second read only the type and text are checked.
void TestObjects::tarifPropertiesRoundTrip() {
    QFETCH(QString, name);
    QFETCH(int, id);
    QFETCH(QString, initial);
    QFETCH(QString, value);
    QFETCH(int, type);
    TarifObject tarif;
    QCOMPARE(idOf(tarif.object, name.toStdU16String()), id);
    DispatchCall get;
    call(get, tarif.object, name.toStdU16String());
    QCOMPARE(get.status, S_OK);
    QCOMPARE(QString::fromStdString(textOf(get.result)), initial);
    QCOMPARE(put(tarif.object, name.toStdU16String(), text(value.toStdU16String())), S_OK);
    call(get, tarif.object, name.toStdU16String());
    QCOMPARE(int(get.result.vt), type);
    QCOMPARE(QString::fromStdString(textOf(get.result)), value);
}

// Pins Tarif's method order by raw index, as computerSlotsInPublishedOrder does for Computer.
void TestObjects::tarifSlotsInPublishedOrder() {
    TarifObject tarif;
    using DurationAddSlot = HRESULT (*)(ITarif*, DATE, std::int32_t, DATE, std::int32_t, float,
                                        std::int32_t, std::int32_t, BSTR);
    using CostSlot = HRESULT (*)(ITarif*, DATE, DATE, float*);
    using PutDouble = HRESULT (*)(ITarif*, double);

    BSTR name = allocString(u"day");
    // Own entry 4 has DurationAdd's eight parameters and adds a 08:00–20:00 window at 60 named
    // "day".
    QCOMPARE(slot<DurationAddSlot>(tarif.object, kFirstOwnSlot + 4)(
                 tarif.object, at(QStringLiteral("08:00")), 2, at(QStringLiteral("20:00")), 2,
                 60.0f, 0, 0, name),
             S_OK);
    SysFreeString(name);
    float cost = -1;
    // Own entry 8 prices 10:00 to 11:30. 90 is 1.5 hours at 60, so this entry is the costing
    // method and the "day" window covers the whole span.
    QCOMPARE(slot<CostSlot>(tarif.object, kFirstOwnSlot + 8)(
                 tarif.object, at(QStringLiteral("2026-12-15 10:00")),
                 at(QStringLiteral("2026-12-15 11:30")), &cost),
             S_OK);
    QCOMPARE(cost, 90.0f);
    // Own entry 19 takes a double, and get_MinimumPay shows that it is MinimumPay's setter.
    QCOMPARE(slot<PutDouble>(tarif.object, kFirstOwnSlot + 19)(tarif.object, 3.5), S_OK);
    double minimum = 0;
    QCOMPARE(tarif->get_MinimumPay(&minimum), S_OK);
    QCOMPARE(minimum, 3.5);
}

void TestObjects::tarifPricesThroughDispatch() {
    TarifObject tarif;
    DispatchCall add;
    // Gives the times as text and the price as r8 where the raw slot took DATE and float. The
    // dispatch layer must convert each argument to the parameter's type.
    call(add, tarif.object, u"DurationAdd",
         {text(u"08:00"), i4(2), text(u"20:00"), i4(2), r8(60), i4(0), i4(0), text(u"day")});
    QCOMPARE(add.status, S_OK);
    // The same method accepts dates, i2 and r4 in those positions. It adds "P1", 10:00–12:00 at
    // 100, with 6 in both day positions.
    call(add, tarif.object, u"DurationAdd",
         {date(at(QStringLiteral("10:00"))), i2(6), date(at(QStringLiteral("12:00"))), i2(6),
          r4(100), i4(1), i4(0), text(u"P1")});
    QCOMPARE(add.status, S_OK);

    DispatchCall cost;
    call(cost, tarif.object, u"CalculateCost",
         {text(u"2026-12-15 10:00"), text(u"2026-12-15 11:30")});
    // The result is still 90, the "day" rate alone, so P1 plays no part in this price.
    QCOMPARE(cost.status, S_OK);
    QCOMPARE(cost.result.vt, VARTYPE(VT_R4));
    QCOMPARE(cost.result.fltVal, 90.0f);

    DispatchCall end;
    call(end, tarif.object, u"CalculateTimeEnd", {text(u"2026-12-15 10:00"), r8(30)});
    QCOMPARE(end.status, S_OK);
    // The result comes back typed as VT_DATE. Its text shows an end 30 minutes after the start.
    QCOMPARE(end.result.vt, VARTYPE(VT_DATE));
    QCOMPARE(textOf(end.result), std::string("2026-12-15 10:30:00"));

    DispatchCall variants;
    call(variants, tarif.object, u"GetDurationsVariants", {text(u"2026-12-19 11:00")});
    // The variants come back as one text, here the single name "<P1>".
    QCOMPARE(textOf(variants.result), std::string("<P1>"));
    call(variants, tarif.object, u"GetDurationsVariants", {text(u"2026-12-19 10:00")});
    QCOMPARE(variants.status, S_OK);
    QCOMPARE(variants.result.vt, VARTYPE(VT_BSTR));
    // Asking at 10:00 finds no variant. That gives S_OK and an empty BSTR, not an error.
    QCOMPARE(textOf(variants.result), std::string());
}

void TestObjects::tarifOutArguments() {
    TarifObject tarif;
    BSTR name = allocString(u"P1");
    // Adds the same P1 duration as the dispatch test, this time through the direct call.
    tarif->DurationAdd(at(QStringLiteral("10:00")), 6, at(QStringLiteral("12:00")), 6, 100, 1, 0,
                       name);
    SysFreeString(name);

    // VariantInit makes each target VT_EMPTY, so the VariantClear at the end is valid even if
    // nothing was written.
    VARIANT outs[5];
    for (VARIANT& out : outs)
        VariantInit(&out);
    DispatchCall details;
    // After the name and a moment come five out references. They receive DurationAdd's first five
    // values: 10:00, 12:00, 6, 6 and 100. The times come back on the DATE-zero day, so only the
    // time of day is kept.
    call(details, tarif.object, u"GetDurationDetails",
         {text(u"P1"), text(u"2026-12-19 11:00"), outTo(&outs[0]), outTo(&outs[1]), outTo(&outs[2]),
          outTo(&outs[3]), outTo(&outs[4])});
    QCOMPARE(details.status, S_OK);
    QCOMPARE(textOf(outs[0]), std::string("1899-12-30 10:00:00"));
    QCOMPARE(textOf(outs[1]), std::string("1899-12-30 12:00:00"));
    QCOMPARE(outs[2].lVal, 6);
    QCOMPARE(outs[3].lVal, 6);
    QCOMPARE(outs[4].fltVal, 100.0f);

    // An unknown name leaves typed out values as they were.
    std::int32_t dayStart = 99;
    // A reference typed as VT_I4 that points at a known local, so the test can tell whether the
    // callee wrote through it.
    VARIANT typedOut;
    VariantInit(&typedOut);
    typedOut.vt = VT_BYREF | VT_I4;
    typedOut.plVal = &dayStart;
    call(details, tarif.object, u"GetDurationDetails",
         {text(u"P9"), text(u"2026-12-19 11:00"), outTo(&outs[0]), outTo(&outs[1]), typedOut,
          outTo(&outs[3]), outTo(&outs[4])});
    QCOMPARE(details.status, S_OK);
    // dayStart keeping 99 shows that no out value was written for the unknown name.
    QCOMPARE(dayStart, 99);

    // A null name matches nothing, not even a duration without a description; an empty one
    // does.
    tarif->DurationAdd(at(QStringLiteral("09:00")), 6, at(QStringLiteral("13:00")), 6, 50, 0, 0,
                       nullptr);
    // dayStart stays 99 below, so no duration matched this first argument.
    call(details, tarif.object, u"GetDurationDetails",
         {typed(VT_BSTR), text(u"2026-12-19 11:00"), outTo(&outs[0]), outTo(&outs[1]), typedOut,
          outTo(&outs[3]), outTo(&outs[4])});
    QCOMPARE(details.status, S_OK);
    QCOMPARE(dayStart, 99);
    call(details, tarif.object, u"GetDurationDetails",
         {text(u""), text(u"2026-12-19 11:00"), outTo(&outs[0]), outTo(&outs[1]), typedOut,
          outTo(&outs[3]), outTo(&outs[4])});
    // The empty name matched the duration added with a null description: the day value 6 and the
    // price 50 were written.
    QCOMPARE(dayStart, 6);
    QCOMPARE(outs[4].fltVal, 50.0f);
    // Frees whatever the outs received, including any dates or values written above.
    for (VARIANT& out : outs)
        VariantClear(&out);

    // CalcCost writes 0 and leaves the end alone.
    DATE end = 123.25;
    float cost = 5;
    // Both pointers are valid, yet cost is overwritten with 0 and end keeps 123.25.
    QCOMPARE(tarif->CalcCost(at(QStringLiteral("2026-12-15 10:00")), &end, &cost, 1), S_OK);
    QCOMPARE(cost, 0.0f);
    QCOMPARE(end, 123.25);
}

void TestObjects::tarifRefusesWhatItCannotHold() {
    TarifObject tarif;
    BSTR name = allocString(u"h");
    int accepted = 0;
    // Each add differs only in its seventh argument. Exactly kMaxDurations must succeed, and every
    // refusal must be E_BOUNDS rather than any other failure.
    for (int i = 0; i < 10000; ++i) {
        const HRESULT result = tarif->DurationAdd(at(QStringLiteral("10:00")), 1,
                                                  at(QStringLiteral("10:30")), 1, 60, 0, i, name);
        if (result == S_OK)
            ++accepted;
        else
            QCOMPARE(result, E_BOUNDS);
    }
    QCOMPARE(accepted, int(TarifEngine::kMaxDurations));
    SysFreeString(name);

    // A hundred overlapping windows need more segments than a calculation holds.
    float cost = -1;
    QCOMPARE(tarif->CalculateCost(at(QStringLiteral("2026-12-14 09:00")),
                                  at(QStringLiteral("2026-12-14 12:00")), &cost),
             E_BOUNDS);
    // cost keeps -1, so a refused calculation writes no partial result.
    QCOMPARE(cost, -1.0f);

    // A new object is used so that the full table above cannot turn these into E_BOUNDS.
    TarifObject fresh;
    // A second argument of 0 is refused, a fourth of 8 is refused, and 1 in both is accepted.
    QCOMPARE(fresh->DurationAdd(0.5, 0, 0.6, 1, 1, 0, 0, nullptr), E_INVALIDARG);
    QCOMPARE(fresh->DurationAdd(0.5, 1, 0.6, 8, 1, 0, 0, nullptr), E_INVALIDARG);
    QCOMPARE(fresh->DurationAdd(0.5, 1, 0.6, 1, 1, 0, 0, nullptr), S_OK);
}

void TestObjects::namesAndIds() {
    TarifObject tarif;
    // Name lookup ignores case: all-lower and all-upper spellings both find their ids.
    QCOMPARE(idOf(tarif.object, u"calculatecost"), 6);
    QCOMPARE(idOf(tarif.object, u"GETDURATIONDETAILS"), 9);
    // A Computer member name is unknown on a Tarif, so each object resolves only its own names.
    QCOMPARE(idOf(tarif.object, u"IPAddress"), DISPID_UNKNOWN);

    std::u16string unknown = u"Nope";
    OLECHAR* names[] = {unknown.data()};
    DISPID id = 0;
    // An unknown name fails with DISP_E_UNKNOWNNAME and sets the id slot to DISPID_UNKNOWN,
    // instead of leaving the caller's 0.
    QCOMPARE(tarif->GetIDsOfNames(IID_NULL, names, 1, 0, &id), DISP_E_UNKNOWNNAME);
    QCOMPARE(id, DISPID_UNKNOWN);
    QCOMPARE(tarif->GetIDsOfNames(IID_NULL, nullptr, 1, 0, &id), E_POINTER);
    QCOMPARE(tarif->GetIDsOfNames(IID_NULL, names, 1, 0, nullptr), E_POINTER);
    // Asking for zero names is refused as an invalid argument.
    QCOMPARE(tarif->GetIDsOfNames(IID_NULL, names, 0, 0, &id), E_INVALIDARG);
    // Any riid other than IID_NULL is refused.
    QCOMPARE(tarif->GetIDsOfNames(IID_ITarif, names, 1, 0, &id), DISP_E_UNKNOWNINTERFACE);
    OLECHAR* nullName[] = {nullptr};
    // A null string in the array counts as an unknown name, not as a bad pointer.
    QCOMPARE(tarif->GetIDsOfNames(IID_NULL, nullName, 1, 0, &id), DISP_E_UNKNOWNNAME);

    ComputerObject computer;
    QCOMPARE(idOf(computer.object, u"ExecCommand"), 11);
    QCOMPARE(idOf(computer.object, u"ping"), 18);
    QCOMPARE(idOf(computer.object, u"CalculateCost"), DISPID_UNKNOWN);
}

// Id 6 is CalculateCost and id 2 is Blocked, as the round-trip and naming tests show. Each row
// names one argument list from badCalls and the error expected for it.
void TestObjects::badCalls_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("arguments");  // which list, below
    QTest::addColumn<HRESULT>("expected");
    QTest::addColumn<int>("argumentError");  // -1: not looked at

    const int method = DISPATCH_METHOD;
    const int putFlag = DISPATCH_PROPERTYPUT;
    QTest::newRow("unknown id") << 99 << method << 0 << DISP_E_MEMBERNOTFOUND << -1;
    QTest::newRow("negative id") << -5 << method << 0 << DISP_E_MEMBERNOTFOUND << -1;
    QTest::newRow("a method has no put") << 6 << putFlag << 1 << DISP_E_MEMBERNOTFOUND << -1;
    QTest::newRow("too few arguments") << 6 << method << 1 << DISP_E_BADPARAMCOUNT << -1;
    QTest::newRow("too many arguments") << 6 << method << 4 << DISP_E_BADPARAMCOUNT << -1;
    // "soon" cannot be read as a date, although dates given as text are accepted elsewhere. 1 is
    // its position in the list handed to invoke.
    QTest::newRow("text where a date goes") << 6 << method << 2 << DISP_E_TYPEMISMATCH << 1;
    QTest::newRow("an out argument given by value") << 6 << method << 3 << DISP_E_TYPEMISMATCH << 0;
    QTest::newRow("an out reference to another type")
        << 6 << method << 5 << DISP_E_TYPEMISMATCH << 0;
    QTest::newRow("an out reference to nothing") << 6 << method << 6 << E_POINTER << 0;
    // Blocked comes back as VT_I4, and 1e20 does not fit in 32 bits, so the put fails with
    // overflow rather than cutting the number short.
    QTest::newRow("a number too big for its type") << 2 << putFlag << 7 << DISP_E_OVERFLOW << 0;
    QTest::newRow("a null variant") << 2 << putFlag << 8 << DISP_E_TYPEMISMATCH << 0;
    QTest::newRow("an object where a number goes") << 2 << putFlag << 9 << DISP_E_BADVARTYPE << 0;
    // A day that does not exist in the month fails like unreadable text and reports the same
    // position.
    QTest::newRow("a date that cannot be") << 6 << method << 10 << DISP_E_TYPEMISMATCH << 1;
}

void TestObjects::badCalls() {
    QFETCH(int, id);
    QFETCH(int, flags);
    QFETCH(int, arguments);
    QFETCH(HRESULT, expected);
    QFETCH(int, argumentError);
    TarifObject tarif;
    float cost = 0;
    std::int32_t wrongType = 0;
    // A plain VT_R4 given where CalculateCost needs a reference for its result.
    VARIANT byValue = r4(0);
    VARIANT wrongRef;
    VariantInit(&wrongRef);
    wrongRef.vt = VT_BYREF | VT_I4;
    wrongRef.plVal = &wrongType;
    // VariantInit left the pointer zero, so this is a VT_R4 reference that points nowhere.
    VARIANT nullRef;
    VariantInit(&nullRef);
    nullRef.vt = VT_BYREF | VT_R4;
    VARIANT costRef;
    VariantInit(&costRef);
    costRef.vt = VT_BYREF | VT_R4;
    costRef.pfltVal = &cost;
    VARIANT nullValue;
    VariantInit(&nullValue);
    nullValue.vt = VT_NULL;
    VARIANT objectValue;
    VariantInit(&objectValue);
    // An object typed VT_UNKNOWN with no object behind it, given where a number goes.
    objectValue.vt = VT_UNKNOWN;

    // Only the list in use is made: the call frees the texts it is given.
    const auto argumentList = [&](int which) -> std::vector<VARIANT> {
        switch (which) {
            case 1:
                return {date(1)};
            case 2:
                return {date(1), text(u"soon"), costRef};
            case 3:
                return {date(1), date(2), byValue};
            case 4:
                return {date(1), date(2), costRef, i4(0)};
            case 5:
                return {date(1), date(2), wrongRef};
            case 6:
                return {date(1), date(2), nullRef};
            case 7:
                return {r8(1e20)};
            case 8:
                return {nullValue};
            case 9:
                return {objectValue};
            case 10:
                return {date(1), text(u"2026-02-30 10:00"), costRef};
            default:
                return {};
        }
    };
    DispatchCall call;
    // Calls Invoke with the row's raw id and flags, with no name lookup first.
    call.invoke(tarif.object, id, WORD(flags), argumentList(arguments));
    QCOMPARE(call.status, expected);
    if (argumentError >= 0)
        QCOMPARE(int(call.argumentError), argumentError);
    // cost is still 0 in every row. Even the rows that pass costRef must fail before anything is
    // written through it.
    QCOMPARE(cost, 0.0f);
}

void TestObjects::nullPointers() {
    TarifObject tarif;
    QCOMPARE(tarif->get_Name(nullptr), E_POINTER);
    QCOMPARE(tarif->get_Blocked(nullptr), E_POINTER);
    QCOMPARE(tarif->CalculateCost(0, 1, nullptr), E_POINTER);
    QCOMPARE(tarif->CalculateTimeEnd(0, 1, nullptr), E_POINTER);
    QCOMPARE(tarif->GetDurationsVariants(0, nullptr), E_POINTER);
    DATE d = 0;
    std::int32_t i = 0;
    float f = 0;
    // Fails with E_POINTER while some out pointers are valid, so no out value is written in that
    // case.
    QCOMPARE(tarif->GetDurationDetails(nullptr, 0, &d, &d, &i, &i, nullptr), E_POINTER);
    QCOMPARE(tarif->CalcCost(0, nullptr, &f, 0), E_POINTER);
    QCOMPARE(tarif->QueryInterface(IID_IUnknown, nullptr), E_POINTER);

    VARIANT result;
    VariantInit(&result);
    // A null DISPPARAMS is refused even for a get, which takes no arguments.
    QCOMPARE(
        tarif->Invoke(1, IID_NULL, 0, DISPATCH_PROPERTYGET, nullptr, &result, nullptr, nullptr),
        E_POINTER);
    // Claims two arguments but gives no array, so the count cannot be trusted.
    DISPPARAMS missing{nullptr, nullptr, 2, 0};
    QCOMPARE(tarif->Invoke(6, IID_NULL, 0, DISPATCH_METHOD, &missing, &result, nullptr, nullptr),
             E_POINTER);
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    QCOMPARE(
        tarif->Invoke(1, IID_ITarif, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr),
        DISP_E_UNKNOWNINTERFACE);
    // A get whose result nobody wants is still served.
    QCOMPARE(tarif->Invoke(1, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, nullptr, nullptr, nullptr),
             S_OK);
    // Named arguments other than the value of a put.
    DISPID named = 1;
    // A put must name its value DISPID_PROPERTYPUT. Naming it 1 fails with DISP_E_PARAMNOTFOUND.
    VARIANT argument = i4(1);
    DISPPARAMS withName{&argument, &named, 1, 1};
    QCOMPARE(
        tarif->Invoke(2, IID_NULL, 0, DISPATCH_PROPERTYPUT, &withName, nullptr, nullptr, nullptr),
        DISP_E_PARAMNOTFOUND);
    VARIANT dateArgument = date(1);
    // Methods take no named arguments at all, whatever the id.
    DISPPARAMS methodWithName{&dateArgument, &named, 1, 1};
    QCOMPARE(
        tarif->Invoke(8, IID_NULL, 0, DISPATCH_METHOD, &methodWithName, &result, nullptr, nullptr),
        DISP_E_NONAMEDARGS);
    // Frees anything a call left in result. It stays VT_EMPTY if no call wrote to it.
    VariantClear(&result);
}

void TestObjects::typeInformationIsNotServed() {
    ComputerObject computer;
    // The count starts at 9 so that the check below proves 0 was written.
    UINT count = 9;
    QCOMPARE(computer->GetTypeInfoCount(&count), S_OK);
    QCOMPARE(count, 0u);
    QCOMPARE(computer->GetTypeInfoCount(nullptr), E_POINTER);
    // info starts as a non-null value, so the check below proves that E_NOTIMPL also clears the
    // out pointer.
    ITypeInfo* info = reinterpret_cast<ITypeInfo*>(&count);
    QCOMPARE(computer->GetTypeInfo(0, 0, &info), E_NOTIMPL);
    QVERIFY(!info);
}

// Runs the tests without creating a QApplication. The moc include is needed because the Q_OBJECT
// class is declared in this source file.
QTEST_APPLESS_MAIN(TestObjects)
#include "tst_objects.moc"
