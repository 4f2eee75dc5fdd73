#pragma once

#include <QString>

namespace zk {

class Gateway;

// The club key of the signed link, as the management keeps it from the computers page. The key is
// never shown: it goes straight into a file that only its owner can read, from which it is copied
// into the settings of the club computers and the gateway. Other logins may not touch it; the
// database refuses them.
class ClubKeyModel {
public:
    explicit ClubKeyModel(Gateway& gateway) : gateway_(gateway) {}

    // Whether the club has a key; throws DbError for a login that may not know.
    bool isSet();
    // Makes a new key in place of the old one and writes it into the file at `path`, created
    // readable by its owner only. Throws DbError, or std::runtime_error when the file cannot be
    // written (the new key then stays: save it again).
    void makeInto(const QString& path);
    // Writes the current key into the file at `path`, as makeInto does.
    void saveInto(const QString& path);
    // Forgets the key: desks send unsigned from their next logon.
    void drop();

private:
    static void write(const QString& key, const QString& path);

    Gateway& gateway_;
};

}  // namespace zk
