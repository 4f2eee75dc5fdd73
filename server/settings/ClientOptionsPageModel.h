#pragma once

#include "options/TOptions.h"

#include <QString>

#include <functional>
#include <optional>

namespace zk {

class Gateway;

// The options of the club client program and the server's automatic task kill, edited in the
// running server's own records. After every change the options the page changed are stored,
// each over what the page read of it.
class ClientOptionsPageModel {
public:
    // A typed number: the value stored, and the text the field must show instead of what was
    // typed, when it was out of range.
    struct Number {
        int value;
        std::optional<QString> shown;
        friend bool operator==(const Number&, const Number&) = default;
    };
    enum class Voice { None, English, Russian };

    ClientOptionsPageModel(Gateway& gateway, TOptions& options, ToptClientType& client)
        : gateway_(gateway), options_(options), client_(client) {}

    // What the page edits: the club client's options and the server's automatic task kill.
    struct Draft {
        ToptClientType client;
        bool autoKill = true;
        qint32 autoKillMinutes = 0;
    };

    // Reads the client options and the task kill from the store into the running records.
    void load();
    // Applies one change to a copy of the running options and stores what differs from what the
    // page read; the running options take it only once the store has, so a refused write
    // (DbError; changedSinceRead when an option changed since it was read) changes nothing.
    void change(const std::function<void(Draft&)>& edit);
    // Stores the running options where they differ from what the page read.
    void store();

    // Minutes until an idle computer locks: 10 when no number, or not above 0.
    static Number autoBlockMinutes(const QString& typed);
    // Seconds before a stopped client restarts: 30 when no number or below 0.
    static Number autoRestartSeconds(const QString& typed);
    // Minutes after a session until its tasks are killed: 2 when no number, 0 below 0.
    static Number autoKillMinutes(const QString& typed);

    // The sound setting: "0" off, "1" English, "2" Russian.
    static QString soundsValue(bool on, Voice voice);
    static Voice voiceOf(const QString& sounds);
    // The voice after the manager changed the sound controls: while sounds are on a voice is
    // always chosen, English when none was.
    static Voice voiceAfterChange(bool on, bool russian, bool english);
    // The shell list's entry for a stored shell mode; -1 for a mode it does not list.
    static int shellEntry(const QString& mode);
    static QString shellMode(int entry);

private:
    Draft running() const;
    void write(const Draft& draft);

    Gateway& gateway_;
    TOptions& options_;
    ToptClientType& client_;
    ShownTexts shown_;
};

}  // namespace zk
