#pragma once

#include <QProcess>
#include <QString>

namespace zk::cl::test {

// A virtual X display of its own for one club computer, stopped with the object. Every club
// computer gets one, since the input lock takes the whole display's keyboard.
class XDisplay {
public:
    XDisplay();
    ~XDisplay();
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;

    // Empty when the display runs.
    QString error() const { return error_; }
    QString name() const { return name_; }  // ":7"

    // Runs xdotool against this display; its standard output, trimmed. Fails the caller's
    // check through `ok` when xdotool cannot run.
    QString xdotool(const QStringList& arguments, bool* ok = nullptr) const;
    // The ids of the visible windows whose title matches `title` exactly.
    QStringList visibleWindows(const QString& title) const;
    // Saves the screen as a PNG (for people, not for checks); false when that failed.
    bool screenshot(const QString& path) const;

private:
    QProcess server_;
    QString name_;
    QString error_;
};

}  // namespace zk::cl::test
