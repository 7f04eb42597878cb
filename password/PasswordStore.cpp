/*
 * Keeps the password in an INI value, scrambled on writing and unscrambled and trimmed on reading.
 * The free functions at the end apply this to the file in the program folder.
 */
#include "password/PasswordStore.h"

#include "password/Crypt.h"
#include "text/IniProfile.h"
#include "platform/ProgramFolder.h"
#include "text/TextRules.h"

namespace PasswordStore {

QString filePath() { return ProgramFolder::path() + kFileName; }

QString LeggiPasswordFrom(const QString &path)
{
    const QString value = IniProfile::readString(path, kSection, kKey);
    return TextRules::trimmed(DecodificaPassword(value));
}

void ScriviPasswordTo(const QString &path, const QString &plain)
{
    IniProfile::writeString(path, kSection, kKey, CodificaPassword(plain));
}

QString normalised(const QString &typed) { return TextRules::trimmed(TextRules::upperAscii(typed)); }

Limit checkLimits(const QString &password)
{
    if (password.size() > kMaxLength)
        return Limit::TooLong;
    // The scrambler keeps only the low 8 bits, so U+20AC would come back as U+00AC.
    for (QChar c : password)
        if (c.unicode() > 0xFF)
            return Limit::BeyondLatin1;
    return Limit::Ok;
}

}

QString LeggiPassword() { return PasswordStore::LeggiPasswordFrom(PasswordStore::filePath()); }

void ScriviPassword(const QString &plain) { PasswordStore::ScriviPasswordTo(PasswordStore::filePath(), plain); }
