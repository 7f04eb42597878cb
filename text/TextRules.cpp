/*
 * Text helpers that give the same result under any system locale. Case folding touches only the
 * letters A to Z, so accented letters match only themselves. Trimming and the blank test share
 * cutWhenTrimmed, so text that trims to nothing is exactly the text that counts as blank.
 */
#include "text/TextRules.h"

namespace {
inline char16_t upper(char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c; }
inline char16_t lower(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }
}

namespace TextRules {

// The result points into the caller's characters and must not outlive them.
QStringView trimmed(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && cutWhenTrimmed(text[begin].unicode()))
        ++begin;
    while (end > begin && cutWhenTrimmed(text[end - 1].unicode()))
        --end;
    return text.mid(begin, end - begin);
}

QString trimmed(const QString &text)
{
    const QStringView kept = trimmed(QStringView(text));
    // With nothing cut, the string is returned as it is and shares its data instead of being
    // copied.
    if (kept.size() == text.size())
        return text;
    return kept.toString();
}

bool isBlank(const QString &text)
{
    for (QChar c : text)
        if (!cutWhenTrimmed(c.unicode()))
            return false;
    return true;
}

QString blankControls(const QString &text)
{
    QString out = text;
    for (QChar &c : out)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char(' ');
    return out;
}

QString upperAscii(const QString &text)
{
    QString out = text;
    for (QChar &c : out)
        c = QChar(upper(c.unicode()));
    return out;
}

QString lowerAscii(const QString &text)
{
    QString out = text;
    for (QChar &c : out)
        c = QChar(lower(c.unicode()));
    return out;
}

// Orders by upper-cased code units, and a prefix comes first: "ab" equals "AB" and precedes "ABC".
int compareSorted(const QString &a, const QString &b)
{
    const int n = qMin(a.size(), b.size());
    const QChar *pa = a.constData();
    const QChar *pb = b.constData();
    for (int i = 0; i < n; ++i) {
        const char16_t ca = upper(pa[i].unicode());
        const char16_t cb = upper(pb[i].unicode());
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool containsFolded(const QString &haystack, const QString &needle)
{
    const int n = needle.size();
    const int h = haystack.size();
    if (n == 0 || n > h)
        return false;
    const QChar *ph = haystack.constData();
    const QChar *pn = needle.constData();
    // Only the haystack is folded, so needle must already be in lower case: "ross" is found in
    // "Rossi", "ROSS" is not. An empty needle matches nothing.
    const char16_t first = pn[0].unicode();
    for (int i = 0; i + n <= h; ++i) {
        if (lower(ph[i].unicode()) != first)
            continue;
        int j = 1;
        while (j < n && lower(ph[i + j].unicode()) == pn[j].unicode())
            ++j;
        if (j == n)
            return true;
    }
    return false;
}

}
