/*
 * Lists, copies and imports backups on behalf of any archive store, leaning on the zip reading
 * code and on the virtual methods a concrete store supplies. Import finds a free name through
 * esiste and hands the restore to ripristinaBackup; listing and copying judge a backup by
 * LetturaBackup::esamina. No state is kept between calls.
 */
#include "archive/DepositoArchivi.h"

#include "backup/Conservazione.h"
#include "backup/LetturaBackup.h"
#include "backup/Ripristino.h"
#include "platform/FileSystem.h"

#include <QFileInfo>

QString DepositoArchivi::importaBackup(const QString &zip, int conservati, const Ripristino::Scelte &scelte,
                                       Ripristino::Resoconto *resoconto)
{
    QString errore;
    ContenutoBackup contenuto;
    if (!LetturaBackup::esamina(zip, &contenuto, &errore))
        throw IoError(errore);
    QString nome = contenuto.archivio;
    // Each try is built from the backup's own name, not from the previous try: with "Mensa" and
    // "Mensa (2)" taken, k reaches 3 and gives "Mensa (3)".
    for (int k = 2; esiste(nome); ++k)
        nome = contenuto.archivio + QStringLiteral(" (%1)").arg(k);
    ripristinaBackup(zip, nome, conservati, scelte, resoconto);
    return nome;
}

Ripristino::Interrotti DepositoArchivi::completaRipristiniInterrotti() { return {}; }

QList<VoceBackup> DepositoArchivi::elencoBackup(const QString &nome)
{
    QList<VoceBackup> out;
    const QList<Conservazione::Backup> backups = Conservazione::elenco(nome);
    // Walking Conservazione::elenco from its end is what puts the newest first.
    for (auto it = backups.crbegin(); it != backups.crend(); ++it) {
        VoceBackup v;
        v.backup = it->percorso;
        v.file = it->file;
        v.quando = it->quando;
        v.dimensione = it->dimensione;
        ContenutoBackup contenuto;
        // An unreadable backup stays in the list with schede at -1; the reason is dropped, as no
        // error text is asked for.
        if (LetturaBackup::esamina(it->percorso, &contenuto, nullptr))
            v.schede = int(contenuto.schede);
        out.append(v);
    }
    return out;
}

QStringList DepositoArchivi::archiviConBackup() { return Conservazione::archiviConBackup(); }

namespace {
QString copiaIn(const QString &backup, const QString &cartella)
{
    return cartella + QLatin1Char('/') + QFileInfo(backup).fileName();
}
}

bool DepositoArchivi::copiaBackupPresente(const QString &backup, const QString &cartella)
{
    return FileSystem::exists(copiaIn(backup, cartella));
}

DepositoArchivi::CopiaBackup DepositoArchivi::copiaBackup(const QString &backup, const QString &cartella,
                                                          QString *errore)
{
    const QString destinazione = copiaIn(backup, cartella);
    if (!FileSystem::copyAtomically(backup, destinazione, errore))
        return CopiaBackup::NonFatta;
    ContenutoBackup contenuto;
    // The copy is examined rather than the source, so damage done while copying shows too. The
    // removal gets nullptr, which leaves esamina's reason in *errore.
    if (!LetturaBackup::esamina(destinazione, &contenuto, errore)) {
        FileSystem::removeFile(destinazione, nullptr);
        return CopiaBackup::Illeggibile;
    }
    return CopiaBackup::Fatta;
}
