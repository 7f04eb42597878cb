#pragma once
// A program folder with one archive, its defaults file and its logos (plus a
// logo of another archive that must never travel with it), and the means to
// compare the whole set byte for byte.
#include "support/SchedeProva.h"
#include "support/TempProgramFolder.h"

#include "archive/Archivio.h"
#include "archive/LogoStore.h"
#include "archive/Scheda.h"
#include "backup/NomiBackup.h"

#include <QDir>
#include <QFile>
#include <QMap>

#include <zip.h>

using FileSet = QMap<QString, QByteArray>;

// Everything of the archive nome in the program folder, by relative name.
inline FileSet insiemeArchivio(const QString &nome)
{
    FileSet set;
    const QString p = ProgramFolder::path();
    for (const QString &f : {nome + QStringLiteral(".eur"), nome + QStringLiteral(".ini"),
                             nome + QStringLiteral(".eur.jnl")})
        if (QFileInfo::exists(p + f))
            set.insert(f, SchedeProva::contenuto(p + f));
    const QStringList logos = QDir(LogoStore::folder()).entryList({nome + QStringLiteral("_Foto_*.jpg")}, QDir::Files);
    for (const QString &l : logos)
        if (!NomiBackup::posizioneLogo(nome, l).isEmpty())
            set.insert(QStringLiteral("Logo_Ditta/") + l,
                       SchedeProva::contenuto(LogoStore::folder() + QLatin1Char('/') + l));
    return set;
}

// Puts exactly set in place as the files of the archive nome.
inline void poniInsieme(const QString &nome, const FileSet &set)
{
    const QString p = ProgramFolder::path();
    for (const QString &f : insiemeArchivio(nome).keys())
        QFile::remove(p + f);
    for (auto it = set.begin(); it != set.end(); ++it)
        SchedeProva::scriviFile(p + it.key(), it.value());
}

// A state of the archive: records of random bytes (as far as a backup is
// concerned a record is bytes), a defaults file and some logos.
inline FileSet statoDiProva(const QString &nome, int schede, int loghi, quint32 seed)
{
    FileSet set;
    set.insert(nome + QStringLiteral(".eur"), SchedeProva::casuali(qint64(schede) * TScheda::kSize, seed));
    set.insert(nome + QStringLiteral(".ini"),
               QByteArrayLiteral("[Dati Buono]\r\nInizio=01/09/2024\r\nValore=7,") + QByteArray::number(seed % 100)
                   + "\r\n");
    for (int i = 0; i < loghi; ++i)
        set.insert(QStringLiteral("Logo_Ditta/%1_Foto_%2.jpg").arg(nome).arg(seed % 7 + i * 3 + 1),
                   SchedeProva::casuali(2000 + i * 517, seed + i));
    return set;
}

struct ZipEntry
{
    QByteArray name;
    QByteArray data;
};

// A zip written by libzip with exactly these entries (stored).
inline bool scriviZip(const QString &path, const QList<ZipEntry> &entries)
{
    int code = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!z)
        return false;
    for (const ZipEntry &e : entries) {
        zip_source_t *s = zip_source_buffer(z, e.data.constData(), zip_uint64_t(e.data.size()), 0);
        const zip_int64_t i = zip_file_add(z, e.name.constData(), s, ZIP_FL_ENC_UTF_8);
        if (i < 0 || zip_set_file_compression(z, zip_uint64_t(i), ZIP_CM_STORE, 0) != 0) {
            zip_discard(z);
            return false;
        }
    }
    return zip_close(z) == 0;
}

// Files (not folders) anywhere under folder, by relative name.
inline QStringList tuttiIFile(const QString &folder)
{
    QStringList out;
    QDir dir(folder);
    for (const QString &f : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        out << f;
    for (const QString &d : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
        for (const QString &f : tuttiIFile(folder + QLatin1Char('/') + d))
            out << d + QLatin1Char('/') + f;
    return out;
}
