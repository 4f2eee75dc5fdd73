/*
 * Builds the class-registry entries for the Computer and Tarif classes, their two interfaces and
 * the type library as a list of keys with values. It applies or removes that list through a
 * ClassRegistry. The list puts parents before their children. applyRegistration removes the
 * earlier entries and then writes the list in order. applyRemoval walks the same list backwards so
 * that children go before their parents.
 */
#include "zkresource/RegistrationScript.h"

#include "zkresource/ClassIds.h"
#include "zkresource/Guid.h"

#include <filesystem>

namespace zk::com {

namespace {

struct ClassEntry {
    const char* name;  // "Tarif"
    CLSID clsid;
    IID iid;
};

// Each class gets a versioned ProgID such as "ZKresource.Tarif.1", a version-independent ProgID
// that points to it through CurVer, and a CLSID key that links back to both.
void addClass(std::vector<ScriptKey>& script, const ClassEntry& entry, const std::string& module) {
    const std::string title = std::string(entry.name) + " Class";
    const std::string independent = std::string("ZKresource.") + entry.name;
    const std::string versioned = independent + ".1";
    const std::string clsid = formatGuid(entry.clsid);
    const std::string classKey = "CLSID\\" + clsid;
    script.push_back({versioned, {{"@", title}}});
    script.push_back({versioned + "\\CLSID", {{"@", clsid}}});
    script.push_back({independent, {{"@", title}}});
    script.push_back({independent + "\\CLSID", {{"@", clsid}}});
    script.push_back({independent + "\\CurVer", {{"@", versioned}}});
    // Only the CLSID key is force-removed, so unregistering deletes everything under it, while the
    // ProgID keys lose just the values written here.
    script.push_back({classKey, {{"@", title}}, true});
    script.push_back({classKey + "\\ProgID", {{"@", versioned}}});
    script.push_back({classKey + "\\VersionIndependentProgID", {{"@", independent}}});
    // A key with no values, listed so that it is created; force removal deletes it whole.
    script.push_back({classKey + "\\Programmable", {}, true});
    script.push_back(
        {classKey + "\\InprocServer32", {{"@", module}, {"ThreadingModel", "Apartment"}}});
    script.push_back({classKey + "\\TypeLib", {{"@", formatGuid(LIBID_ZKRESOURCELib)}}});
}

void addInterface(std::vector<ScriptKey>& script, const char* name, const IID& iid) {
    const std::string key = "Interface\\" + formatGuid(iid);
    script.push_back({key, {{"@", name}}, true});
    script.push_back(
        {key + "\\TypeLib", {{"@", formatGuid(LIBID_ZKRESOURCELib)}, {"Version", "1.0"}}});
}

}  // namespace

std::vector<ScriptKey> registrationScript(const std::string& modulePath) {
    std::vector<ScriptKey> script;
    addClass(script, {"Computer", CLSID_Computer, IID_IComputer}, modulePath);
    addClass(script, {"Tarif", CLSID_Tarif, IID_ITarif}, modulePath);

    const std::string library = "TypeLib\\" + formatGuid(LIBID_ZKRESOURCELib);
    // Force-removed, so removal clears everything under this library's key, including entries this
    // list never writes.
    script.push_back({library, {}, true});
    script.push_back({library + "\\1.0", {{"@", "ZKresource 1.0 Type Library"}}});
    script.push_back({library + "\\1.0\\0\\linux", {{"@", modulePath}}});
    script.push_back({library + "\\1.0\\FLAGS", {{"@", "0"}}});
    // HELPDIR is the module's directory: a module at /usr/lib/zk/module.so gives /usr/lib/zk.
    script.push_back({library + "\\1.0\\HELPDIR",
                      {{"@", std::filesystem::path(modulePath).parent_path().string()}}});
    addInterface(script, "IComputer", IID_IComputer);
    addInterface(script, "ITarif", IID_ITarif);
    return script;
}

void applyRegistration(ClassRegistry& registry, const std::vector<ScriptKey>& script) {
    // What an earlier registration wrote goes first, so that registering again writes the
    // same file.
    applyRemoval(registry, script);
    // Keys are created in list order, and each key's values are set right after it.
    for (const ScriptKey& key : script) {
        registry.ensureKey(key.path);
        for (const RegistryValue& value : key.values)
            registry.setValue(key.path, value.name, value.data);
    }
}

void applyRemoval(ClassRegistry& registry, const std::vector<ScriptKey>& script) {
    // Deepest keys first, so that a parent is looked at once its own subkeys are gone.
    for (auto key = script.rbegin(); key != script.rend(); ++key) {
        // The subtree goes at once, so its listed values need no separate removal.
        if (key->forceRemove) {
            registry.removeTree(key->path);
            continue;
        }
        for (const RegistryValue& value : key->values)
            registry.removeValue(key->path, value.name);
        // Reached only by keys without forceRemove, after this list's values are taken out of
        // them.
        registry.removeKeyIfEmpty(key->path);
    }
}

}  // namespace zk::com
