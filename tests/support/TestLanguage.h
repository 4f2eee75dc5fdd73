#pragma once

namespace zk::test {

// Loads the built language file into the program's table, and sends the file rewrites that
// unknown keys cause to a temporary folder instead of the working folder.
bool loadTestLanguage();

}  // namespace zk::test
