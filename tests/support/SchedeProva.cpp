/*
 * Builds records in memory and carries them to and from archive files. The builders fill a fresh
 * TScheda field by field, and the richer ones build on scheda(). scriviArchivio() lays down
 * encoded bytes without going through TArchivio, while the other archive helpers open a TArchivio
 * on the path, do one job and close it again. No state is kept between calls, so each read opens
 * the file afresh.
 */
#include "support/SchedeProva.h"

#include "archive/Archivio.h"
#include "archive/ArchivioFile.h"
#include "platform/FileSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace {
// The archive's bytes for these records, one after the other.
QByteArray byte(const QList<TScheda> &schede)
{
    // The encoded records follow one another with no header or separator, so their order in the
    // list is their order in the file.
    QByteArray out;
    out.reserve(schede.size() * TScheda::kSize);
    for (const TScheda &s : schede)
        out += s.encode();
    return out;
}
}

namespace SchedeProva {

TScheda scheda(std::initializer_list<Campo> campi)
{
    TScheda s;
    // If a field is given twice, the later value wins.
    for (const Campo &c : campi)
        s[c.first] = c.second;
    return s;
}

TScheda numerata(int n, std::initializer_list<Campo> campi)
{
    TScheda s = scheda({{TScheda::Dipendente, QStringLiteral("Dipendente %1").arg(n)},
                        {TScheda::Numero, QString::number(n)},
                        {TScheda::Incassato, incassatoNo()}});
    // Applied after the defaults, so numerata(3, {{TScheda::Numero, "9"}}) keeps "Dipendente 3"
    // but has number 9.
    for (const Campo &c : campi)
        s[c.first] = c.second;
    return s;
}

TScheda completa(int n, const QString &incassato)
{
    // For n = 2 this gives number 102, value "2,50" and start date "01/03/2024". The month is n %
    // 9 + 1, which stays between 1 and 9 so that the fixed leading zero fits; it repeats every
    // nine records. The accented city name puts a character outside ASCII through the encoding.
    return scheda({{TScheda::Dipendente, QStringLiteral("Dipendente %1").arg(n)},
                   {TScheda::Via, QStringLiteral("Via Roma %1").arg(n)},
                   {TScheda::Citta, QStringLiteral("Citt\u00E0 %1").arg(n)},
                   {TScheda::Cellulare, QStringLiteral("33300000%1").arg(n)},
                   {TScheda::Numero, QString::number(100 + n)},
                   {TScheda::InizioValidita, QStringLiteral("01/0%1/2024").arg(n % 9 + 1)},
                   {TScheda::FineValidita, QStringLiteral("31/12/2024")},
                   {TScheda::Beneficiario, QStringLiteral("Beneficiario %1").arg(n)},
                   {TScheda::Valore, QStringLiteral("%1,50").arg(n)},
                   {TScheda::Luogo, QStringLiteral("Bar %1").arg(n)},
                   {TScheda::Condizioni, QStringLiteral("Condizioni %1").arg(n)},
                   {TScheda::Note, QStringLiteral("Nota %1").arg(n)},
                   {TScheda::Incassato, incassato}});
}

// Numbering starts at 1, matching archive positions; a count of 0 gives an empty list.
QList<TScheda> complete(int count)
{
    QList<TScheda> out;
    for (int n = 1; n <= count; ++n)
        out.append(completa(n));
    return out;
}

TScheda inOrdine(const QStringList &campi)
{
    TScheda s;
    // Bounded by both sizes: a short list leaves the remaining fields as they were constructed,
    // and surplus strings are ignored.
    for (int f = 0; f < TScheda::FieldCount && f < campi.size(); ++f)
        s[f] = campi[f];
    return s;
}

PianoEmissione::CampiComuni campiComuni(const QString &valore)
{
    PianoEmissione::CampiComuni c;
    c.inizioValidita = QStringLiteral("01/03/2026");
    c.fineValidita = QStringLiteral("31/03/2026");
    c.valore = valore;
    c.luogo = QStringLiteral("Trattoria Centrale");
    c.condizioni = QStringLiteral("Non cumulabile, non convertibile in denaro");
    return c;
}

bool scriviArchivio(const QString &path, const QList<TScheda> &schede)
{
    QString error;
    // Replaces whatever the file held. The error text is dropped, so a caller learns only whether
    // the write succeeded.
    return FileSystem::writeAtomically(path, byte(schede), &error);
}

// Nothing is reported back, so a test that must know whether the records arrived has to read them
// again, for instance with leggiArchivio().
void accoda(const QString &path, const QList<TScheda> &schede)
{
    TArchivio archivio;
    archivio.Apri(path);
    for (const TScheda &s : schede)
        archivio.AccodaScheda(s);
    archivio.Chiudi();
}

void riscrivi(const QString &path, int posizione, const TScheda &scheda)
{
    TArchivio archivio;
    archivio.Apri(path);
    archivio.ScriviScheda(posizione, scheda);
    archivio.Chiudi();
}

QList<TScheda> leggiArchivio(const QString &path)
{
    TArchivio archivio;
    archivio.Apri(path);
    QList<TScheda> out;
    // The count is taken once, before the loop. Positions run from 1 to n inclusive, not from 0.
    const int n = archivio.NumeroSchede();
    for (int i = 1; i <= n; ++i)
        out.append(archivio.LeggiScheda(i));
    archivio.Chiudi();
    return out;
}

TScheda leggiScheda(const QString &path, int posizione)
{
    TArchivio archivio;
    archivio.Apri(path);
    // The record is held in a local variable so that the archive can be closed before returning.
    const TScheda s = archivio.LeggiScheda(posizione);
    archivio.Chiudi();
    return s;
}

int numeroSchede(const QString &path)
{
    TArchivio archivio;
    archivio.Apri(path);
    const int n = archivio.NumeroSchede();
    archivio.Chiudi();
    return n;
}

QString luogo(const ArchivioSchede &archivio)
{
    // The pointer form of the cast yields null for any other kind of archive instead of throwing,
    // which leads to the name below.
    if (const auto *file = dynamic_cast<const ArchivioFile *>(&archivio))
        return file->percorso();
    return archivio.nome();
}

QByteArray contenuto(const QString &path, const QByteArray &seManca)
{
    QFile f(path);
    // An empty file that opens gives an empty array, not seManca; passing a marker such as
    // "missing" tells the two apart.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : seManca;
}

bool scriviFile(const QString &path, const QByteArray &bytes)
{
    // The result is not checked here, because a folder that could not be made causes the open
    // below to fail.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // A short write counts as failure, while writing zero bytes to an opened file succeeds and
    // leaves it empty.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QByteArray casuali(qint64 n, quint32 seed)
{
    // The explicit seed makes the bytes repeatable: the same n and seed give the same array.
    QRandomGenerator rng(seed);
    QByteArray bytes(n, Qt::Uninitialized);
    for (char &b : bytes)
        b = char(rng.bounded(256));
    return bytes;
}

}
