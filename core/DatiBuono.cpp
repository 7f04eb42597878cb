#include "core/DatiBuono.h"

#include "platform/Errors.h"
#include "platform/FileLock.h"
#include "text/IniProfile.h"
#include "platform/ProgramFolder.h"
#include "text/TextRules.h"

#include <QFile>

namespace {
const QString kSection = QStringLiteral("Dati Buono");
}

QString FileDatiBuono(const QString &nomeArchivio)
{
    return ProgramFolder::path() + TextRules::trimmed(nomeArchivio) + QStringLiteral(".ini");
}

DatiBuono LeggiDatiBuono(const QString &path)
{
    DatiBuono d;
    d.inizio = IniProfile::readString(path, kSection, QStringLiteral("Inizio"));
    d.scadenza = IniProfile::readString(path, kSection, QStringLiteral("Scadenza"));
    d.valore = IniProfile::readString(path, kSection, QStringLiteral("Valore"));
    d.luogo = IniProfile::readString(path, kSection, QStringLiteral("Luogo"));
    d.condizioni = IniProfile::readString(path, kSection, QStringLiteral("Condizioni"));
    return d;
}

void ScriviDatiBuono(const QString &path, const DatiBuono &dati)
{
    // The file also holds the archive's verification identifier, made under
    // this lock of the folder (verifica/ChiaveVerifica): a copy of the file
    // read before it was made and written back after would drop it, and
    // the archive's printed vouchers would no longer cash.
    QFile bloccato(ProgramFolder::path() + QStringLiteral("ChiaveVerifica.lck"));
    if (!bloccato.open(QIODevice::ReadWrite))
        throw IoError(bloccato.errorString());
    const ExclusiveFileLock blocco(bloccato);
    if (!blocco.isLocked())
        throw IoError(blocco.errorString());
    // All five keys in one atomic replacement: a failure leaves the old file whole.
    IniProfile::writeStrings(path, kSection,
                             {qMakePair(QStringLiteral("Inizio"), TextRules::trimmed(dati.inizio)),
                              qMakePair(QStringLiteral("Scadenza"), TextRules::trimmed(dati.scadenza)),
                              qMakePair(QStringLiteral("Valore"), TextRules::trimmed(dati.valore)),
                              qMakePair(QStringLiteral("Luogo"), TextRules::trimmed(dati.luogo)),
                              qMakePair(QStringLiteral("Condizioni"), TextRules::trimmed(dati.condizioni))});
}

QString messaggioErroreDatiBuono(const QString &path)
{
    return QStringLiteral("Attenzione: impossibile scrivere il file dei dati predefiniti del buono pasto:\r\n\r\n")
           + path;
}
