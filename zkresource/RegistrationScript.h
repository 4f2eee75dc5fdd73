#pragma once

#include "zkresource/ClassRegistry.h"

#include <string>
#include <vector>

namespace zk::com {

// One key that registration writes. A force-remove key is deleted with everything below it
// before it is written and on unregistration; the others lose only the values written here,
// and their own entry once no value is left in it.
struct ScriptKey {
    std::string path;
    std::vector<RegistryValue> values;
    bool forceRemove = false;
};

// The keys of both classes and of the type library, with the module's full path.
std::vector<ScriptKey> registrationScript(const std::string& modulePath);

void applyRegistration(ClassRegistry& registry, const std::vector<ScriptKey>& script);
void applyRemoval(ClassRegistry& registry, const std::vector<ScriptKey>& script);

}  // namespace zk::com
