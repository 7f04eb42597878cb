/*
 * Checks a backup zip against its own list of contents, then extracts it under the names of a
 * chosen archive. esamina decodes entry 0 and compares the later entries with it by position.
 * estrai opens the zip afresh and walks the same list, so it needs the contenuto that esamina
 * filled from the same file. In both, position i of voci is entry i + 1 of the zip. Both stop at
 * the first failure and return false, with a text for the user.
 */
#include "backup/LetturaBackup.h"

#include "archive/Archivio.h"
#include "archive/LogoStore.h"
#include "archive/Scheda.h"
#include "backup/ErroreZip.h"
#include "backup/NomiBackup.h"
#include "platform/Errors.h"
#include "platform/FileSystem.h"

#include <QFile>
#include <QSet>

#include <memory>

#include <zip.h>

namespace {

const QString kNonBackup = QStringLiteral("Il file scelto non \u00E8 un backup di Velmora.");
const QString kDanneggiato = QStringLiteral("Il backup \u00E8 danneggiato: ");
// The list of contents is text of a few lines per logo.
const qint64 kMaxContenuto = FileSystem::kMaxReadBytes;

// Returns false so that a caller can set the text and leave in one statement; a null error drops
// the text.
bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

struct ArchiveCloser
{
    // Discard rather than close: the zip is only read, and zip_discard frees it without trying to
    // write anything back.
    void operator()(zip_t *z) const { zip_discard(z); }
};
struct EntryCloser
{
    void operator()(zip_file_t *f) const { zip_fclose(f); }
};
using Zip = std::unique_ptr<zip_t, ArchiveCloser>;
using Entry = std::unique_ptr<zip_file_t, EntryCloser>;

Zip apri(const QString &path, QString *error)
{
    if (!FileSystem::isFile(path)) {
        fail(error, QStringLiteral("Il file scelto non esiste o non \u00E8 un file."));
        return Zip();
    }
    int code = 0;
    // ZIP_CHECKCONS makes the open itself fail when the zip's internal structures disagree, so
    // such a file gets no further than this.
    Zip z(zip_open(FileSystem::zipFileName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
    if (!z)
        fail(error, kNonBackup + QStringLiteral("\r\n\r\n") + ErroreZip::testoCodice(code));
    return z;
}

// Reads an entry whole, refusing more than limit bytes whatever it declares.
bool leggiVoce(zip_t *z, zip_uint64_t index, qint64 limit, QByteArray *out, QString *error)
{
    Entry f(zip_fopen_index(z, index, 0));
    if (!f)
        return fail(error, kDanneggiato + ErroreZip::testo(zip_get_error(z)));
    QByteArray bytes;
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    for (;;) {
        // libzip compares the CRC when it reaches the end of an entry and reports a mismatch as a
        // negative count, so reading has to go on until 0 even when enough bytes have arrived.
        const zip_int64_t got = zip_fread(f.get(), buffer.data(), zip_uint64_t(buffer.size()));
        if (got < 0)
            return fail(error, kDanneggiato + ErroreZip::testo(zip_file_get_error(f.get())));
        if (got == 0)
            break;
        // Tested before the append, so bytes never grows past limit.
        if (bytes.size() + got > limit)
            return fail(error, kDanneggiato + QStringLiteral("un file \u00E8 pi\u00F9 grande del previsto."));
        bytes.append(buffer.constData(), got);
    }
    *out = bytes;
    return true;
}

// The largest size a file of this kind can have in a backup of nome.
qint64 limitePer(const QString &nome, const QString &voce)
{
    // The cast widens the count before the multiplication, which is then done in 64 bits.
    if (voce == NomiBackup::voceArchivio(nome))
        return qint64(TArchivio::kMassimoSchede) * TScheda::kSize;
    if (voce == NomiBackup::voceDefaults(nome))
        return FileSystem::kMaxReadBytes;
    if (!NomiBackup::posizioneVoceLogo(nome, voce).isEmpty())
        return LogoStore::kMaxFileBytes;
    if (voce == LetturaBackup::voceIncassi(nome))
        return LetturaBackup::kMassimoIncassi;
    if (voce == LetturaBackup::voceChiave())
        return 4096;
    // No kind matches, so esamina refuses the entry. A second list of contents ends here too,
    // since its name is none of those above.
    return -1;
}

}

namespace LetturaBackup {

QByteArray commento(const QString &zip)
{
    int code = 0;
    std::unique_ptr<zip_t, decltype(&zip_discard)> z(zip_open(FileSystem::zipFileName(zip).constData(), ZIP_RDONLY, &code),
                                                      &zip_discard);
    int lunghezza = 0;
    // The raw flag gives the comment's bytes unconverted. They belong to the zip, which closes on
    // return, hence the copy below, made by length and not up to a zero byte.
    const char *testo = z ? zip_get_archive_comment(z.get(), &lunghezza, ZIP_FL_ENC_RAW) : nullptr;
    return testo ? QByteArray(testo, lunghezza) : QByteArray();
}

bool esamina(const QString &zip, ContenutoBackup *contenuto, QString *error)
{
    Zip z = apri(zip, error);
    if (!z)
        return false;
    const zip_int64_t count = zip_get_num_entries(z.get(), 0);
    zip_stat_t st;
    zip_stat_init(&st);
    if (count < 2 || zip_stat_index(z.get(), 0, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME)
        || QString::fromUtf8(st.name) != NomiBackup::voceContenuto())
        return fail(error, kNonBackup);
    QByteArray bytes;
    ContenutoBackup c;
    if (!leggiVoce(z.get(), 0, kMaxContenuto, &bytes, error))
        return false;
    if (!ContenutoBackup::decode(bytes, &c) || !NomiBackup::nomeArchivioValido(c.archivio))
        return fail(error, kNonBackup);
    // The list does not count itself: a zip of 3 entries needs 2 voci. This also keeps the index i
    // - 1 in range in the loop below.
    if (c.voci.size() != count - 1)
        return fail(error, kDanneggiato + QStringLiteral("l'elenco dei file non corrisponde al contenuto."));

    // The list could repeat a name just as the zip does and still match it, and both entries would
    // then be extracted to one target; the set catches this.
    QSet<QString> visti;
    bool archivio = false;
    for (zip_int64_t i = 1; i < count; ++i) {
        zip_stat_init(&st);
        if (zip_stat_index(z.get(), zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME)
            || !(st.valid & ZIP_STAT_SIZE))
            return fail(error, kDanneggiato + ErroreZip::testo(zip_get_error(z.get())));
        const QString name = QString::fromUtf8(st.name);
        const ContenutoBackup::Voce &atteso = c.voci.at(int(i - 1));
        const qint64 limite = limitePer(c.archivio, name);
        if (limite < 0 || name != atteso.nome || visti.contains(name))
            return fail(error, QStringLiteral("Il backup contiene un file con un nome non ammesso: %1").arg(name));
        visti.insert(name);
        // st.size is unsigned, so the limit is tested first: a value beyond the signed range fails
        // there and never reaches the cast to qint64.
        if (st.size > zip_uint64_t(limite) || qint64(st.size) != atteso.dimensione)
            return fail(error, kDanneggiato + QStringLiteral("la dimensione di %1 non \u00E8 quella prevista.").arg(name));
        if ((st.valid & ZIP_STAT_COMP_METHOD) && st.comp_method != ZIP_CM_STORE && st.comp_method != ZIP_CM_DEFLATE)
            return fail(error, kDanneggiato + QStringLiteral("%1 \u00E8 compresso in un modo sconosciuto.").arg(name));
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
            return fail(error, kDanneggiato + QStringLiteral("%1 \u00E8 cifrato.").arg(name));
        if (name == NomiBackup::voceArchivio(c.archivio)) {
            archivio = true;
            // The file must be a whole number of records, and as many as the list declares: 3 *
            // kSize bytes pass only when schede is 3, and an empty file only when it is 0.
            if (atteso.dimensione % TScheda::kSize != 0 || atteso.dimensione / TScheda::kSize != c.schede)
                return fail(error, kDanneggiato + QStringLiteral("l'archivio non contiene schede intere."));
        }
    }
    // Only the archive file is required; defaults, logos, log and key may be absent. *contenuto is
    // written after this last check, so a failure leaves it as it was.
    if (!archivio)
        return fail(error, kDanneggiato + QStringLiteral("manca il file dell'archivio."));
    *contenuto = c;
    return true;
}

QString destinazione(const ContenutoBackup &contenuto, const QString &voce, const QString &nome)
{
    if (voce == NomiBackup::voceArchivio(contenuto.archivio))
        return NomiBackup::voceArchivio(nome);
    if (voce == NomiBackup::voceDefaults(contenuto.archivio))
        return NomiBackup::voceDefaults(nome);
    if (voce == voceIncassi(contenuto.archivio))
        return voceIncassi(nome);
    if (voce == voceChiave())
        return voceChiave();
    const QString posizione = NomiBackup::posizioneVoceLogo(contenuto.archivio, voce);
    return posizione.isEmpty() ? QString() : NomiBackup::voceLogo(nome, posizione);
}

QString voceIncassi(const QString &nome) { return nome + QStringLiteral("_Incassi.csv"); }

QString voceChiave() { return QStringLiteral("ChiaveVerifica.dat"); }

// A failure part way leaves the files already extracted in cartella; removing them is up to the
// caller.
bool estrai(const QString &zip, const ContenutoBackup &contenuto, const QString &cartella, const QString &nome,
            QString *error)
{
    // nome becomes part of every archive and logo path below, so it is checked before any folder
    // is made.
    if (!NomiBackup::nomeArchivioValido(nome))
        return fail(error, QStringLiteral("Nome di archivio non valido."));
    Zip z = apri(zip, error);
    if (!z)
        return false;
    if (!FileSystem::makePath(cartella + QStringLiteral("/Logo_Ditta")))
        return fail(error, SystemErrors::lastText());
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (int i = 0; i < contenuto.voci.size(); ++i) {
        const ContenutoBackup::Voce &voce = contenuto.voci.at(i);
        const QString relativo = destinazione(contenuto, voce.nome, nome);
        if (relativo.isEmpty())
            return fail(error, QStringLiteral("Il backup contiene un file con un nome non ammesso: %1").arg(voce.nome));
        // The entry is found again by its index, checked against the name.
        zip_stat_t st;
        zip_stat_init(&st);
        // i + 1 skips the list of contents, which is not extracted. The name is compared again
        // because the zip has been reopened since the list was read.
        if (zip_stat_index(z.get(), zip_uint64_t(i + 1), 0, &st) != 0 || QString::fromUtf8(st.name) != voce.nome)
            return fail(error, kDanneggiato + QStringLiteral("l'elenco dei file non corrisponde al contenuto."));
        const QString target = cartella + QLatin1Char('/') + relativo;
        const bool written = FileSystem::writeAtomicallyWith(
            target,
            [&](const QString &temporary, QString *err) {
                Entry f(zip_fopen_index(z.get(), zip_uint64_t(i + 1), 0));
                if (!f)
                    return fail(err, kDanneggiato + ErroreZip::testo(zip_get_error(z.get())));
                QFile out(temporary);
                if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
                    return fail(err, SystemErrors::lastText());
                qint64 total = 0;
                for (;;) {
                    const zip_int64_t got = zip_fread(f.get(), buffer.data(), zip_uint64_t(buffer.size()));
                    if (got < 0)
                        return fail(err, kDanneggiato + ErroreZip::testo(zip_file_get_error(f.get())));
                    if (got == 0)
                        break;
                    total += got;
                    // Tested before the write, so an entry that unpacks to more than declared
                    // never puts the excess on disk.
                    if (total > voce.dimensione)
                        return fail(err, kDanneggiato + QStringLiteral("%1 \u00E8 pi\u00F9 grande del previsto.").arg(voce.nome));
                    // write may take fewer bytes than offered, so the rest is offered again; 0
                    // counts as a failure, or the loop would not end.
                    for (qint64 done = 0; done < got;) {
                        const qint64 n = out.write(buffer.constData() + done, got - done);
                        if (n <= 0)
                            return fail(err, SystemErrors::lastText());
                        done += n;
                    }
                }
                // QFile buffers what it is given, so a full disk may show only at the flush. close
                // returns nothing, which is why error() is read after it.
                if (!out.flush())
                    return fail(err, SystemErrors::lastText());
                out.close();
                if (out.error() != QFileDevice::NoError)
                    return fail(err, QStringLiteral("Chiusura del file non riuscita."));
                // The loop stops only an excess; an entry that ends early leaves it normally with
                // got at 0 and is caught here.
                if (total != voce.dimensione)
                    return fail(err, kDanneggiato + QStringLiteral("%1 \u00E8 incompleto.").arg(voce.nome));
                return true;
            },
            error);
        if (!written)
            return false;
        // The size is asked of the finished file under its final name, not taken from the count of
        // bytes written.
        if (FileSystem::size(target) != voce.dimensione)
            return fail(error, kDanneggiato + QStringLiteral("%1 \u00E8 incompleto.").arg(voce.nome));
    }
    return true;
}

}
