/*
 * Reads and changes settings files as lists of text lines. Reading decodes the file and lets
 * lookup scan for the section and then the key; writing decodes it, has applyWrites edit the lines
 * and replaces the file with the result. Both directions share splitLines, sectionOf, keyOf and
 * sameName, so a line that can be read is also the line that gets replaced. lookup and applyWrites
 * touch no file and can be tested on strings.
 */
#include "text/IniProfile.h"

#include "text/Cp1252.h"
#include "platform/Errors.h"
#include "platform/FaultInjection.h"
#include "platform/FileSystem.h"
#include "text/TextRules.h"

#include <QStringList>

namespace {

QStringList splitLines(const QString &content)
{
    QString text = content;
    // CRLF goes first; otherwise the next replacement would turn each pair into two line ends and
    // add blank lines. The empty piece after a final line end is dropped below, so "a\r\nb\r\n"
    // gives two lines.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool sameName(const QString &a, const QString &b)
{
    return TextRules::compareSorted(TextRules::trimmed(a), TextRules::trimmed(b)) == 0;
}

// The section name of a header line, or a null string when it is not one.
QString sectionOf(const QString &line)
{
    const QString t = TextRules::trimmed(line);
    if (!t.startsWith(QLatin1Char('[')))
        return QString();
    const int close = t.indexOf(QLatin1Char(']'));
    const QString name = close < 0 ? t.mid(1) : t.mid(1, close - 1);
    // "[]" is a header with an empty name, so it must not come back null, which means "no header".
    // A missing bracket is tolerated: "[abc" gives "abc".
    return name.isNull() ? QString(QLatin1String("")) : name;
}

bool keyOf(const QString &line, QString *key, QString *value)
{
    // The first equals sign separates, so "a=b=c" has the key "a" and the value "b=c".
    const int eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return false;
    *key = TextRules::trimmed(line.left(eq));
    if (value)
        *value = line.mid(eq + 1);
    return true;
}

QString unquote(const QString &raw)
{
    // Trimming comes before the quotes are removed, so blanks inside them survive: a quoted " x "
    // keeps both. The length limit applies last and does not count the quotes.
    QString v = TextRules::trimmed(raw);
    if (v.size() >= 2) {
        const QChar q = v.front();
        if ((q == QLatin1Char('"') || q == QLatin1Char('\'')) && v.back() == q)
            v = v.mid(1, v.size() - 2);
    }
    return v.left(IniProfile::kMaxValueLength);
}

}

namespace IniProfile {

QString lookup(const QString &content, const QString &section, const QString &key)
{
    bool inSection = false;
    // The first match wins. A section that appears twice is searched in both places, in file
    // order.
    for (const QString &line : splitLines(content)) {
        const QString s = sectionOf(line);
        if (!s.isNull()) {
            inSection = sameName(s, section);
            continue;
        }
        QString k, v;
        if (inSection && keyOf(line, &k, &v) && sameName(k, key))
            return unquote(v);
    }
    return QString(QLatin1String(""));
}

QString readString(const QString &path, const QString &section, const QString &key)
{
    QByteArray bytes;
    if (!FileSystem::readAll(path, &bytes))
        return QString(QLatin1String(""));
    return lookup(Cp1252::decode(bytes), section, key);
}

QString applyWrites(const QString &original, const QString &section,
                    const QList<QPair<QString, QString>> &keyValues)
{
    QStringList lines = splitLines(original);
    // The lines are scanned anew for each pair, because an insertion shifts the indexes and a
    // section created for one pair must be found by the next.
    for (const auto &kv : keyValues) {
        const QString newLine = kv.first + QLatin1Char('=') + kv.second;
        int sectionLine = -1;
        int lastKeyLine = -1;
        int keyLine = -1;
        bool inSection = false;
        for (int i = 0; i < lines.size(); ++i) {
            const QString s = sectionOf(lines.at(i));
            if (!s.isNull()) {
                if (inSection)
                    break;
                inSection = sameName(s, section);
                if (inSection) {
                    sectionLine = i;
                    lastKeyLine = i;
                }
                continue;
            }
            if (!inSection)
                continue;
            QString k;
            // Blank lines do not move the insertion point, so a new key lands before the gap that
            // separates the next section. With "[A]", "x=1", "", "[B]" it goes in at index 2,
            // right after "x=1".
            if (!TextRules::isBlank(lines.at(i)))
                lastKeyLine = i;
            if (keyOf(lines.at(i), &k, nullptr) && sameName(k, kv.first)) {
                keyLine = i;
                break;
            }
        }
        if (keyLine >= 0) {
            lines[keyLine] = newLine;
        } else if (sectionLine >= 0) {
            lines.insert(lastKeyLine + 1, newLine);
        } else {
            if (!lines.isEmpty() && !TextRules::isBlank(lines.last()))
                lines.append(QString());
            lines.append(QLatin1Char('[') + section + QLatin1Char(']'));
            lines.append(newLine);
        }
    }
    QString out;
    for (const QString &line : lines)
        out += line + QLatin1String("\r\n");
    return out;
}

void writeStrings(const QString &path, const QString &section,
                  const QList<QPair<QString, QString>> &keyValues)
{
    // A line break would end the value and start lines of its own.
    for (const auto &kv : keyValues)
        for (const QString &text : {section, kv.first, kv.second})
            if (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')))
                throw IoError(QStringLiteral("Il valore di %1 contiene un a capo e non pu\u00F2 essere scritto.")
                                  .arg(TextRules::blankControls(kv.first)));
    QByteArray bytes;
    FileSystem::readAll(path, &bytes);
    // Decoding gives each byte a character that encodes back to the same byte, so untouched lines
    // keep their content; line ends become CRLF.
    const QString content = applyWrites(Cp1252::decode(bytes), section, keyValues);
    QString error = QStringLiteral("Scrittura non riuscita");
    // An injected fault skips the write altogether, leaving the file as it was and the default
    // text in error.
    if (FaultInjection::fails(FaultInjection::IniWrite)
        || !FileSystem::writeAtomically(path, Cp1252::encode(content), &error))
        throw IoError(error);
}

void writeString(const QString &path, const QString &section, const QString &key,
                 const QString &value)
{
    writeStrings(path, section, {qMakePair(key, value)});
}

}
