// The module as the loader sees it: its four entry points, the class objects, object and lock
// counting, aggregation, and registration into the per-user class registry file.
#include "zkresource/Activation.h"
#include "zkresource/ClassIds.h"
#include "zkresource/ClassRegistry.h"
#include "zkresource/DispatchCall.h"
#include "zkresource/Guid.h"
#include "zkresource/IComputer.h"
#include "zkresource/ITarif.h"

#include <dlfcn.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <thread>

using namespace zk::com;
using namespace zk::com::testing;

namespace {

// Returns an empty array when the file cannot be opened, so a comparison against expected content
// fails instead of crashing.
QByteArray readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Truncates any old content. Failing to open the file ends the whole run with qFatal, because
// every later check would depend on that content.
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    file.write(bytes);
}

// An outer object that aggregates one inner object and counts the references it is given.
class Outer final : public IUnknown {
public:
    // Set by CreateInstance in the aggregation test. QueryInterface passes every interface except
    // IUnknown on to this object.
    IUnknown* inner = nullptr;
    // Counters only: AddRef and Release report them but never free Outer, which lives on the stack
    // for one test.
    std::atomic<int> addRefs{0};
    std::atomic<int> releases{0};

    // Answers IUnknown with itself, as the controlling object must. Any other interface is
    // requested from inner, the unknown the factory returned.
    HRESULT QueryInterface(REFIID riid, void** object) override {
        if (riid == IID_IUnknown) {
            *object = this;
            AddRef();
            return S_OK;
        }
        return inner->QueryInterface(riid, object);
    }
    ULONG AddRef() override { return ULONG(++addRefs); }
    ULONG Release() override { return ULONG(++releases); }
};

}  // namespace

class TestModule : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void classObjects();
    void countsKeepTheModuleLoaded();
    void creationRefusesWhatItCannotServe();
    void aggregation();
    void interfacesOfAnObject();
    void objectsInManyThreads();
    void registrationWritesTheKeys();
    void registeringTwiceAndUnregisteringOnceRestoresTheFile();
    void registrationWithoutAFileLeavesNone();
    void aBrokenRegistryIsLeftAlone_data();
    void aBrokenRegistryIsLeftAlone();
    void anUnreadableRegistry();
    void activationByProgId();
    void activationErrors_data();
    void activationErrors();

private:
    // Lies under XDG_DATA_HOME, which initTestCase points at dataHome_, so registration writes
    // only inside the temporary folder.
    QString registryFile() const {
        return dataHome_.path() + QStringLiteral("/Zelkar3/classes.reg");
    }

    QString modulePath_;
    // Stays loaded from initTestCase to cleanupTestCase, so every test shares the same entry
    // points and the module's counters.
    void* module_ = nullptr;
    DllGetClassObjectFn getClassObject_ = nullptr;
    DllCanUnloadNowFn canUnloadNow_ = nullptr;
    DllRegisterServerFn registerServer_ = nullptr;
    DllUnregisterServerFn unregisterServer_ = nullptr;
    QTemporaryDir dataHome_;
};

// Loads the staged module with RTLD_LOCAL and resolves the four entry points by their exported
// names. A missing one fails the whole run.
void TestModule::initTestCase() {
    const QByteArray stage = qgetenv("ZK_STAGE_DIR");
    QVERIFY2(!stage.isEmpty(), "ZK_STAGE_DIR names the folder with ZKresource.so");
    modulePath_ = QString::fromLocal8Bit(stage) + QStringLiteral("/ZKresource.so");
    module_ = dlopen(modulePath_.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    QVERIFY2(module_, dlerror());
    getClassObject_ = reinterpret_cast<DllGetClassObjectFn>(dlsym(module_, "DllGetClassObject"));
    canUnloadNow_ = reinterpret_cast<DllCanUnloadNowFn>(dlsym(module_, "DllCanUnloadNow"));
    registerServer_ = reinterpret_cast<DllRegisterServerFn>(dlsym(module_, "DllRegisterServer"));
    unregisterServer_ =
        reinterpret_cast<DllUnregisterServerFn>(dlsym(module_, "DllUnregisterServer"));
    QVERIFY(getClassObject_ && canUnloadNow_ && registerServer_ && unregisterServer_);
    // Nothing but the entry points is visible.
    QVERIFY(!dlsym(module_, "_ZN2zk3com14SysAllocStringEPKDs"));
    QVERIFY(dataHome_.isValid());
    // Set before any registration call, so the module's registry path resolves inside the
    // temporary folder.
    qputenv("XDG_DATA_HOME", dataHome_.path().toLocal8Bit());
}

void TestModule::init() {
    // Every test starts with no registry file. The check also proves the previous test released
    // every object, class object and lock.
    QFile::remove(registryFile());
    QCOMPARE(canUnloadNow_(), S_OK);
}

void TestModule::cleanupTestCase() {
    if (module_)
        dlclose(module_);
}

// The Tarif class object comes back as the same pointer for IClassFactory and for IUnknown. Each
// request added a reference, so both are released.
void TestModule::classObjects() {
    IClassFactory* factory = nullptr;
    QCOMPARE(getClassObject_(CLSID_Tarif, IID_IClassFactory, reinterpret_cast<void**>(&factory)),
             S_OK);
    IClassFactory* again = nullptr;
    QCOMPARE(getClassObject_(CLSID_Tarif, IID_IUnknown, reinterpret_cast<void**>(&again)), S_OK);
    QCOMPARE(again, factory);  // created once and kept
    again->Release();
    factory->Release();

    // object starts out non-null, so the check can see that the failed call cleared it.
    void* object = &factory;
    // An interface id passed as a class id gives CLASS_E_CLASSNOTAVAILABLE. A known class asked
    // for an interface its class object lacks gives E_NOINTERFACE, and a null out pointer gives
    // E_POINTER.
    QCOMPARE(getClassObject_(IID_ITarif, IID_IClassFactory, &object), CLASS_E_CLASSNOTAVAILABLE);
    QVERIFY(!object);
    QCOMPARE(getClassObject_(CLSID_Computer, IID_IDispatch, &object), E_NOINTERFACE);
    QCOMPARE(getClassObject_(CLSID_Computer, IID_IClassFactory, nullptr), E_POINTER);
}

// Traces the module's counts. While the class object is held, DllCanUnloadNow answers S_FALSE.
// After the factory is released, one object and one lock remain; after the object is gone, the
// lock remains. Two LockServer(0) calls then drop the single lock, the second changing nothing,
// and the answer becomes S_OK.
void TestModule::countsKeepTheModuleLoaded() {
    IClassFactory* factory = nullptr;
    getClassObject_(CLSID_Computer, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    QCOMPARE(canUnloadNow_(), S_FALSE);  // a client holds the class object

    IComputer* computer = nullptr;
    QCOMPARE(factory->CreateInstance(nullptr, IID_IComputer, reinterpret_cast<void**>(&computer)),
             S_OK);
    QCOMPARE(factory->LockServer(1), S_OK);
    factory->Release();
    QCOMPARE(canUnloadNow_(), S_FALSE);  // a lock and an object

    computer->AddRef();
    // AddRef raised the count to 2, so the two Releases answer 1 and then 0, and the second one
    // ends the object.
    QCOMPARE(computer->Release(), 1u);
    QCOMPARE(computer->Release(), 0u);
    QCOMPARE(canUnloadNow_(), S_FALSE);  // the lock

    // LockServer is reached through a class object, so one is fetched again; its Release below
    // drops the reference this adds.
    getClassObject_(CLSID_Computer, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    QCOMPARE(factory->LockServer(0), S_OK);
    QCOMPARE(factory->LockServer(0), S_OK);  // one too many changes nothing
    factory->Release();
    QCOMPARE(canUnloadNow_(), S_OK);
}

// Each refusal must leave nothing behind: E_NOINTERFACE with the out pointer cleared, E_POINTER
// for a null out pointer, and CLASS_E_NOAGGREGATION when an outer object asks for ITarif.
void TestModule::creationRefusesWhatItCannotServe() {
    IClassFactory* factory = nullptr;
    getClassObject_(CLSID_Tarif, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    void* object = &factory;
    QCOMPARE(factory->CreateInstance(nullptr, IID_IComputer, &object), E_NOINTERFACE);
    QVERIFY(!object);
    QCOMPARE(factory->CreateInstance(nullptr, IID_ITarif, nullptr), E_POINTER);
    Outer outer;
    QCOMPARE(factory->CreateInstance(&outer, IID_ITarif, &object), CLASS_E_NOAGGREGATION);
    factory->Release();
    QCOMPARE(canUnloadNow_(), S_OK);  // the refused object is gone
}

void TestModule::aggregation() {
    IClassFactory* factory = nullptr;
    getClassObject_(CLSID_Tarif, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    Outer outer;
    // Created aggregated and asked for IUnknown, the inner object's own unknown lands in
    // outer.inner. Creation must not add a reference to the outer object.
    QCOMPARE(factory->CreateInstance(&outer, IID_IUnknown, reinterpret_cast<void**>(&outer.inner)),
             S_OK);
    factory->Release();
    QCOMPARE(outer.addRefs.load(), 0);

    // The inner object's interfaces count references on the outer object and answer its
    // interfaces through it.
    ITarif* tarif = nullptr;
    QCOMPARE(outer.inner->QueryInterface(IID_ITarif, reinterpret_cast<void**>(&tarif)), S_OK);
    // QueryInterface through the inner unknown hands out an interface whose reference is counted
    // on the outer object, giving one AddRef.
    QCOMPARE(outer.addRefs.load(), 1);
    IUnknown* identity = nullptr;
    QCOMPARE(tarif->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
    // Asking an inner interface for IUnknown returns the outer object, and Outer's own
    // QueryInterface adds the second AddRef.
    QCOMPARE(identity, static_cast<IUnknown*>(&outer));
    QCOMPARE(outer.addRefs.load(), 2);
    tarif->Release();
    // Releasing tarif also goes to the outer object, so the inner object still holds only the
    // reference from its creation.
    QCOMPARE(outer.releases.load(), 1);

    BSTR name = allocString(u"inner");
    QCOMPARE(tarif->put_Name(name), S_OK);  // the object lives while the outer one holds it
    SysFreeString(name);
    QCOMPARE(canUnloadNow_(), S_FALSE);
    // Releasing the inner unknown drops its own count from 1 to 0 and ends the object; only after
    // that may the module unload.
    QCOMPARE(outer.inner->Release(), 0u);
    QCOMPARE(canUnloadNow_(), S_OK);
}

// Every interface of one object reports the same IUnknown pointer. IComputer and IClassFactory are
// refused.
void TestModule::interfacesOfAnObject() {
    IClassFactory* factory = nullptr;
    getClassObject_(CLSID_Tarif, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    IDispatch* dispatch = nullptr;
    QCOMPARE(factory->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&dispatch)),
             S_OK);
    factory->Release();
    IUnknown* first = nullptr;
    IUnknown* second = nullptr;
    ITarif* tarif = nullptr;
    QCOMPARE(dispatch->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&first)), S_OK);
    QCOMPARE(dispatch->QueryInterface(IID_ITarif, reinterpret_cast<void**>(&tarif)), S_OK);
    QCOMPARE(tarif->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&second)), S_OK);
    QCOMPARE(first, second);
    void* none = &first;
    QCOMPARE(tarif->QueryInterface(IID_IComputer, &none), E_NOINTERFACE);
    QVERIFY(!none);
    QCOMPARE(tarif->QueryInterface(IID_IClassFactory, &none), E_NOINTERFACE);
    first->Release();
    second->Release();
    tarif->Release();
    // After the three Releases, only the reference from CreateInstance is left, so this last
    // Release answers 0.
    QCOMPARE(dispatch->Release(), 0u);
    QCOMPARE(canUnloadNow_(), S_OK);
}

// Four threads each create and release 2000 Computer objects through one class object, 8000 in
// all. Failed creations are counted, and after the joins every count must be back to zero so
// DllCanUnloadNow answers S_OK.
void TestModule::objectsInManyThreads() {
    IClassFactory* factory = nullptr;
    getClassObject_(CLSID_Computer, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                IComputer* computer = nullptr;
                if (failed(factory->CreateInstance(nullptr, IID_IComputer,
                                                   reinterpret_cast<void**>(&computer)))) {
                    ++failures;
                    continue;
                }
                computer->put_number(i);
                computer->Release();
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    factory->Release();
    QCOMPARE(failures.load(), 0);
    QCOMPARE(canUnloadNow_(), S_OK);
}

// Registers, reads the file back through ClassRegistry and checks each key the module writes. It
// then shows that unregistering deletes a file that held only the module's keys.
void TestModule::registrationWritesTheKeys() {
    QCOMPARE(registerServer_(), S_OK);
    ClassRegistry registry;
    std::string error;
    QCOMPARE(registry.load(registryFile().toStdString(), error), S_OK);
    const std::string tarifClass = "CLSID\\" + formatGuid(CLSID_Tarif);
    const std::string computerClass = "CLSID\\" + formatGuid(CLSID_Computer);
    // "@" names a key's default value. A missing value shows as "(missing)", so a failed
    // comparison says what was absent.
    const auto value = [&](const std::string& key, const char* name = "@") {
        return QString::fromStdString(registry.value(key, name).value_or("(missing)"));
    };
    QCOMPARE(value("ZKresource.Tarif"), QStringLiteral("Tarif Class"));
    QCOMPARE(value("ZKresource.Tarif\\CurVer"), QStringLiteral("ZKresource.Tarif.1"));
    QCOMPARE(value("ZKresource.Tarif.1\\CLSID"),
             QStringLiteral("{18E25C76-2482-4B51-925B-E814C2D7E120}"));
    QCOMPARE(value("ZKresource.Computer\\CLSID"),
             QStringLiteral("{23D89E58-D2AD-48CA-9193-13F1E574A2DD}"));
    QCOMPARE(value(computerClass), QStringLiteral("Computer Class"));
    QCOMPARE(value(computerClass + "\\ProgID"), QStringLiteral("ZKresource.Computer.1"));
    QCOMPARE(value(computerClass + "\\VersionIndependentProgID"),
             QStringLiteral("ZKresource.Computer"));
    QVERIFY(registry.findKey(computerClass + "\\Programmable"));
    // The module's path is written as an absolute path.
    QCOMPARE(value(tarifClass + "\\InprocServer32"), QFileInfo(modulePath_).absoluteFilePath());
    QCOMPARE(value(tarifClass + "\\InprocServer32", "ThreadingModel"), QStringLiteral("Apartment"));
    QCOMPARE(value(tarifClass + "\\TypeLib"),
             QStringLiteral("{FFEAF8CC-7AB1-4272-AC03-3041F0FD2921}"));
    QCOMPARE(value("TypeLib\\{FFEAF8CC-7AB1-4272-AC03-3041F0FD2921}\\1.0"),
             QStringLiteral("ZKresource 1.0 Type Library"));

    QCOMPARE(unregisterServer_(), S_OK);
    QVERIFY(!QFile::exists(registryFile()));
}

// Registering twice must produce the same bytes as registering once. One unregister must restore
// the original bytes exactly, and a second unregister must change nothing.
void TestModule::registeringTwiceAndUnregisteringOnceRestoresTheFile() {
    // Someone else's classes, comments and a key under our program id stay as they were.
    const QByteArray before =
        "; classes of this user\n"
        "[Other.Thing]\n"
        "@=Other Thing\n"
        "\n"
        "[CLSID\\{00000000-1111-2222-3333-444444444444}\\InprocServer32]\n"
        "@=/opt/other/libthing.so\n"
        "ThreadingModel=Both\n"
        "[ZKresource.Tarif\\Notes]\n"
        "@=kept by hand\n"
        "# the end\n";
    // The folder must exist here, because the file is written before any registration call creates
    // it.
    QDir().mkpath(dataHome_.path() + QStringLiteral("/Zelkar3"));
    writeAll(registryFile(), before);

    QCOMPARE(registerServer_(), S_OK);
    const QByteArray once = readAll(registryFile());
    QVERIFY(once.contains("ZKresource.Computer.1"));
    QCOMPARE(registerServer_(), S_OK);
    QCOMPARE(readAll(registryFile()), once);
    QCOMPARE(unregisterServer_(), S_OK);
    QCOMPARE(readAll(registryFile()), before);
    QCOMPARE(unregisterServer_(), S_OK);  // nothing of ours is left to remove
    QCOMPARE(readAll(registryFile()), before);
}

// Unregistering with no file creates none. Registering twice and then unregistering once removes
// the file the module created.
void TestModule::registrationWithoutAFileLeavesNone() {
    QCOMPARE(unregisterServer_(), S_OK);
    QVERIFY(!QFile::exists(registryFile()));
    QCOMPARE(registerServer_(), S_OK);
    QCOMPARE(registerServer_(), S_OK);
    QCOMPARE(unregisterServer_(), S_OK);
    QVERIFY(!QFile::exists(registryFile()));
}

// Each row is a file the registry reader must reject. The last row gives its length, 9, because
// the literal holds a zero byte that would otherwise end the array early.
void TestModule::aBrokenRegistryIsLeftAlone_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("a value before any key") << QByteArray("@=orphan\n[A]\n");
    QTest::newRow("a line that is neither") << QByteArray("[A]\njust words\n");
    QTest::newRow("an unclosed key") << QByteArray("[A\n@=x\n");
    // [A] and [a] are rejected as one key given twice, so key names compare regardless of letter
    // case.
    QTest::newRow("a key twice") << QByteArray("[A]\n[a]\n");
    QTest::newRow("a comment among values") << QByteArray("[A]\nx=1\n; note\ny=2\n");
    QTest::newRow("a zero byte") << QByteArray("[A]\nx=1\0\n", 9);
}

void TestModule::aBrokenRegistryIsLeftAlone() {
    QFETCH(QByteArray, content);
    QDir().mkpath(dataHome_.path() + QStringLiteral("/Zelkar3"));
    writeAll(registryFile(), content);
    // Both calls answer REGDB_E_READREGDB, and the file keeps its exact bytes.
    QCOMPARE(registerServer_(), REGDB_E_READREGDB);
    QCOMPARE(unregisterServer_(), REGDB_E_READREGDB);
    QCOMPARE(readAll(registryFile()), content);
}

void TestModule::anUnreadableRegistry() {
    // A folder at the file's path cannot be read as a file. Register, unregister and activation
    // all answer REGDB_E_READREGDB, and activation also explains why in error.
    QVERIFY(QDir().mkpath(registryFile()));  // a folder where the file should be
    QCOMPARE(registerServer_(), REGDB_E_READREGDB);
    QCOMPARE(unregisterServer_(), REGDB_E_READREGDB);
    InprocModule module;
    void* object = nullptr;
    std::string error;
    QCOMPARE(createByProgId(registryFile().toStdString(), "ZKresource.Tarif", IID_IDispatch,
                            &object, module, error),
             REGDB_E_READREGDB);
    QVERIFY(!error.empty());
    // Removed here because init only removes a file, not a folder.
    QVERIFY(QDir(registryFile()).removeRecursively());
}

// Both the version-independent and the versioned program id must activate. Each Tarif object gets
// one duration through IDispatch and then prices an interval.
void TestModule::activationByProgId() {
    QCOMPARE(registerServer_(), S_OK);
    for (const char* progId : {"ZKresource.Tarif", "ZKresource.Tarif.1"}) {
        InprocModule module;
        IDispatch* object = nullptr;
        std::string error;
        QCOMPARE(createByProgId(registryFile().toStdString(), progId, IID_IDispatch,
                                reinterpret_cast<void**>(&object), module, error),
                 S_OK);
        DispatchCall add;
        // The expected 90 equals the cost 60 times the 1.5 hours from 10:00 to 11:30, which lie
        // inside the duration's 08:00 to 20:00.
        call(add, object, u"DurationAdd",
             {text(u"08:00"), i4(2), text(u"20:00"), i4(2), r4(60), i4(0), i4(0), text(u"d")});
        QCOMPARE(add.status, S_OK);
        DispatchCall cost;
        call(cost, object, u"CalculateCost",
             {text(u"2026-12-15 10:00"), text(u"2026-12-15 11:30")});
        QCOMPARE(cost.result.fltVal, 90.0f);
        object->Release();
    }

    // A program id that only points to its current version.
    ClassRegistry registry;
    std::string error;
    registry.load(registryFile().toStdString(), error);
    // With the program id's own CLSID key removed, resolveProgId must reach the class through the
    // current version the id points to.
    registry.removeTree("ZKresource.Computer\\CLSID");
    QCOMPARE(registry.save(registryFile().toStdString(), error), S_OK);
    CLSID clsid{};
    std::string module;
    QCOMPARE(resolveProgId(registry, "ZKresource.Computer", clsid, module, error), S_OK);
    QVERIFY(clsid == CLSID_Computer);
}

void TestModule::activationErrors_data() {
    QTest::addColumn<QByteArray>("content");  // empty: no file at all
    QTest::addColumn<QString>("progId");
    QTest::addColumn<HRESULT>("expected");

    // The program id's class entry alone. Later rows append an InprocServer32 key to it, reaching
    // each later failure step by step.
    const QByteArray tarifClass =
        "[ZKresource.Tarif\\CLSID]\n@={18E25C76-2482-4B51-925B-E814C2D7E120}\n";
    // A missing file reads as having no program ids, so the answer is CO_E_CLASSSTRING rather than
    // a read error.
    QTest::newRow("no registry file") << QByteArray() << "ZKresource.Tarif" << CO_E_CLASSSTRING;
    QTest::newRow("an unknown program id")
        << tarifClass << "ZKresource.Nothing" << CO_E_CLASSSTRING;
    QTest::newRow("a malformed registry")
        << QByteArray("oops\n") << "ZKresource.Tarif" << REGDB_E_READREGDB;
    QTest::newRow("a malformed class id")
        << QByteArray("[ZKresource.Tarif\\CLSID]\n@={18E25C76-zz}\n") << "ZKresource.Tarif"
        << CO_E_CLASSSTRING;
    QTest::newRow("a class without a module")
        << tarifClass << "ZKresource.Tarif" << REGDB_E_CLASSNOTREG;
    QTest::newRow("a module that is not there")
        << tarifClass +
               "[CLSID\\{18E25C76-2482-4B51-925B-E814C2D7E120}\\InprocServer32]\n@=/nonexistent/"
               "ZKresource.so\n"
        << "ZKresource.Tarif" << CO_E_DLLNOTFOUND;
    // A relative module path gives the same CO_E_DLLNOTFOUND as a module file that is not there.
    QTest::newRow("a module path that is not absolute")
        << tarifClass +
               "[CLSID\\{18E25C76-2482-4B51-925B-E814C2D7E120}\\InprocServer32]\n@=ZKresource.so\n"
        << "ZKresource.Tarif" << CO_E_DLLNOTFOUND;
    // The module loads but lacks the entry points, so the answer is CO_E_ERRORINDLL rather than
    // CO_E_DLLNOTFOUND.
    QTest::newRow("a module without the entry points")
        << tarifClass + "[CLSID\\{18E25C76-2482-4B51-925B-E814C2D7E120}\\InprocServer32]\n@=" +
               QByteArray(ZK_MODULE_WITHOUT_ENTRY_POINTS) + "\n"
        << "ZKresource.Tarif" << CO_E_ERRORINDLL;
}

void TestModule::activationErrors() {
    QFETCH(QByteArray, content);
    QFETCH(QString, progId);
    QFETCH(HRESULT, expected);
    // A row with empty content writes nothing, so after init's removal there is no file at all.
    if (!content.isEmpty()) {
        QDir().mkpath(dataHome_.path() + QStringLiteral("/Zelkar3"));
        writeAll(registryFile(), content);
    }
    InprocModule module;
    // object starts out non-null, so the check below proves every failure clears it. Every failure
    // must also fill in error.
    void* object = &module;
    std::string error;
    QCOMPARE(createByProgId(registryFile().toStdString(), progId.toStdString(), IID_IDispatch,
                            &object, module, error),
             expected);
    QVERIFY(!object);
    QVERIFY(!error.empty());
}

// No application object is created, since these tests use no event loop.
QTEST_APPLESS_MAIN(TestModule)
#include "tst_module.moc"
