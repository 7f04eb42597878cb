#include "backup/BackupAutomatico.h"

#include "program/ProgramSettings.h"
#include "archive/Archivio.h"
#include "archive/ContaScritture.h"
#include "archive/LogoStore.h"
#include "archive/Scheda.h"
#include "backup/Conservazione.h"
#include "backup/LetturaBackup.h"
#include "backup/NomiBackup.h"
#include "backup/Ripristino.h"
#include "backup/ScritturaBackup.h"
#include "platform/FileIdentity.h"
#include "platform/FileSystem.h"
#include "platform/ProgramFolder.h"
#include "verifica/ChiaveVerifica.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>

#include <cstring>

#include <memory>

#include <zip.h>

namespace {

BackupAutomatico::Decisione g_decisione = BackupAutomatico::Decisione::Backup;

struct Stato
{
    quint64 scritture = 0;
    qint64 dimensione = -1;
    qint64 modificato = -1;
    bool operator==(const Stato &o) const
    {
        return scritture == o.scritture && dimensione == o.dimensione && modificato == o.modificato;
    }
};

QHash<QString, Stato> &aperture()
{
    static QHash<QString, Stato> a;
    return a;
}

QString chiave(const QString &path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

Stato statoDi(const QString &path)
{
    Stato s;
    s.scritture = ContaScritture::valore(path);
    if (FileSystem::isFile(path)) {
        s.dimensione = FileSystem::size(path);
        s.modificato = FileSystem::modifiedMsecs(path);
    }
    return s;
}

QString nomeDi(const QString &path)
{
    const QString file = QFileInfo(path).fileName();
    return file.left(file.size() - 4);
}

// Whether the entry at index of z holds the bytes of the file at path.
bool stessiByte(zip_t *z, zip_uint64_t index, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    std::unique_ptr<zip_file_t, decltype(&zip_fclose)> voce(zip_fopen_index(z, index, 0), &zip_fclose);
    if (!voce)
        return false;
    QByteArray a(1 << 16, Qt::Uninitialized);
    for (;;) {
        const zip_int64_t n = zip_fread(voce.get(), a.data(), zip_uint64_t(a.size()));
        if (n < 0)
            return false;
        const QByteArray b = file.read(n);
        if (b.size() != n || std::memcmp(a.constData(), b.constData(), size_t(n)) != 0)
            return false;
        if (n == 0)
            return file.atEnd();
    }
}

// Whether the newest backup of nome holds its files (archive, defaults,
// logos) exactly as they are now: then it already keeps the state a session
// starts from.
bool ugualeAlPiuRecente(const QString &nome)
{
    const QList<Conservazione::Backup> backups = Conservazione::elenco(nome);
    if (backups.isEmpty())
        return false;
    QMap<QString, QString> files;
    files.insert(NomiBackup::voceArchivio(nome), TArchivio::pathFor(nome));
    const QString ini = ProgramFolder::path() + NomiBackup::voceDefaults(nome);
    if (FileSystem::isFile(ini))
        files.insert(NomiBackup::voceDefaults(nome), ini);
    for (const QString &logo : FileSystem::filesWithSuffix(LogoStore::folder(), QStringLiteral(".jpg"))) {
        const QString posizione = NomiBackup::posizioneLogo(nome, logo);
        if (!posizione.isEmpty())
            files.insert(NomiBackup::voceLogo(nome, posizione), LogoStore::folder() + QLatin1Char('/') + logo);
    }
    // The cashing log and the verification key, which a backup carries too
    // (ScritturaBackup): without them every opening of an installation with
    // a key took a new backup.
    const QString incassi = ProgramFolder::path() + LetturaBackup::voceIncassi(nome);
    if (FileSystem::isFile(incassi))
        files.insert(LetturaBackup::voceIncassi(nome), incassi);
    if (ChiaveVerifica::stato() == ChiaveVerifica::Stato::Valida)
        files.insert(LetturaBackup::voceChiave(), ChiaveVerifica::fileChiave());
    int code = 0;
    std::unique_ptr<zip_t, decltype(&zip_discard)> z(
        zip_open(FileSystem::zipFileName(backups.last().percorso).constData(), ZIP_RDONLY, &code), &zip_discard);
    if (!z || zip_get_num_entries(z.get(), 0) != files.size() + 1)
        return false;
    // The archive as the backup recorded it, when that proves it unchanged
    // since: then its bytes need not be read against the backup's (a million
    // records are 1 GB each way). Any write changes the file's change time,
    // and a file put in its place is another file; a recording taken within
    // the clock's step of the last write proves nothing and the bytes are
    // compared.
    int commentLength = 0;
    const char *comment = zip_get_archive_comment(z.get(), &commentLength, ZIP_FL_ENC_RAW);
    const FileIdentity::Identity registrata
        = FileIdentity::Identity::decode(comment ? QByteArray(comment, commentLength) : QByteArray());
    const QString archivio = TArchivio::pathFor(nome);
    const bool invariato
        = FileIdentity::trustedAgainst(registrata) && registrata.sameState(FileIdentity::of(archivio));
    // The first entry is the list of contents.
    for (zip_int64_t i = 1; i <= files.size(); ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(z.get(), zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME)
            || !(st.valid & ZIP_STAT_SIZE))
            return false;
        const QString path = files.value(QString::fromUtf8(st.name));
        if (path.isEmpty() || qint64(st.size) != FileSystem::size(path))
            return false;
        if (path == archivio && invariato)
            continue;
        if (!stessiByte(z.get(), zip_uint64_t(i), path))
            return false;
    }
    g_decisione = invariato ? BackupAutomatico::Decisione::Identita : BackupAutomatico::Decisione::Byte;
    return true;
}

}

namespace BackupAutomatico {

QString messaggioFallito(const QString &nome, const QString &why)
{
    return QStringLiteral("Impossibile eseguire il backup automatico dell'archivio %1.\r\n\r\n").arg(nome) + why;
}

int conservati() { return ProgramSettings::backupsKept(); }

Decisione ultimaDecisione() { return g_decisione; }

bool apertura(const QString &archivePath, QString *messaggio)
{
    g_decisione = Decisione::Nessuna;
    Ripristino::completaInterrotti();
    aperture().insert(chiave(archivePath), statoDi(archivePath));
    // The state the session starts from is kept before its first change,
    // so that a mistake made in it can be undone; unless the newest backup
    // already holds it (the usual case: the last session's closing one).
    if (!FileSystem::isFile(archivePath))
        return true;
    // Beyond the records the program handles every write is refused: no
    // change can come, and copying terabytes would only hold the opening.
    if (FileSystem::size(archivePath) / TScheda::kSize > TArchivio::kMassimoSchede)
        return true;
    // A backup holds whole records of an archive it finds by its name; a file
    // it would refuse (a cut record, an extension in other letters) is left
    // as it is at opening, rather than greeting every opening with a failure.
    if (FileSystem::size(archivePath) % TScheda::kSize != 0)
        return true;
    const QString nome = nomeDi(archivePath);
    if (!archivePath.endsWith(QStringLiteral(".eur")))
        return true;
    if (ugualeAlPiuRecente(nome))
        return true;
    g_decisione = Decisione::Backup;
    QString why;
    if (!ScritturaBackup::esegui(nome, conservati(), &why).isEmpty())
        return true;
    if (messaggio)
        *messaggio = messaggioFallito(nome, why);
    return false;
}

bool chiusura(const QString &archivePath, QString *messaggio)
{
    const QString key = chiave(archivePath);
    if (!aperture().contains(key))
        return true;
    const Stato prima = aperture().take(key);
    if (statoDi(archivePath) == prima || !FileSystem::isFile(archivePath))
        return true;
    const QString nome = nomeDi(archivePath);
    QString why;
    if (!ScritturaBackup::esegui(nome, conservati(), &why).isEmpty())
        return true;
    if (messaggio)
        *messaggio = messaggioFallito(nome, why);
    return false;
}

}
