#pragma once

#include <QHash>
#include <QIODevice>
#include <QString>
#include <QVector>
#include <functional>

namespace zk {

// One row of the language table: a key and its text in each of the two languages.
struct LanguageEntry {
    QString key;
    QString english;
    QString russian;
};

enum class Language { English = 1, Russian = 2 };

// The in-memory language table behind every text the server shows. Unknown keys are appended
// and the file is rewritten at once, so that a translator finds every key the program asked for.
class LanguageTable {
public:
    // Room for every key the program uses and those translators add; past it, loading drops
    // entries and unknown keys are no longer appended, so the table is never overrun.
    static constexpr int kCapacity = 1000;
    static constexpr const char* kUnknownText = "_unknown_";

    // Reads a whole table; false (with the table left empty) when the stream ends early or a
    // count is absurd. Entries past the capacity are read and dropped.
    bool load(QIODevice& in);
    // Writes the table beside `fileName` and renames it into place, so that a reader never sees
    // a half-written file. Returns false when the file cannot be written.
    bool save(const QString& fileName) const;
    void write(QIODevice& out) const;

    QString translate(const QString& key);
    QString keyOfText(const QString& text) const;

    void setLanguage(Language language) { language_ = language; }
    Language language() const { return language_; }
    void setSaveFileName(const QString& fileName) { saveFileName_ = fileName; }
    // Called when rewriting the file after an append fails; the program shows its error box.
    void setSaveFailedHandler(std::function<void()> handler) { saveFailed_ = std::move(handler); }

    void append(const LanguageEntry& entry);
    const QVector<LanguageEntry>& entries() const { return entries_; }
    int droppedOnLoad() const { return droppedOnLoad_; }

private:
    QString textOf(const LanguageEntry& entry) const;
    // Keeps the entry unless the table is full.
    void add(const LanguageEntry& entry);

    QVector<LanguageEntry> entries_;
    // Where each key's last entry is: with duplicate keys the last one wins, and the tick
    // translates for every computer, so a key is not looked for row by row.
    QHash<QString, qsizetype> lastOfKey_;
    Language language_ = Language::English;
    QString saveFileName_ = QStringLiteral("ZKServer.lng");
    std::function<void()> saveFailed_;
    int droppedOnLoad_ = 0;
};

// The banner that opens every language file we write; readers skip it.
QString languageFileBanner();

// Language number as stored in the per-user settings; anything but 1 or 2 reads as English.
Language languageFromNumber(int number);

// The program-wide table used by Translate and KeyOfText.
LanguageTable& languageTable();
QString Translate(const QString& key);
// The same for the program's own fixed keys.
inline QString Translate(const char* key) {
    return Translate(QLatin1String(key));
}
QString KeyOfText(const QString& text);

}  // namespace zk
