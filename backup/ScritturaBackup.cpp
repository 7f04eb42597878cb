#include "backup/ScritturaBackup.h"

#include "archive/Archivio.h"
#include "archive/LogoStore.h"
#include "archive/Scheda.h"
#include "backup/Conservazione.h"
#include "backup/ContenutoBackup.h"
#include "backup/ErroreZip.h"
#include "backup/LetturaBackup.h"
#include "backup/NomiBackup.h"
#include "platform/Errors.h"
#include "platform/FileIdentity.h"
#include "platform/FileLock.h"

#include <optional>
#include "platform/FileSystem.h"
#include "platform/ProgramFolder.h"
#include "platform/ZipVerifier.h"
#include "verifica/ChiaveVerifica.h"
#include "verifica/RegistroIncassi.h"

#include <QFile>

#include <zip.h>

namespace {

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

struct FileDaSalvare
{
    QString voce;
    QString percorso;
    qint64 dimensione = 0;
    bool comprimi = true;
    // Zipped from these bytes, not from the file (the cashing log's copy).
    const QByteArray *dati = nullptr;
};

// A name nobody has yet: two backups within one second get _1, _2...,
// always above the highest number of that second, so that a number freed by
// the pruning is never given to a newer backup, which would then sort older.
QString nomeLibero(const QString &nome, const QDateTime &quando)
{
    const QString cartella = NomiBackup::cartellaArchivio(nome) + QLatin1Char('/');
    const QDateTime secondo = QDateTime::fromString(quando.toString(QStringLiteral("yyyy-MM-dd hh.mm.ss")),
                                                    QStringLiteral("yyyy-MM-dd hh.mm.ss"));
    int primo = 0;
    for (const Conservazione::Backup &b : Conservazione::elenco(nome))
        if (b.quando == secondo)
            primo = qMax(primo, b.progressivo + 1);
    for (int k = primo;; ++k) {
        const QString path = cartella + NomiBackup::nomeFile(nome, quando, k);
        if (!FileSystem::exists(path))
            return path;
    }
}

// Writes the zip at path while the archive is held under its lock, so that
// another workstation's save waits and the copy is one state of the file.
// The cashing log is copied first under its own lock and the archive's
// (the order a cashing takes them in), then its lock is let go: no cashing
// is in flight in the copy, each voucher it shows paid is cashed in the
// archive as zipped and no other, and a cashing waits only for the copy.
bool scriviZip(const QString &path, const QString &nome, const ScritturaBackup::Sorgente *sorgente, bool bloccato,
               QString *error)
{
    const QString archivio = sorgente ? sorgente->archivio : TArchivio::pathFor(nome);
    std::optional<RegistroIncassi::Blocco> bloccoRegistro;
    // A snapshot made for the backup has no cashing in flight of its own.
    if (!bloccato && !sorgente) {
        bloccoRegistro.emplace(nome);
        if (!bloccoRegistro->preso())
            return fail(error, bloccoRegistro->errore());
        // A cashing cut short is settled first, as the next cashing would:
        // a line that may yet be taken back never goes into a backup.
        if (FileSystem::exists(RegistroIncassi::Sessione::percorsoSospeso(nome))) {
            try {
                TArchivio a;
                a.Apri(archivio);
                RegistroIncassi::concludiSospeso(a, nome);
                a.Chiudi();
            } catch (const VelmoraError &e) {
                return fail(error, e.message());
            }
        }
    }
    QFile file(archivio);
    if (!file.open(QIODevice::ReadOnly))
        return fail(error, SystemErrors::lastText());
    std::optional<ExclusiveFileLock> lock;
    // A snapshot made for the backup is nobody else's: no lock.
    if (!bloccato && !sorgente) {
        lock.emplace(file);
        if (!lock->isLocked())
            return fail(error, lock->errorString());
    }
    const qint64 size = file.size();
    const QString incassi = sorgente ? sorgente->incassi : ProgramFolder::path() + LetturaBackup::voceIncassi(nome);
    QByteArray registro;
    const bool conRegistro = !incassi.isEmpty() && FileSystem::isFile(incassi);
    if (conRegistro && !FileSystem::readAll(incassi, &registro, LetturaBackup::kMassimoIncassi))
        return fail(error, QStringLiteral("Il registro degli incassi non \u00E8 leggibile.\r\n\r\n")
                               + SystemErrors::lastText());
    bloccoRegistro.reset();

    QList<FileDaSalvare> files;
    files.append({NomiBackup::voceArchivio(nome), archivio, size, true});
    const QString ini = sorgente ? sorgente->defaults : ProgramFolder::path() + NomiBackup::voceDefaults(nome);
    if (!ini.isEmpty() && FileSystem::isFile(ini))
        files.append({NomiBackup::voceDefaults(nome), ini, FileSystem::size(ini), true});
    QStringList loghi = sorgente ? QStringList() : FileSystem::filesWithSuffix(LogoStore::folder(), QStringLiteral(".jpg"));
    loghi.sort();
    if (sorgente)
        for (const auto &logo : sorgente->loghi)
            files.append({NomiBackup::voceLogo(nome, logo.first), logo.second, FileSystem::size(logo.second), false});
    for (const QString &logo : loghi) {
        const QString posizione = NomiBackup::posizioneLogo(nome, logo);
        const QString percorso = LogoStore::folder() + QLatin1Char('/') + logo;
        // JPEG data does not shrink: stored as it is, which is faster.
        if (!posizione.isEmpty() && FileSystem::isFile(percorso))
            files.append({NomiBackup::voceLogo(nome, posizione), percorso, FileSystem::size(percorso), false});
    }

    // The cashing log says which vouchers were paid: a restore needs it.
    if (conRegistro)
        files.append({LetturaBackup::voceIncassi(nome), incassi, registro.size(), true, &registro});
    // The key the printed codes were made with, so that they still verify
    // wherever the backup is restored; a damaged key is not spread.
    if (ChiaveVerifica::stato() == ChiaveVerifica::Stato::Valida)
        files.append({LetturaBackup::voceChiave(), ChiaveVerifica::fileChiave(),
                      FileSystem::size(ChiaveVerifica::fileChiave()), false});

    ContenutoBackup contenuto;
    contenuto.archivio = nome;
    contenuto.creato = QDateTime::currentDateTimeUtc();
    contenuto.schede = size / TScheda::kSize;
    for (const FileDaSalvare &f : files)
        contenuto.voci.append({f.voce, f.dimensione});
    const QByteArray elenco = contenuto.encode();

    int code = 0;
    zip_t *z = zip_open(FileSystem::zipFileName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!z)
        return fail(error, ErroreZip::testoCodice(code));
    auto abbandona = [&](zip_error_t *e) {
        const QString why = ErroreZip::testo(e);
        zip_discard(z);
        return fail(error, why);
    };
    zip_source_t *source = zip_source_buffer(z, elenco.constData(), zip_uint64_t(elenco.size()), 0);
    if (!source || zip_file_add(z, NomiBackup::voceContenuto().toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) < 0) {
        if (source)
            zip_source_free(source);
        return abbandona(zip_get_error(z));
    }
    for (const FileDaSalvare &f : files) {
        source = f.dati ? zip_source_buffer(z, f.dati->constData(), zip_uint64_t(f.dati->size()), 0)
                        : zip_source_file(z, FileSystem::zipFileName(f.percorso).constData(), 0,
                                          zip_int64_t(f.dimensione));
        if (!source)
            return abbandona(zip_get_error(z));
        const zip_int64_t index = zip_file_add(z, f.voce.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            return abbandona(zip_get_error(z));
        }
        // Level 1: the records are mostly padding, which the fastest level
        // already packs tightly.
        const zip_int32_t method = f.comprimi ? ZIP_CM_DEFLATE : ZIP_CM_STORE;
        if (zip_set_file_compression(z, zip_uint64_t(index), method, f.comprimi ? 1 : 0) != 0)
            return abbandona(zip_get_error(z));
    }
    // The archive's identity while it is held, so that an opening can tell
    // the archive has not changed since without reading it back (see
    // BackupAutomatico).
    const QByteArray identita = sorgente ? sorgente->commento : FileIdentity::of(archivio).encode();
    if (!identita.isEmpty() && zip_set_archive_comment(z, identita.constData(), zip_uint16_t(identita.size())) != 0)
        return abbandona(zip_get_error(z));
    if (zip_close(z) != 0)
        return abbandona(zip_get_error(z));
    return true;
}

}

namespace ScritturaBackup {

namespace {
QString scrivi(const QString &nome, const Sorgente *sorgente, int conservati, QString *error, const QString &protetto,
               bool bloccato)
{
    if (!NomiBackup::nomeArchivioValido(nome)) {
        fail(error, QStringLiteral("Nome di archivio non valido."));
        return QString();
    }
    if (!sorgente && !FileSystem::isFile(TArchivio::pathFor(nome))) {
        fail(error, QStringLiteral("L'archivio %1 non esiste.").arg(nome));
        return QString();
    }
    const QString cartella = NomiBackup::cartellaArchivio(nome);
    if (!FileSystem::makePath(cartella)) {
        fail(error, SystemErrors::lastText());
        return QString();
    }
    Conservazione::pulisciResidui(nome);
    const QString path = nomeLibero(nome, QDateTime::currentDateTime());
    const bool written = FileSystem::writeAtomicallyWith(
        path,
        [&nome, sorgente, bloccato](const QString &temporary, QString *err) {
            if (!scriviZip(temporary, nome, sorgente, bloccato, err))
                return false;
            ContenutoBackup letto;
            return LetturaBackup::esamina(temporary, &letto, err) && ZipVerifier().verify(temporary, err);
        },
        error);
    if (!written)
        return QString();
    Conservazione::pota(nome, conservati, protetto);
    return path;
}

}

QString esegui(const QString &nome, int conservati, QString *error, const QString &protetto, bool bloccato)
{
    return scrivi(nome, nullptr, conservati, error, protetto, bloccato);
}

QString eseguiDa(const QString &nome, const Sorgente &sorgente, int conservati, QString *error,
                 const QString &protetto)
{
    return scrivi(nome, &sorgente, conservati, error, protetto, false);
}

}
