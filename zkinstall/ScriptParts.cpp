/*
 * Splits a deciphered install script, read line by line from a ScriptReader, into parts opened by
 * "--zk:" marker lines, and each part into batches through a BatchCollector. partOfMarker turns a
 * marker line into a part. checkOrder then checks it against the part before it, and only then is
 * it appended. Lines that come before any marker form one Whole part. Each step part gets a
 * SHA-256 over its own lines, finished when the next marker or the end of the script arrives.
 */
#include "zkinstall/ScriptParts.h"

#include "zkinstall/InstallError.h"
#include "zkinstall/ScriptReader.h"

#include <QCryptographicHash>
#include <QRegularExpression>

namespace zk::install {
namespace {

// Any line that begins with these bytes is taken as a marker, so a script line of this shape
// cannot be plain SQL.
constexpr QByteArrayView kMarker("--zk:");
// For example "0012_add_rates": four digits, an underscore, then lowercase letters, digits and
// underscores.
const QRegularExpression kStepName(QStringLiteral("^[0-9]{4}_[a-z0-9_]+$"));

ScriptPart partOfMarker(const QByteArray& line, int lineNumber) {
    const QString directive = QString::fromUtf8(line.mid(kMarker.size())).trimmed();
    if (directive == QLatin1String("baseline")) {
        return {ScriptPart::Kind::Baseline, {}, {}, {}};
    }
    if (directive == QLatin1String("functions")) {
        return {ScriptPart::Kind::Functions, {}, {}, {}};
    }
    // The text after the first space, trimmed: "step 0012_add_rates" gives "0012_add_rates". Any
    // further word makes the anchored pattern fail.
    const QString stepName = directive.section(u' ', 1).trimmed();
    if (directive.startsWith(QLatin1String("step ")) && kStepName.match(stepName).hasMatch()) {
        return {ScriptPart::Kind::Step, stepName, {}, {}};
    }
    throw InstallError(QStringLiteral("Line %1 of the script is not a part marker this "
                                      "installer knows: %2")
                           .arg(lineNumber)
                           .arg(QString::fromUtf8(line)));
}

// Baseline first, steps in ascending order, functions last, each part at most once.
void checkOrder(const QList<ScriptPart>& parts, const ScriptPart& next, int lineNumber) {
    const auto fail = [&](const QString& why) {
        throw InstallError(QStringLiteral("Line %1 of the script: %2").arg(lineNumber).arg(why));
    };
    // The first marker has nothing to compare with, so any kind may open the script.
    if (parts.isEmpty()) {
        return;
    }
    const ScriptPart& last = parts.last();
    // A Whole part exists only when lines came before the first marker, so any marker after it
    // fails.
    if (last.kind == ScriptPart::Kind::Whole) {
        fail(QStringLiteral("script lines come before the first part marker."));
    }
    if (next.kind == ScriptPart::Kind::Baseline) {
        fail(QStringLiteral("the baseline must be the first part."));
    }
    if (last.kind == ScriptPart::Kind::Functions) {
        fail(QStringLiteral("the functions must be the last part."));
    }
    // Names compare as strings, and the four-digit prefix makes that numeric order. Equal names
    // fail too, so "0003_a" cannot follow "0003_a".
    if (next.kind == ScriptPart::Kind::Step && last.kind == ScriptPart::Kind::Step &&
        next.name <= last.name) {
        fail(QStringLiteral("upgrade step %1 comes after step %2; steps run in ascending order.")
                 .arg(next.name, last.name));
    }
}

}  // namespace

ScriptParts readScriptParts(ScriptReader& reader) {
    ScriptParts script;
    BatchCollector collector;
    QCryptographicHash stepHash(QCryptographicHash::Sha256);
    // Resets the hash in every case, so lines of a baseline, functions or Whole part never feed
    // into the next step's checksum.
    const auto finishStep = [&] {
        if (!script.parts.isEmpty() && script.parts.last().kind == ScriptPart::Kind::Step) {
            script.parts.last().checksum = stepHash.result().toHex();
        }
        stepHash.reset();
    };
    while (const std::optional<QByteArray> line = reader.nextLine()) {
        if (line->startsWith(kMarker)) {
            // A marker here would split one batch across two parts.
            if (collector.hasUnfinishedBatch()) {
                throw InstallError(QStringLiteral("Line %1 of the script begins a new part, but "
                                                  "the lines before it are not ended by GO.")
                                       .arg(reader.lineNumber()));
            }
            ScriptPart part = partOfMarker(*line, reader.lineNumber());
            checkOrder(script.parts, part, reader.lineNumber());
            // Must run before the append, because it reads parts.last(), which is still the
            // previous part.
            finishStep();
            script.parts.append(std::move(part));
            continue;
        }
        if (script.parts.isEmpty()) {
            script.parts.append(ScriptPart{});
        }
        // The marker line itself is not hashed. Each line is hashed followed by "\n".
        stepHash.addData(*line);
        stepHash.addData("\n");
        // The collector hands back a batch only when this line completes one. The batch goes to
        // the part being read.
        if (std::optional<ScriptBatch> batch = collector.take(*line, reader.lineNumber())) {
            script.parts.last().batches.append(std::move(*batch));
        }
    }
    finishStep();
    // Trailing lines without GO are recorded rather than thrown.
    script.unfinishedBatch = collector.hasUnfinishedBatch();
    return script;
}

// False for an empty script and for one whose lines began before any marker.
bool isMarkedScript(const ScriptParts& script) {
    return !script.parts.isEmpty() && script.parts.first().kind != ScriptPart::Kind::Whole;
}

}  // namespace zk::install
