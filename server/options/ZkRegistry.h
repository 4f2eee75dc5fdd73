#pragma once

#include <QString>

namespace zk {

// The per-user settings of this workstation (language, remembered logons, help flags), kept in
// an INI file. Like the registry key it stands for, the file is created only by the logon dialog;
// until then writes do nothing and reads give the empty text or -1.
class ZkRegistry {
public:
    // $XDG_CONFIG_HOME/Zelkar3/Zelkar3.conf (or ~/.config/...).
    static QString defaultPath();

    explicit ZkRegistry(QString path = defaultPath()) : path_(std::move(path)) {}

    const QString& path() const { return path_; }
    bool exists() const;
    void create();  // the logon dialog's "open, creating it if needed"

    void RegWriteString(const QString& name, const QString& value);
    QString RegReadString(const QString& name) const;
    void RegWriteInteger(const QString& name, int value);
    int RegReadInteger(const QString& name) const;

private:
    QString path_;
};

}  // namespace zk
