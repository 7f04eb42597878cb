#include "bench/Misure.h"

#include "archive/Archivio.h"
#include "archive/ArchivioFile.h"
#include "archive/LogoStore.h"
#include "bench/Finestre.h"
#include "bench/Generatore.h"
#include "bench/MisureBackup.h"
#include "bench/MisureEmissione.h"
#include "export/RecordsModel.h"
#include "export/SpreadsheetWriter.h"
#include "export/WorkbookWriter.h"
#include "text/TextRules.h"
#include "search/ElencoSchede.h"
#include "search/FiltriRicerca.h"
#include "search_ui/RiepDaPagare.h"
#include "search/RigheArchivio.h"
#include "verifica/CassaBuoni.h"
#include "verifica/ChiaveVerifica.h"
#include "verifica/CodiceVerifica.h"
#include "verifica/LetturaScansione.h"
#include "core/TotaleValori.h"
#include "riepilogo/RiepilogoValori.h"

#include <QFile>
#include <QImage>

#include <sqlite3.h>

#include <stdexcept>

namespace {

// ---- Velmora: the program's own code, without the widgets -----------------

// The archive of the context, as the windows are handed it.
ArchivioFile archivioDi(const Contesto &c) { return ArchivioFile(c.archivio, c.nome); }

// The cashing window's cashier, with the archive it was handed beside it.
struct Cassa
{
    explicit Cassa(const Contesto &c) : archivio(archivioDi(c)), cassa(archivio) {}
    ArchivioFile archivio;
    CassaBuoni cassa;
};

// What the unpaid summary does when it opens.
Risultato riepilogo(const Contesto &c)
{
    ArchivioFile archivio = archivioDi(c);
    VociElenco voci;
    LeggiVoci(archivio, nonIncassato, voci, campo(TScheda::Incassato));
    auto model = std::make_shared<ElencoModel>();
    model->setVoci(std::move(voci), std::make_shared<RigheArchivio>(archivio.lettura()));
    return {model->count(), model};
}

// The unpaid summary as it opens now: the same pass also adds up the values.
Risultato riepilogoTotale(const Contesto &c)
{
    ArchivioFile archivio = archivioDi(c);
    VociElenco voci;
    auto totale = std::make_shared<TotaleValori>();
    LeggiVoci(archivio, nonIncassato, voci, campo(TScheda::Incassato), nullptr, totale.get());
    auto model = std::make_shared<ElencoModel>();
    model->setVoci(std::move(voci), std::make_shared<RigheArchivio>(archivio.lettura()));
    return {model->count(), model};
}

// What the summary of values reads when it opens (and the workstation, for
// the expiring vouchers, when an archive opens).
Risultato valori(const Contesto &c)
{
    ArchivioFile archivio = archivioDi(c);
    auto r = std::make_shared<Riepilogo>(RiepilogoArchivio(archivio, QDate::currentDate(), 30));
    return {int(r->righe.size()), r};
}

// What Cerca does in the search window with the given filters.
Risultato cerca(const Contesto &c, const FiltriRicerca &filtri)
{
    ArchivioFile archivio = archivioDi(c);
    VociElenco voci;
    LeggiVoci(archivio, [&filtri](const TScheda &s) { return filtri.corrisponde(s); }, voci,
              filtri.campi());
    auto model = std::make_shared<ElencoModel>();
    model->setVoci(std::move(voci), std::make_shared<RigheArchivio>(archivio.lettura()));
    return {model->count(), model};
}

Risultato ricerca(const Contesto &c)
{
    FiltriRicerca filtri;
    filtri.aggiungi(TScheda::Dipendente, filtroDipendente());
    filtri.aggiungi(TScheda::Citta, filtroCitta());
    return cerca(c, filtri);
}

Risultato tutte(const Contesto &c) { return cerca(c, FiltriRicerca()); }

// What the export window does when it opens: count the records and put
// the grid over the archive.
std::shared_ptr<RecordsModel> riempiGriglia(const Contesto &c)
{
    auto records = std::make_shared<RecordsModel>();
    ArchivioFile archivio = archivioDi(c);
    archivio.apri();
    const int count = archivio.numeroSchede();
    archivio.chiudi();
    records->showArchive(archivio.lettura(), count);
    return records;
}

// The grid filled, then the spreadsheet file written: Buoni_Pasto.xls.
Risultato esporta(const Contesto &c)
{
    const std::shared_ptr<RecordsModel> records = riempiGriglia(c);
    const RecordsModel *model = records.get();
    // As the export window hands its cells: stored bytes where they are unedited.
    SpreadsheetWriter::save(
        c.cartella + SpreadsheetWriter::fileName(), model->rowCount(),
        [model](int row, int column, QString &text) { model->cellInto(row, column, text); },
        [model](int row, int column, const char **bytes, int *length) {
            return model->cellBytes(row, column, bytes, length);
        });
    return {model->rowCount(), records};
}

// The same with the typed workbook Buoni_Pasto.xlsx chosen.
Risultato esportaXlsx(const Contesto &c)
{
    const std::shared_ptr<RecordsModel> records = riempiGriglia(c);
    const RecordsModel *model = records.get();
    WorkbookWriter::save(
        c.cartella + WorkbookWriter::fileName(), model->rowCount(),
        [model](int row, int column, QString &text) { model->cellInto(row, column, text); },
        [model](int row, int column, const char **bytes, int *length) {
            return model->cellBytes(row, column, bytes, length);
        });
    return {model->rowCount(), records};
}

// The workstation's "last record": open, count, read, close, then the
// fields as the edits would get them and the record's logo.
Risultato ultima(const Contesto &c)
{
    TArchivio archivio;
    archivio.Apri(c.archivio);
    const int n = archivio.NumeroSchede();
    const TScheda scheda = archivio.LeggiScheda(n);
    archivio.Chiudi();
    auto campi = std::make_shared<QStringList>();
    for (int f = 0; f < 12; ++f)
        campi->append(TextRules::trimmed(scheda[f]));
    const QString incassato = TextRules::trimmed(scheda[TScheda::Incassato]);
    campi->append(incassato == incassatoSi() ? QStringLiteral("1") : QStringLiteral("0"));
    const QString posizione = QString::number(n);
    QImage logo;
    LogoStore::load(c.nome, posizione, &logo);
    return {1, campi};
}

TScheda schedaNuova()
{
    static const TScheda s = Generatore(7).scheda(0);
    return s;
}

// The save of a new record.
Risultato accoda(const Contesto &c)
{
    TArchivio archivio;
    archivio.Apri(c.archivio);
    archivio.AccodaScheda(schedaNuova());
    archivio.Chiudi();
    return {1, nullptr};
}

void ripristinaArchivio(const Contesto &c)
{
    QFile f(c.archivio);
    if (!f.resize(qint64(c.schede) * TScheda::kSize))
        throw std::runtime_error("cannot truncate the archive");
}

// What the cashing window does when it opens: the index of the numbers.
Risultato indiceNumeri(const Contesto &c)
{
    auto cassa = std::make_shared<Cassa>(c);
    cassa->cassa.preparaIndice();
    return {cassa->cassa.indice().schede(), cassa};
}

// A voucher typed as number and code, found through the index and checked:
// the index is built once beforehand, as the window builds it on opening.
std::shared_ptr<Cassa> g_cassa;
QString g_digitato;

void preparaCassa(const Contesto &c)
{
    g_cassa = std::make_shared<Cassa>(c);
    g_cassa->cassa.preparaIndice();
    // A record near the end; the generated numbers are the positions.
    const int posizione = qMax(1, c.schede - 7);
    TArchivio archivio;
    archivio.Apri(c.archivio);
    const TScheda s = archivio.LeggiScheda(posizione);
    archivio.Chiudi();
    CodiceVerifica::DatiCodice d;
    d.archivio = c.nome;
    d.posizione = posizione;
    d.numero = TextRules::trimmed(s[TScheda::Numero]);
    d.valore = s[TScheda::Valore];
    d.fineValidita = s[TScheda::FineValidita];
    g_digitato = d.numero + QLatin1Char(' ') + CodiceVerifica::calcola(ChiaveVerifica::perVerifica(), d);
}

Risultato trovaNumero(const Contesto &)
{
    const CassaBuoni::Riscontro r = g_cassa->cassa.verifica(g_digitato, QDate(2020, 1, 1));
    return {r.esito == CassaBuoni::Esito::Valido || r.esito == CassaBuoni::Esito::GiaIncassato ? 1 : 0, nullptr};
}

// ---- The physical floor: the archive file with nothing done to it -----------

Risultato fileIntero(const Contesto &c)
{
    QFile f(c.archivio);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw std::runtime_error("cannot open the archive");
    // One buffer of the file's size, filled by as few reads as the system
    // allows (QFile::readAll grows its buffer step by step and is slower).
    auto bytes = std::make_shared<QByteArray>(f.size(), Qt::Uninitialized);
    qint64 done = 0;
    while (done < bytes->size()) {
        const qint64 n = f.read(bytes->data() + done, bytes->size() - done);
        if (n <= 0)
            throw std::runtime_error("cannot read the archive");
        done += n;
    }
    return {int(bytes->size() / TScheda::kSize), bytes};
}

// The same bytes through one reused megabyte, as the list windows read them:
// no fresh memory to map, so only the copying out of the page cache is left.
Risultato fileFlusso(const Contesto &c)
{
    QFile f(c.archivio);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw std::runtime_error("cannot open the archive");
    QByteArray buffer(1000 * TScheda::kSize, Qt::Uninitialized);
    qint64 total = 0;
    qint64 n;
    while ((n = f.read(buffer.data(), buffer.size())) > 0)
        total += n;
    return {int(total / TScheda::kSize), nullptr};
}

Risultato fileUltima(const Contesto &c)
{
    QFile f(c.archivio);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw std::runtime_error("cannot open the archive");
    f.seek(f.size() - TScheda::kSize);
    auto bytes = std::make_shared<QByteArray>(f.read(TScheda::kSize));
    f.close();
    return {1, bytes};
}

Risultato fileAccoda(const Contesto &c)
{
    static const QByteArray record = schedaNuova().encode();
    QFile f(c.archivio);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        throw std::runtime_error("cannot open the archive");
    f.write(record);
    f.close();
    return {1, nullptr};
}

// ---- SQLite: the same records in a table, the same questions ----------------

class Db
{
public:
    explicit Db(const Contesto &c, int flags = SQLITE_OPEN_READONLY)
    {
        if (sqlite3_open_v2(c.db.toUtf8().constData(), &m_db, flags, nullptr) != SQLITE_OK)
            fail();
    }
    ~Db()
    {
        sqlite3_finalize(m_stmt);
        sqlite3_close(m_db);
    }
    void exec(const char *sql)
    {
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            fail();
    }
    sqlite3_stmt *prepare(const char *sql)
    {
        if (sqlite3_prepare_v2(m_db, sql, -1, &m_stmt, nullptr) != SQLITE_OK)
            fail();
        return m_stmt;
    }
    // Steps through every row reading the text of each column, as a caller
    // must at the least; returns the rows.
    int rows()
    {
        const int columns = sqlite3_column_count(m_stmt);
        int rows = 0;
        qint64 bytes = 0;
        int rc;
        while ((rc = sqlite3_step(m_stmt)) == SQLITE_ROW) {
            for (int i = 0; i < columns; ++i) {
                const unsigned char *text = sqlite3_column_text(m_stmt, i);
                bytes += sqlite3_column_bytes(m_stmt, i) + (text ? text[0] : 0);
            }
            ++rows;
        }
        if (rc != SQLITE_DONE)
            fail();
        m_sink = bytes;
        return rows;
    }
    [[noreturn]] void fail() { throw std::runtime_error(sqlite3_errmsg(m_db)); }

private:
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
    qint64 m_sink = 0;
};

// The columns of a list line, and the record's position.
#define COLONNE_RIGA "rowid, dipendente, cellulare, numero, inizio_validita, fine_validita, beneficiario, valore"

Risultato sqlRiepilogo(const Contesto &c)
{
    Db db(c);
    db.prepare("SELECT " COLONNE_RIGA " FROM schede WHERE incassato = 'No' ORDER BY dipendente COLLATE NOCASE");
    return {db.rows(), nullptr};
}

// Issued, cashed and to-cash counts and values per place and month.
Risultato sqlValori(const Contesto &c)
{
    Db db(c);
    db.prepare("SELECT luogo, substr(inizio_validita, 7, 4) || substr(inizio_validita, 4, 2) AS mese,"
               " count(*), sum(CAST(replace(replace(valore, '.', ''), ',', '.') AS REAL)),"
               " sum(incassato = 'S\xC3\xAC'),"
               " sum(CASE WHEN incassato = 'S\xC3\xAC' THEN CAST(replace(replace(valore, '.', ''), ',', '.') AS REAL) END),"
               " sum(incassato = 'No'),"
               " sum(CASE WHEN incassato = 'No' THEN CAST(replace(replace(valore, '.', ''), ',', '.') AS REAL) END)"
               " FROM schede GROUP BY luogo, mese");
    return {db.rows(), nullptr};
}

Risultato sqlRicerca(const Contesto &c)
{
    Db db(c);
    sqlite3_stmt *stmt = db.prepare("SELECT " COLONNE_RIGA " FROM schede WHERE dipendente LIKE ?1 AND citta LIKE ?2"
                                    " ORDER BY dipendente COLLATE NOCASE");
    const QByteArray dipendente = "%" + filtroDipendente().toUtf8() + "%";
    const QByteArray citta = "%" + filtroCitta().toUtf8() + "%";
    sqlite3_bind_text(stmt, 1, dipendente.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(stmt, 2, citta.constData(), -1, SQLITE_TRANSIENT);
    return {db.rows(), nullptr};
}

Risultato sqlTutte(const Contesto &c)
{
    Db db(c);
    db.prepare("SELECT " COLONNE_RIGA " FROM schede ORDER BY dipendente COLLATE NOCASE");
    return {db.rows(), nullptr};
}

Risultato sqlEsporta(const Contesto &c)
{
    Db db(c);
    db.prepare("SELECT * FROM schede ORDER BY rowid");
    return {db.rows(), nullptr};
}

Risultato sqlUltima(const Contesto &c)
{
    Db db(c);
    db.prepare("SELECT * FROM schede ORDER BY rowid DESC LIMIT 1");
    return {db.rows(), nullptr};
}

Risultato sqlAccoda(const Contesto &c)
{
    static const TScheda s = schedaNuova();
    Db db(c, SQLITE_OPEN_READWRITE);
    // The archive is not synced to disk on each write either.
    db.exec("PRAGMA synchronous=OFF");
    sqlite3_stmt *stmt = db.prepare("INSERT INTO schede VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (int f = 0; f < TScheda::FieldCount; ++f) {
        const QByteArray text = s[f].toUtf8();
        sqlite3_bind_text(stmt, f + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
    if (sqlite3_step(stmt) != SQLITE_DONE)
        db.fail();
    return {1, nullptr};
}

void sqlRipristina(const Contesto &c)
{
    Db db(c, SQLITE_OPEN_READWRITE);
    db.exec(QByteArray("DELETE FROM schede WHERE rowid > " + QByteArray::number(c.schede)).constData());
}

const Misura kMisure[] = {
    {"riepilogo", false, riepilogo, nullptr},
    {"ricerca", false, ricerca, nullptr},
    {"tutte", false, tutte, nullptr},
    {"esporta", false, esporta, nullptr},
    {"esporta_xlsx", false, esportaXlsx, nullptr},
    {"finestra_riepilogo", false, Finestre::riepilogo, nullptr, Finestre::prepara},
    {"finestra_tutte", false, Finestre::tutte, nullptr, Finestre::prepara},
    {"finestra_esporta", false, Finestre::esporta, nullptr, Finestre::prepara},
    {"ultima", true, ultima, nullptr},
    {"accoda", true, accoda, ripristinaArchivio},
    {"file", false, fileIntero, nullptr},
    {"file_flusso", false, fileFlusso, nullptr},
    {"file_ultima", true, fileUltima, nullptr},
    {"file_accoda", true, fileAccoda, ripristinaArchivio},
    {"sql_riepilogo", false, sqlRiepilogo, nullptr},
    {"sql_ricerca", false, sqlRicerca, nullptr},
    {"sql_tutte", false, sqlTutte, nullptr},
    {"sql_esporta", false, sqlEsporta, nullptr},
    {"sql_ultima", true, sqlUltima, nullptr},
    {"sql_accoda", true, sqlAccoda, sqlRipristina},
    {"indice_numeri", false, indiceNumeri, nullptr},
    {"trova_numero", true, trovaNumero, nullptr},
    {"backup", false, backupArchivio, nullptr},
    {"gzip_1", false, gzipUno, nullptr},
    {"zip_1", false, zipUno, nullptr},
    {"zip_1_sync", false, zipUnoSync, nullptr},
    {"riepilogo_totale", false, riepilogoTotale, nullptr},
    {"valori", false, valori, nullptr},
    {"sql_valori", false, sqlValori, nullptr},
    {"lotto_emetti_1000", false, emettiMille, nullptr},
    {"lotto_emetti_10000", false, emettiDiecimila, nullptr},
    {"lotto_stampa_100", false, stampaCento, nullptr, preparaStampaCento},
    {"lotto_stampa_1000", false, stampaMille, nullptr, preparaStampaMille},
};

}

const Misura *trovaMisura(const QString &nome)
{
    for (const Misura &m : kMisure)
        if (nome == QLatin1String(m.nome))
            return &m;
    return nullptr;
}

void preparaMisura(const Misura &misura, const Contesto &c)
{
    if (misura.esegui == trovaNumero)
        preparaCassa(c);
}

QStringList nomiMisure()
{
    QStringList out;
    for (const Misura &m : kMisure)
        out << QString::fromLatin1(m.nome);
    return out;
}

QString filtroDipendente() { return QStringLiteral("ross"); }
QString filtroCitta() { return QStringLiteral("mi"); }
