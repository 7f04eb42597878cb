#pragma once
#include <QString>
#include <QStringView>

#include <type_traits>

// The program's text rules: what "trimmed", "upper case" and "sorted" mean.
namespace TextRules {
// Cuts every character with code U+0020 or lower from both ends.
QString trimmed(const QString &text);
// The same on a view, for code that must not copy a field.
QStringView trimmed(QStringView text);
// What trimmed cuts: a code of U+0020 or lower. Windows-1252 keeps bytes up
// to 0x20 as those very characters, so trimming a stored field's bytes by it
// trims its text.
constexpr bool cutWhenTrimmed(unsigned code) { return code <= 0x20; }
// The same rule on code units of any width (UTF-16, or a single-byte code
// page that keeps the codes up to 0x20 as those characters): narrows
// [*begin, *end) to what trimming leaves.
template <typename Unit>
void trimBounds(const Unit *text, int *begin, int *end)
{
    using Code = std::make_unsigned_t<Unit>;
    while (*begin < *end && cutWhenTrimmed(Code(text[*begin])))
        ++*begin;
    while (*end > *begin && cutWhenTrimmed(Code(text[*end - 1])))
        --*end;
}
bool isBlank(const QString &text);
// Every control character (codes below 32 and 127) replaced by a blank: text
// from outside the keyboard as a single-line field can hold it.
QString blankControls(const QString &text);
// Only a-z and A-Z change case; accented letters keep theirs.
QString upperAscii(const QString &text);
QString lowerAscii(const QString &text);
// The order of sorted lists: a-z count as A-Z, every other character by its
// UTF-16 code, and a text comes before a longer one that begins with it.
int compareSorted(const QString &a, const QString &b);
inline bool lessSorted(const QString &a, const QString &b) { return compareSorted(a, b) < 0; }
// Substring test with a-z/A-Z folded, as the search filters and find use it.
bool containsFolded(const QString &haystack, const QString &needleLowered);
}
