#include "backup/Ripristino.h"

#include "archive/Archivio.h"
#include "archive/LogoStore.h"
#include "backup/GiornaleRipristino.h"
#include "backup/LetturaBackup.h"
#include "backup/NomiBackup.h"
#include "backup/ScritturaBackup.h"
#include "platform/Errors.h"
#include "platform/FileSystem.h"
#include "platform/ProgramFolder.h"

#include <QFileInfo>

#include <cerrno>

namespace {

const QString kPrefisso = QStringLiteral("~ripristino-");

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

QString giornale(const QString &cartella) { return cartella + QStringLiteral("/giornale"); }
QString nuovo(const QString &cartella) { return cartella + QStringLiteral("/nuovo"); }
QString vecchio(const QString &cartella) { return cartella + QStringLiteral("/vecchio"); }

// The files of the archive nome as they are now, relative to the program folder.
QStringList insiemeAttuale(const QString &nome)
{
    const QString p = ProgramFolder::path();
    QStringList out;
    for (const QString &f : {NomiBackup::voceArchivio(nome),
                             QFileInfo(TArchivio::journalPathFor(TArchivio::pathFor(nome))).fileName(),
                             NomiBackup::voceDefaults(nome)})
        if (FileSystem::exists(p + f) || FileSystem::isSymLink(p + f))
            out.append(f);
    for (const QString &logo : FileSystem::filesWithSuffix(LogoStore::folder(), QStringLiteral(".jpg"))) {
        const QString posizione = NomiBackup::posizioneLogo(nome, logo);
        if (!posizione.isEmpty())
            out.append(NomiBackup::voceLogo(nome, posizione));
    }
    return out;
}

// Only names that belong to the archive are ever moved, whatever a journal says.
bool ammesso(const QString &nome, const QString &relativo)
{
    return relativo == NomiBackup::voceArchivio(nome)
           || relativo == QFileInfo(TArchivio::journalPathFor(TArchivio::pathFor(nome))).fileName()
           || relativo == NomiBackup::voceDefaults(nome) || !NomiBackup::posizioneVoceLogo(nome, relativo).isEmpty();
}

bool sposta(const QString &da, const QString &a, QString *error)
{
    if (!FileSystem::makePath(QFileInfo(a).absolutePath()))
        return fail(error, SystemErrors::lastText());
    return FileSystem::replaceFile(da, a, error);
}

void sincronizza(const QString &cartella)
{
    FileSystem::syncFolder(ProgramFolder::path());
    FileSystem::syncFolder(LogoStore::folder());
    FileSystem::syncFolder(cartella);
}

// Steps 4 and 5; each step is skipped when it was already done.
bool applica(const QString &cartella, const GiornaleRipristino &g, QString *error)
{
    const QString p = ProgramFolder::path();
    for (const QString &f : g.vecchi + g.nuovi)
        if (!ammesso(g.archivio, f))
            return fail(error, QStringLiteral("Giornale di ripristino non valido."));
    bool iniziato = false;
    for (const QString &n : g.nuovi)
        iniziato = iniziato || !FileSystem::exists(nuovo(cartella) + QLatin1Char('/') + n);
    if (!iniziato) {
        for (const QString &v : g.vecchi) {
            const QString qui = p + v;
            if ((FileSystem::exists(qui) || FileSystem::isSymLink(qui))
                && !sposta(qui, vecchio(cartella) + QLatin1Char('/') + v, error))
                return false;
        }
        sincronizza(cartella);
    }
    for (const QString &n : g.nuovi) {
        const QString pronto = nuovo(cartella) + QLatin1Char('/') + n;
        if (FileSystem::exists(pronto) && !sposta(pronto, p + n, error))
            return false;
    }
    sincronizza(cartella);
    FileSystem::removeFile(giornale(cartella), nullptr);
    FileSystem::syncFolder(cartella);
    FileSystem::removeFolder(cartella);
    return true;
}

}

namespace Ripristino {

QString cartellaLavoro(const QString &nome) { return ProgramFolder::path() + kPrefisso + nome; }

QStringList completaInterrotti()
{
    QStringList fatti;
    for (const QString &sub : FileSystem::subfolders(ProgramFolder::path())) {
        if (!sub.startsWith(kPrefisso))
            continue;
        const QString cartella = ProgramFolder::path() + sub;
        QByteArray bytes;
        GiornaleRipristino g;
        if (!FileSystem::exists(giornale(cartella))) {
            // Cut off before the journal: nothing of the archive was touched.
            FileSystem::removeFolder(cartella);
            continue;
        }
        // A journal that cannot be read is left alone, with everything it
        // names: guessing could only make a mix.
        if (FileSystem::readAll(giornale(cartella), &bytes) && GiornaleRipristino::decode(bytes, &g)
            && kPrefisso + g.archivio == sub && applica(cartella, g, nullptr))
            fatti.append(g.archivio);
    }
    return fatti;
}

bool ripristina(const QString &zip, const QString &nome, int conservati, QString *error)
{
    completaInterrotti();
    if (!NomiBackup::nomeArchivioValido(nome))
        return fail(error, QStringLiteral("Nome di archivio non valido."));
    ContenutoBackup contenuto;
    if (!LetturaBackup::esamina(zip, &contenuto, error))
        return false;
    const QString cartella = cartellaLavoro(nome);
    if (FileSystem::exists(cartella))
        return fail(error, QStringLiteral("Un ripristino precedente di questo archivio non \u00E8 stato completato."));

    if (FileSystem::isFile(TArchivio::pathFor(nome))) {
        QString why;
        if (ScritturaBackup::esegui(nome, conservati, &why, zip).isEmpty())
            return fail(error, QStringLiteral("Non \u00E8 stato possibile salvare prima lo stato attuale "
                                              "dell'archivio, che resta com'era.\r\n\r\n")
                                   + why);
    }
    const qint64 libero = FileSystem::freeBytes(ProgramFolder::path());
    if (libero >= 0 && libero < contenuto.totale() + 1024 * 1024)
        return fail(error, SystemErrors::text(ENOSPC));

    if (!FileSystem::makePath(nuovo(cartella)))
        return fail(error, SystemErrors::lastText());
    GiornaleRipristino g;
    g.archivio = nome;
    for (const ContenutoBackup::Voce &v : contenuto.voci)
        g.nuovi.append(LetturaBackup::destinazione(contenuto, v.nome, nome));
    QString why;
    if (!LetturaBackup::estrai(zip, contenuto, nuovo(cartella), nome, &why)) {
        FileSystem::removeFolder(cartella);
        return fail(error, why);
    }
    g.vecchi = insiemeAttuale(nome);
    if (!FileSystem::writeAtomically(giornale(cartella), g.encode(), &why)) {
        FileSystem::removeFolder(cartella);
        return fail(error, why);
    }
    if (!applica(cartella, g, &why))
        return fail(error, QStringLiteral("Il ripristino non \u00E8 stato completato; verr\u00E0 completato alla "
                                          "prossima apertura del programma.\r\n\r\n")
                               + why);
    return true;
}

bool importa(const QString &zip, int conservati, QString *nomeUsato, QString *error)
{
    ContenutoBackup contenuto;
    if (!LetturaBackup::esamina(zip, &contenuto, error))
        return false;
    QString nome = contenuto.archivio;
    for (int k = 2; FileSystem::exists(TArchivio::pathFor(nome)) || FileSystem::isSymLink(TArchivio::pathFor(nome)); ++k)
        nome = contenuto.archivio + QStringLiteral(" (%1)").arg(k);
    if (!ripristina(zip, nome, conservati, error))
        return false;
    if (nomeUsato)
        *nomeUsato = nome;
    return true;
}

}
