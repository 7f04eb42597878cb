/*
 * Makes voucher records by drawing from fixed lists, and writes the same records to an archive
 * file and to a SQLite table, timing the two separately. All draws come from one random sequence,
 * so a change to a list's length or to the number of draws changes the records that follow.
 * generaArchivio works block by block: it generates outside the clocks, encodes and appends to the
 * archive, then inserts the rows inside one transaction. The first failure ends the loop, and the
 * clean-up after it runs in either case.
 */
#include "bench/Generatore.h"

#include "archive/Archivio.h"
#include "platform/Errors.h"

#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QVector>

#include <sqlite3.h>

// The position in this list is the field's index in TScheda: the table is created in this order
// and the values are bound by index. A name out of place would put a field's text under the wrong
// column, and the SQL measurements would query the wrong data.
const char *const kColonneSql[TScheda::FieldCount] = {
    "dipendente", "via", "citta", "cellulare", "numero", "inizio_validita", "fine_validita",
    "beneficiario", "valore", "luogo", "condizioni", "note", "incassato"};

namespace {

const char16_t *const kCognomi[] = {
    u"Rossi", u"Russo", u"Ferrari", u"Esposito", u"Bianchi", u"Romano", u"Colombo", u"Ricci",
    u"Marino", u"Greco", u"Bruno", u"Gallo", u"Conti", u"De Luca", u"Mancini", u"Costa",
    u"Giordano", u"Rizzo", u"Lombardi", u"Moretti", u"Barbieri", u"Fontana", u"Santoro", u"Mariani",
    u"Rinaldi", u"Caruso", u"Ferrara", u"Galli", u"Martini", u"Leone", u"Longo", u"Gentile",
    u"Martinelli", u"Vitale", u"Lombardo", u"Serra", u"Coppola", u"De Santis", u"D'Angelo", u"Marchetti",
    u"Parisi", u"Villa", u"Conte", u"Ferraro", u"Ferri", u"Fabbri", u"Bianco", u"Marini",
    u"Grasso", u"Valentini", u"Messina", u"Sala", u"De Angelis", u"Gatti", u"Pellegrini", u"Palumbo",
    u"Sanna", u"Farina", u"Rossetti", u"Cattaneo", u"Morelli", u"Mazza", u"Testa", u"Grassi",
    u"Pellegrino", u"Carbone", u"Giuliani", u"Benedetti", u"Barone", u"Rossini", u"Caputo", u"Montanari",
    u"Guerra", u"Palmieri", u"Bernardi", u"Martino", u"Fiore", u"De Rosa", u"Ferretti", u"Bellini",
    u"Basile", u"Riva", u"Donati", u"Piras", u"Vitali", u"Battaglia", u"Sartori", u"Neri",
    u"Costantini", u"Milani", u"Pagano", u"Ruggiero", u"Sorrentino", u"D'Amico", u"Orlando", u"Damico",
    u"Negri", u"Ross\u00EC", u"Fumagalli", u"Nicol\u00F2"};

const char16_t *const kNomi[] = {
    u"Mario", u"Luca", u"Giuseppe", u"Marco", u"Andrea", u"Francesco", u"Alessandro", u"Giovanni",
    u"Roberto", u"Stefano", u"Paolo", u"Antonio", u"Davide", u"Matteo", u"Simone", u"Lorenzo",
    u"Federico", u"Riccardo", u"Fabio", u"Massimo", u"Nicol\u00F2", u"Emanuele", u"Pietro", u"Salvatore",
    u"Maria", u"Giulia", u"Francesca", u"Sara", u"Laura", u"Anna", u"Chiara", u"Valentina",
    u"Alessandra", u"Elena", u"Silvia", u"Martina", u"Federica", u"Paola", u"Roberta", u"Giorgia",
    u"Elisa", u"Simona", u"Monica", u"Cristina", u"Barbara", u"Ilaria", u"Beatrice", u"Alice",
    u"Aurora", u"Sof\u00EDa", u"Noemi", u"Gianluca", u"Michele", u"Daniele", u"Claudio", u"Vincenzo"};

const char16_t *const kVie[] = {
    u"Via Roma", u"Via Garibaldi", u"Via Mazzini", u"Via Cavour", u"Corso Vittorio Emanuele II",
    u"Via Dante Alighieri", u"Piazza della Libert\u00E0", u"Via Verdi", u"Viale Europa", u"Via Marconi",
    u"Via Matteotti", u"Via XX Settembre", u"Via IV Novembre", u"Via Manzoni", u"Via Leopardi",
    u"Via San Francesco d'Assisi", u"Via Gramsci", u"Corso Italia", u"Via dei Mille", u"Via Volta",
    u"Viale della Repubblica", u"Via Nazionale", u"Via Solferino", u"Largo Augusto", u"Via del Corso",
    u"Via Carducci", u"Via Pascoli", u"Via Kennedy", u"Piazza Duomo", u"Via Trieste",
    u"Via Trento", u"Via Po", u"Via Montenapoleone", u"Borgo Santa Croce", u"Vicolo Stretto",
    u"Via Torino", u"Via Napoli", u"Via Bologna", u"Strada Provinciale 12", u"Via Aurelia"};

const char16_t *const kCitta[] = {
    u"Milano", u"Roma", u"Napoli", u"Torino", u"Palermo", u"Genova", u"Bologna", u"Firenze",
    u"Bari", u"Catania", u"Venezia", u"Verona", u"Messina", u"Padova", u"Trieste", u"Brescia",
    u"Parma", u"Taranto", u"Prato", u"Modena", u"Reggio Calabria", u"Reggio Emilia", u"Perugia",
    u"Livorno", u"Ravenna", u"Cagliari", u"Foggia", u"Rimini", u"Salerno", u"Ferrara", u"Sassari",
    u"Latina", u"Monza", u"Siracusa", u"Pescara", u"Bergamo", u"Forl\u00EC", u"Trento", u"Vicenza",
    u"Terni", u"Bolzano", u"Novara", u"Piacenza", u"Ancona", u"Andria", u"Arezzo", u"Udine",
    u"Cesena", u"Lecce", u"Canic\u00E0tti"};

// Amounts are text with a decimal comma, as in the records; the SQL summary of values turns "5,29"
// into 5.29 before adding up.
const char16_t *const kValori[] = {u"5,29", u"7,00", u"7,50", u"8,00", u"10,00", u"6,50", u"9,00"};

const char16_t *const kLuoghi[] = {
    u"Esercizi convenzionati della zona", u"Mensa aziendale", u"Bar e ristoranti convenzionati",
    u"Supermercati aderenti al circuito", u"Tutti gli esercizi che espongono il marchio"};

const char16_t *const kCondizioni[] = {
    u"Non cumulabile oltre otto buoni al giorno, non convertibile in denaro, non d\u00E0 diritto a resto.",
    u"Utilizzabile solo dal titolare nei giorni lavorativi.",
    u"Valido esclusivamente per la somministrazione di alimenti e bevande. Non cedibile, non "
    u"commerciabile, non convertibile in denaro."};

// Entries listed more than once are drawn more often: the first fills five of the ten places, so
// about half the records get it.
const char16_t *const kNote[] = {
    u"", u"", u"", u"", u"", u"Consegnato a mano", u"Sostituisce il buono smarrito",
    u"Turno serale", u"Ritirato dal collega", u"Trasferta a Milano \u2013 rimborso pasto"};

// Takes the array by reference, so a plain pointer does not compile. The index is not checked:
// callers draw it with pick over the same list's length, which keeps it between 0 and N - 1.
template <size_t N>
QString from(const char16_t *const (&list)[N], int i)
{
    return QString::fromUtf16(list[i]);
}

// Opens or fails with the message of the database.
bool sqliteOk(sqlite3 *db, int rc, QString *error)
{
    // DONE and ROW are successes too, so one check serves sqlite3_exec, sqlite3_prepare_v2 and
    // sqlite3_step.
    if (rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW)
        return true;
    *error = QString::fromUtf8(sqlite3_errmsg(db));
    return false;
}

}

// Two draws, over 100 surnames and 56 given names: 5,600 possible people, so larger archives are
// bound to repeat names.
QString Generatore::persona()
{
    constexpr int nCognomi = int(sizeof(kCognomi) / sizeof(*kCognomi));
    constexpr int nNomi = int(sizeof(kNomi) / sizeof(*kNomi));
    return from(kCognomi, pick(nCognomi)) + QLatin1Char(' ') + from(kNomi, pick(nNomi));
}

// posizione only becomes the voucher's number; everything else depends on the draws made before.
// To get the same archive again, records must be asked for in the same order from a fresh
// generator. The number of draws varies, since about one record in four draws a second person.
TScheda Generatore::scheda(int posizione)
{
    TScheda s;
    s[TScheda::Dipendente] = persona();
    s[TScheda::Via] = from(kVie, pick(int(std::size(kVie)))) + QStringLiteral(", ")
                      + QString::number(1 + pick(180));
    s[TScheda::Citta] = from(kCitta, pick(int(std::size(kCitta))));
    // The prefix runs from 320 to 399 and the rest is padded to seven digits: draws of 27 and
    // 12345 give "347 0012345".
    s[TScheda::Cellulare] = QStringLiteral("3%1 %2")
                                .arg(20 + pick(80), 2, 10, QLatin1Char('0'))
                                .arg(pick(10000000), 7, 10, QLatin1Char('0'));
    s[TScheda::Numero] = QString::number(posizione);
    // The offset runs from 0 to 1094 days, so validity starts between 1 January 2022 and 30
    // December 2024.
    const QDate inizio = QDate(2022, 1, 1).addDays(pick(3 * 365));
    // The SQL summary of values cuts month and year out of this text by position, so the two-digit
    // day and month matter.
    s[TScheda::InizioValidita] = inizio.toString(QStringLiteral("dd/MM/yyyy"));
    static const int kDurate[] = {30, 31, 90, 180, 365};
    s[TScheda::FineValidita] =
        inizio.addDays(kDurate[pick(int(std::size(kDurate)))]).toString(QStringLiteral("dd/MM/yyyy"));
    // Most vouchers go to the employee; some to a relative.
    s[TScheda::Beneficiario] = pick(4) == 0 ? persona() : s[TScheda::Dipendente];
    s[TScheda::Valore] = from(kValori, pick(int(std::size(kValori))));
    s[TScheda::Luogo] = from(kLuoghi, pick(int(std::size(kLuoghi))));
    s[TScheda::Condizioni] = from(kCondizioni, pick(int(std::size(kCondizioni))));
    s[TScheda::Note] = from(kNote, pick(int(std::size(kNote))));
    s[TScheda::Incassato] = pick(10) < 4 ? incassatoSi() : incassatoNo();
    return s;
}

// tempi and error must not be null. The times are added to what tempi already holds, not reset.
bool generaArchivio(const QString &path, const QString &dbPath, int count, TempiGenerazione *tempi,
                    QString *error)
{
    constexpr int kBlocco = 10000;
    // The same count always gives the same records. The product wraps at 32 bits, and since the
    // multiplier is odd, different counts still give different seeds.
    Generatore gen(std::uint32_t(count) * 2654435761u);
    QFile::remove(path);
    // An old database would make CREATE TABLE fail, the table being there already.
    QFile::remove(dbPath);

    sqlite3 *db = nullptr;
    if (sqlite3_open(dbPath.toUtf8().constData(), &db) != SQLITE_OK) {
        *error = QString::fromUtf8(sqlite3_errmsg(db));
        // SQLite can hand back a handle even when opening fails; it has to be closed, and only
        // after its message has been read.
        sqlite3_close(db);
        return false;
    }
    QByteArray create("CREATE TABLE schede (");
    QByteArray insert("INSERT INTO schede VALUES (");
    // Gives "dipendente TEXT, via TEXT, ..." and one placeholder for each column. No key is
    // declared, so SQLite numbers the rows from 1 and rowid equals the record's position, which
    // the measurements use for order and for removing added rows.
    for (int f = 0; f < TScheda::FieldCount; ++f) {
        create += QByteArray(f ? ", " : "") + kColonneSql[f] + " TEXT";
        insert += f ? ", ?" : "?";
    }
    create += ")";
    insert += ")";
    sqlite3_stmt *stmt = nullptr;
    // The chain stops at the first failure, leaving its message in error and stmt null if the
    // statement was not prepared. Journal and syncing are turned off for speed, and one
    // transaction spans all the inserts.
    bool ok = sqliteOk(db, sqlite3_exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF", nullptr,
                                        nullptr, nullptr), error)
              && sqliteOk(db, sqlite3_exec(db, create.constData(), nullptr, nullptr, nullptr), error)
              && sqliteOk(db, sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), error)
              && sqliteOk(db, sqlite3_prepare_v2(db, insert.constData(), -1, &stmt, nullptr), error);

    // An IoError from the archive is turned into a message here, so that the statement and the
    // database are still released below.
    try {
        TArchivio archivio;
        archivio.Apri(path);
        QVector<TScheda> schede;
        QByteArray blocco;
        QElapsedTimer timer;
        for (int first = 1; ok && first <= count; first += kBlocco) {
            // The last block may be short: with 25,000 records, first is 20,001 in the third round
            // and n is 5,000.
            const int n = qMin(kBlocco, count - first + 1);
            schede.resize(n);
            for (int i = 0; i < n; ++i)
                schede[i] = gen.scheda(first + i);

            // Started after the records are generated, so only encoding and appending count for
            // the archive.
            timer.start();
            // Widened before multiplying, so the size is not computed in int. Record i takes the
            // kSize bytes from i * kSize, with no gaps.
            blocco.resize(qsizetype(n) * TScheda::kSize);
            for (int i = 0; i < n; ++i)
                schede[i].encodeInto(blocco.data() + qsizetype(i) * TScheda::kSize);
            archivio.AccodaBlocco(blocco);
            tempi->archivioMs += timer.nsecsElapsed() / 1e6;

            timer.start();
            for (int i = 0; ok && i < n; ++i) {
                for (int f = 0; f < TScheda::FieldCount; ++f) {
                    const QByteArray text = schede[i][f].toUtf8();
                    // Parameters count from 1. SQLITE_TRANSIENT makes SQLite copy the text, which
                    // is gone at the end of this round.
                    sqlite3_bind_text(stmt, f + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
                }
                ok = sqliteOk(db, sqlite3_step(stmt), error);
                // A statement must be reset before it can be bound again. The message of a failed
                // step has already been taken.
                sqlite3_reset(stmt);
            }
            tempi->sqliteMs += timer.nsecsElapsed() / 1e6;
        }
        archivio.Chiudi();
    } catch (const IoError &e) {
        *error = e.message();
        ok = false;
    }
    // Finalized before the close, which would refuse to go through with a statement still open; a
    // null stmt does no harm.
    sqlite3_finalize(stmt);
    QElapsedTimer timer;
    timer.start();
    // The commit is part of the cost of the inserts, so its time is added to theirs. After a
    // failure it is skipped.
    ok = ok && sqliteOk(db, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), error);
    tempi->sqliteMs += timer.nsecsElapsed() / 1e6;
    sqlite3_close(db);
    return ok;
}
