#include "lang/ZKlangutils.h"

#include <QDataStream>
#include <QSaveFile>

namespace zk {
namespace {

// A counted string: int32 length in UTF-16 code units, then the units, little-endian.
bool readCounted(QDataStream& in, QString& text) {
    qint32 length = 0;
    in >> length;
    if (in.status() != QDataStream::Ok) {
        return false;
    }
    text.clear();
    if (length <= 0) {
        return true;
    }
    // A length beyond what the device can still hold is a damaged file, not a reason to allocate.
    if (in.device() && qint64(length) * 2 > in.device()->bytesAvailable()) {
        return false;
    }
    text.resize(length);
    for (qint32 i = 0; i < length; ++i) {
        quint16 unit = 0;
        in >> unit;
        text[i] = QChar(unit);
    }
    return in.status() == QDataStream::Ok;
}

void writeCounted(QDataStream& out, const QString& text) {
    out << qint32(text.size());
    for (QChar c : text) {
        out << quint16(c.unicode());
    }
}

}  // namespace

QString languageFileBanner() {
    return QStringLiteral("Zelkar3 language file: key, English, Russian");
}

Language languageFromNumber(int number) {
    return number == 2 ? Language::Russian : Language::English;
}

bool LanguageTable::load(QIODevice& device) {
    entries_.clear();
    lastOfKey_.clear();
    droppedOnLoad_ = 0;
    QDataStream in(&device);
    in.setByteOrder(QDataStream::LittleEndian);
    QString banner;
    qint32 count = 0;
    if (!readCounted(in, banner)) {
        return false;
    }
    in >> count;
    if (in.status() != QDataStream::Ok || count < 0) {
        return false;
    }
    for (qint32 i = 0; i < count; ++i) {
        LanguageEntry entry;
        if (!readCounted(in, entry.key) || !readCounted(in, entry.english) ||
            !readCounted(in, entry.russian)) {
            entries_.clear();
            lastOfKey_.clear();
            return false;
        }
        if (entries_.size() < kCapacity) {
            add(entry);
        } else {
            ++droppedOnLoad_;
        }
    }
    return true;
}

void LanguageTable::write(QIODevice& device) const {
    QDataStream out(&device);
    out.setByteOrder(QDataStream::LittleEndian);
    writeCounted(out, languageFileBanner());
    out << qint32(entries_.size());
    for (const LanguageEntry& entry : entries_) {
        writeCounted(out, entry.key);
        writeCounted(out, entry.english);
        writeCounted(out, entry.russian);
    }
}

bool LanguageTable::save(const QString& fileName) const {
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    write(file);
    return file.commit();
}

QString LanguageTable::textOf(const LanguageEntry& entry) const {
    return language_ == Language::Russian ? entry.russian : entry.english;
}

void LanguageTable::append(const LanguageEntry& entry) {
    add(entry);
}

void LanguageTable::add(const LanguageEntry& entry) {
    if (entries_.size() < kCapacity) {
        lastOfKey_.insert(entry.key, entries_.size());
        entries_.append(entry);
    }
}

QString LanguageTable::translate(const QString& key) {
    // A control without a name has no text; it must not add an empty key to the file.
    if (key.isEmpty()) {
        return QString();
    }
    const auto found = lastOfKey_.constFind(key);
    if (found != lastOfKey_.cend()) {
        return textOf(entries_.at(*found));
    }
    // A full table takes no more keys; the file is then left as it is rather than rewritten
    // without the entries it could not hold.
    if (entries_.size() < kCapacity) {
        add(LanguageEntry{key, QString(), QString()});
        if (!save(saveFileName_) && saveFailed_) {
            saveFailed_();
        }
    }
    return QString::fromLatin1(kUnknownText);
}

QString LanguageTable::keyOfText(const QString& text) const {
    QString key;
    for (const LanguageEntry& entry : entries_) {
        if (textOf(entry) == text) {
            key = entry.key;
        }
    }
    return key;
}

LanguageTable& languageTable() {
    static LanguageTable table;
    return table;
}

QString Translate(const QString& key) {
    return languageTable().translate(key);
}

QString KeyOfText(const QString& text) {
    return languageTable().keyOfText(text);
}

}  // namespace zk
