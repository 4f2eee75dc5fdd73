#pragma once

#include <QStringList>

namespace zk {

// Process names killed on a club computer after a session: ordered, without duplicates, stored
// in the club's key/value store as one text with "/" between the names.
class TTasksTemplate {
public:
    void parse(const QString& stored);
    QString joined() const { return names_.join(u'/'); }

    bool add(const QString& name);     // false when already present
    bool remove(const QString& name);  // false when absent
    const QStringList& names() const { return names_; }

private:
    QStringList names_;
};

}  // namespace zk
