/*
 * The getters hand their key and a built-in default to setting(), which looks the key up in the
 * program's configuration file and falls back on the default when the trimmed value is empty. The
 * numeric and yes/no getters then parse that text and settle on a fixed answer when it is
 * unusable. Nothing is kept here between calls.
 */
#include "program/ProgramSettings.h"

#include "program/BuildSettings.h"
#include "text/Cp1252.h"
#include "text/IniProfile.h"
#include "platform/ProgramFolder.h"
#include "text/TextRules.h"

namespace {
QString setting(const char *key, const char *builtIn)
{
    const QString value = TextRules::trimmed(IniProfile::readString(
        ProgramSettings::fileName(), QStringLiteral("Impostazioni"), QString::fromLatin1(key)));
    return value.isEmpty() ? QString::fromUtf8(builtIn) : value;
}
}

namespace ProgramSettings {

QString fileName() { return ProgramFolder::path() + QStringLiteral("Velmora.cfg"); }

QString messagingSendPage() { return setting("PaginaInvioMessaggi", VELMORA_WHATSAPP_SEND); }

QString makerSite() { return setting("SitoWeb", VELMORA_MAKER_SITE); }

QString makerEmail() { return setting("Email", VELMORA_MAKER_EMAIL); }

bool codiceVerifica()
{
    QString value = setting("CodiceVerifica", "0");
    // The file is read as Windows-1252; an editor may have saved it as UTF-8.
    const QString utf8 = QString::fromUtf8(Cp1252::encode(value));
    // "Sì" saved as UTF-8 arrives as "SÃ¬"; encoding it back restores the original bytes, which
    // decode correctly. A real Windows-1252 "ì" is no valid UTF-8, so the value stays as read.
    if (!utf8.contains(QChar::ReplacementCharacter))
        value = utf8;
    value = value.toLower();
    for (const char *on : {"1", "s\u00EC", "si", "vero", "true", "on"})
        if (value == QString::fromUtf8(on))
            return true;
    return false;
}

int backupsKept()
{
    bool ok = false;
    const int n = setting("BackupConservati", "20").toInt(&ok);
    return ok && n >= 1 ? n : 20;
}

int expiringDays()
{
    bool ok = false;
    const int days = setting("GiorniScadenza", "30").toInt(&ok);
    // Zero is accepted here, while 3651 gives 30.
    return ok && days >= 0 && days <= 3650 ? days : 30;
}

}
