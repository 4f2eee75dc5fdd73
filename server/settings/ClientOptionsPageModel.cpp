/*
 * Edits the club client's options and the server's automatic task kill (the switch and its
 * minutes), working on references to the running records and on `shown_`, the texts the page last
 * read. `load` fills `shown_` and the running records. `change` copies the running values into a
 * `Draft`, lets the caller edit it, and writes it. Only then does it copy the draft back, so a
 * throwing write leaves the running records as they were. The static helpers turn typed text into
 * bounded numbers, map the sound setting to voices and back, and map shell modes to list entries.
 */
#include "settings/ClientOptionsPageModel.h"

#include "base/zkcommon.h"
#include "gateway/Gateway.h"
#include "options/Store.h"
#include "options/TOptions.h"

namespace zk {
namespace {

// The index is the shell list's entry: 0 is "unknown" and 1 is "runpad". `shellMode` falls back to
// entry 0.
const QString kShellModes[] = {QStringLiteral("unknown"), QStringLiteral("runpad")};

}  // namespace

void ClientOptionsPageModel::load() {
    shown_.clear();
    // `shown_` was cleared first so it holds only what this load read. The `Store` below reads
    // through the same record.
    LoadClientOptions(gateway_, client_, &shown_);
    Store values(gateway_, &shown_);
    options_.TasksTemplateAutoKillMins = qint32(values.read(store::kTasksTemplateAutoKillMins));
    options_.TasksTemplateAutoKill = values.read(store::kTasksTemplateAutoKill);
}

ClientOptionsPageModel::Draft ClientOptionsPageModel::running() const {
    return {client_, options_.TasksTemplateAutoKill, options_.TasksTemplateAutoKillMins};
}

void ClientOptionsPageModel::write(const Draft& draft) {
    // Both writes go through `shown_`, so each is made over the text the page read for that
    // option.
    SaveClientOptions(gateway_, draft.client, &shown_);
    Store values(gateway_, &shown_);
    values.write(store::kTasksTemplateAutoKillMins, QString::number(draft.autoKillMinutes));
    values.write(store::kTasksTemplateAutoKill, draft.autoKill);
}

void ClientOptionsPageModel::change(const std::function<void(Draft&)>& edit) {
    // The draft starts from the running values, so an edit changes only the fields it touches.
    Draft draft = running();
    edit(draft);
    write(draft);
    // These lines are reached only when `write` returned; a throw skips them and the running
    // records keep their old values.
    client_ = draft.client;
    options_.TasksTemplateAutoKill = draft.autoKill;
    options_.TasksTemplateAutoKillMins = draft.autoKillMinutes;
}

void ClientOptionsPageModel::store() {
    // A page that was never shown has nothing to store.
    if (!shown_.isEmpty()) {
        write(running());
    }
}

ClientOptionsPageModel::Number ClientOptionsPageModel::autoBlockMinutes(const QString& typed) {
    // For example, "15" gives {15, none}. "0" or "-5" gives {10, "10"}, so the field shows 10.
    const int value = integerOr(typed, 10);
    // Locking a computer after no minutes at all, or after minus some, is never meant.
    if (value <= 0) {
        return {10, QStringLiteral("10")};
    }
    return {value, std::nullopt};
}

ClientOptionsPageModel::Number ClientOptionsPageModel::autoRestartSeconds(const QString& typed) {
    // Zero is kept here, unlike the lock minutes; for example, "-1" gives {30, "30"}.
    const int value = integerOr(typed, 30);
    if (value < 0) {
        return {30, QStringLiteral("30")};
    }
    return {value, std::nullopt};
}

ClientOptionsPageModel::Number ClientOptionsPageModel::autoKillMinutes(const QString& typed) {
    // The fallback for no number is 2, but a negative becomes 0: "-3" gives {0, "0"}.
    const int value = integerOr(typed, 2);
    if (value < 0) {
        return {0, QStringLiteral("0")};
    }
    return {value, std::nullopt};
}

QString ClientOptionsPageModel::soundsValue(bool on, Voice voice) {
    if (!on) {
        return QStringLiteral("0");
    }
    // When sounds are on, any voice other than Russian yields "1", including `None`.
    return voice == Voice::Russian ? QStringLiteral("2") : QStringLiteral("1");
}

ClientOptionsPageModel::Voice ClientOptionsPageModel::voiceOf(const QString& sounds) {
    // Only the exact one-character texts "2" and "1" match; "", "0" or "12" give `None`.
    if (sounds == u'2') {
        return Voice::Russian;
    }
    return sounds == u'1' ? Voice::English : Voice::None;
}

ClientOptionsPageModel::Voice ClientOptionsPageModel::voiceAfterChange(bool on, bool russian,
                                                                       bool english) {
    if (russian) {
        return Voice::Russian;
    }
    // Russian wins when both boxes are set. Sounds on with neither box set gives English.
    return english || on ? Voice::English : Voice::None;
}

int ClientOptionsPageModel::shellEntry(const QString& mode) {
    for (int i = 0; i < int(std::size(kShellModes)); ++i) {
        if (kShellModes[i] == mode) {
            return i;
        }
    }
    return -1;
}

QString ClientOptionsPageModel::shellMode(int entry) {
    return entry >= 0 && entry < int(std::size(kShellModes)) ? kShellModes[entry] : kShellModes[0];
}

}  // namespace zk
