/*
 * Turns the bytes of a CSV file into a table and, for leggi and leggiFile, into employees by the
 * automatic choice of columns. leggiTabella decodes the text, picks the separator from the first
 * line that is not blank, splits the records and checks each row against the header. errore means
 * that nothing of the file can be used, while problemi gathers the faults of single rows. esitoDa
 * joins both into one errore, so its callers get rows or a message but not both.
 */
#include "emissione/LetturaCsv.h"

#include "emissione/ColonneFile.h"
#include "text/Cp1252.h"
#include "platform/RegularFile.h"
#include "text/TextRules.h"

#include <QFile>
#include <QStringDecoder>

namespace {
QString erroreRiga(int riga, const QString &motivo)
{
    return QStringLiteral("Riga %1 del file: %2").arg(riga).arg(motivo);
}

// The text of the file, or an error: UTF-8 when every byte sequence is
// valid UTF-8, otherwise Windows-1252 unless a byte has no meaning there.
bool decodifica(const QByteArray &bytes, QString *testo, QString *errore)
{
    // Tested before the control characters, because plain letters in UTF-16 bring zero bytes and
    // would be refused below with a less useful message.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        *errore = QStringLiteral("Il file \u00E8 scritto in UTF-16, una codifica che non pu\u00F2 essere letta: "
                                 "salvarlo come CSV in UTF-8 o Windows-1252.");
        return false;
    }
    // The scan works on raw bytes: in UTF-8 and Windows-1252 alike a byte below 0x20 is a control
    // character, never part of a letter.
    int riga = 1;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const quint8 b = quint8(bytes.at(i));
        if (b == '\n')
            ++riga;
        else if (b == 0 || (b < 0x20 && b != '\t' && b != '\r') || b == 0x7F) {
            *errore = erroreRiga(riga, QStringLiteral("il file non \u00E8 un file di testo (contiene caratteri "
                                                      "di controllo)."));
            return false;
        }
    }
    const bool bom = bytes.startsWith("\xEF\xBB\xBF");
    const QByteArray corpo = bom ? bytes.mid(3) : bytes;
    // Stateless makes a sequence cut off at the end of the file an error, where a stateful decoder
    // would wait for more bytes.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString comeUtf8 = utf8.decode(corpo);
    // UTF-8 goes first because accented Windows-1252 text rarely passes for it: 0xE0 before ";" is
    // not a valid sequence, whereas almost any bytes would pass as Windows-1252.
    if (!utf8.hasError()) {
        *testo = comeUtf8;
        return true;
    }
    if (bom) {
        *errore = QStringLiteral("Il file dichiara la codifica UTF-8 ma contiene sequenze non valide: la codifica "
                                 "non pu\u00F2 essere letta.");
        return false;
    }
    // Counted anew, as the first scan left riga at the last line.
    riga = 1;
    for (const char c : corpo) {
        if (c == '\n')
            ++riga;
        // The five bytes Windows-1252 leaves without a character.
        const quint8 b = quint8(c);
        if (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D) {
            *errore = erroreRiga(riga, QStringLiteral("la codifica del file non pu\u00F2 essere letta (non \u00E8 "
                                                      "n\u00E9 UTF-8 n\u00E9 Windows-1252)."));
            return false;
        }
    }
    *testo = Cp1252::decode(corpo);
    return true;
}

// riga is the line the record starts on, and lunghezza counts the raw characters, quotes,
// separators and line end included.
struct Record
{
    int riga = 0;
    QStringList campi;
    qsizetype lunghezza = 0;
};

bool vuoto(const Record &r)
{
    for (const QString &c : r.campi)
        if (!TextRules::isBlank(c))
            return false;
    return true;
}

// Splits the text into records, blank ones left out; a quoted field may hold separators, quotes
// doubled and line ends.
bool dividi(const QString &testo, QChar separatore, QList<Record> *records, QString *errore)
{
    int riga = 1;
    qsizetype i = 0;
    const qsizetype n = testo.size();
    while (i < n) {
        Record r;
        r.riga = riga;
        QString campo;
        const qsizetype inizio = i;
        bool fine = false;
        while (!fine) {
            // A quote opens a quoted field only as its first character; further on it is plain
            // text and stays in the field.
            if (i < n && testo.at(i) == QLatin1Char('"') && TextRules::isBlank(campo)) {
                campo.clear();
                ++i;
                for (;;) {
                    if (i >= n) {
                        *errore = erroreRiga(r.riga, QStringLiteral("un campo tra virgolette non \u00E8 chiuso."));
                        return false;
                    }
                    const QChar c = testo.at(i++);
                    // Line feeds inside quotes count too, or the later records would be reported
                    // with line numbers too low.
                    if (c == QLatin1Char('\n'))
                        ++riga;
                    if (c != QLatin1Char('"')) {
                        campo += c;
                    } else if (i < n && testo.at(i) == QLatin1Char('"')) {
                        // Two quotes stand for one: "a ""b""" is read as a "b".
                        campo += c;
                        ++i;
                    } else {
                        break;
                    }
                }
                // Text after the closing quote up to the separator is kept.
            }
            while (i < n && testo.at(i) != separatore && testo.at(i) != QLatin1Char('\n'))
                campo += testo.at(i++);
            // With CRLF line ends the loop above stops at the line feed and has already taken the
            // carriage return.
            if (campo.endsWith(QLatin1Char('\r')))
                campo.chop(1);
            r.campi.append(campo);
            campo.clear();
            // After a closing separator the loop runs once more, so "a;" gives two fields, the
            // second empty.
            if (i >= n || testo.at(i) == QLatin1Char('\n')) {
                fine = true;
                if (i < n)
                    ++riga;
            }
            ++i;
        }
        // At the end of the text i has gone one past n, hence qMin.
        r.lunghezza = qMin(i, n) - inizio;
        // Blank lines are left out here, and do not count to the limit.
        if (vuoto(r))
            continue;
        records->append(r);
        // The header is a record too, hence the one more.
        if (records->size() > LetturaCsv::kMassimoRighe + 1) {
            *errore = erroreRiga(r.riga, QStringLiteral("il file ha pi\u00F9 di %1 righe di dipendenti.")
                                             .arg(LetturaCsv::kMassimoRighe));
            return false;
        }
    }
    return true;
}

// The separator is the one of ";", tab and "," the header holds most of.
QChar separatoreDi(const QString &testo)
{
    QString intestazione;
    for (const QStringView riga : QStringView(testo).split(QLatin1Char('\n'))) {
        if (!TextRules::isBlank(riga.toString())) {
            intestazione = riga.toString();
            break;
        }
    }
    const QChar candidati[] = {QLatin1Char(';'), QLatin1Char('\t'), QLatin1Char(',')};
    // Ties go to the earlier candidate, and a header with none of them, such as a single column,
    // gets ";".
    QChar migliore = candidati[0];
    qsizetype volte = 0;
    for (const QChar c : candidati) {
        const qsizetype v = intestazione.count(c);
        if (v > volte) {
            volte = v;
            migliore = c;
        }
    }
    return migliore;
}
}

namespace LetturaCsv {

QString messaggioProblemi(const QStringList &problemi)
{
    QStringList righe = problemi.mid(0, 15);
    if (problemi.size() > 15)
        righe << QStringLiteral("... e altri %1.").arg(problemi.size() - 15);
    return QStringLiteral("Il file non pu\u00F2 essere letto:\r\n\r\n") + righe.join(QStringLiteral("\r\n"));
}

QString messaggioNessunDipendente()
{
    return QStringLiteral("Il file non contiene nessun dipendente dopo la riga di intestazione.");
}

TabellaCsv leggiTabella(const QByteArray &bytes)
{
    TabellaCsv tabella;
    if (bytes.size() > kMassimiByte) {
        tabella.errore = QStringLiteral("Il file \u00E8 troppo grande per un elenco di dipendenti (pi\u00F9 di %1 MB).")
                             .arg(kMassimiByte / (1024 * 1024));
        return tabella;
    }
    QString testo;
    if (!decodifica(bytes, &testo, &tabella.errore))
        return tabella;
    if (TextRules::isBlank(testo)) {
        tabella.errore = QStringLiteral("Il file \u00E8 vuoto.");
        return tabella;
    }
    QList<Record> records;
    if (!dividi(testo, separatoreDi(testo), &records, &tabella.errore))
        return tabella;
    // A file of nothing but separators is not blank as text, yet leaves no record.
    if (records.isEmpty()) {
        tabella.errore = QStringLiteral("Il file \u00E8 vuoto.");
        return tabella;
    }
    const Record &intestazione = records.first();
    for (const QString &nome : intestazione.campi)
        tabella.intestazione << TextRules::trimmed(nome);
    // Every row is looked at, so that all the problems are told at once.
    const qsizetype colonne = intestazione.campi.size();
    for (int k = 1; k < records.size(); ++k) {
        // A copy, since blank fields at the end may be taken off.
        Record r = records.at(k);
        if (r.lunghezza > kMassimaLunghezzaRiga) {
            tabella.problemi << erroreRiga(r.riga, QStringLiteral("la riga \u00E8 troppo lunga (pi\u00F9 di %1 "
                                                                  "caratteri).")
                                                       .arg(kMassimaLunghezzaRiga));
            continue;
        }
        // Separators left at the end of a row by spreadsheets add nothing.
        while (r.campi.size() > colonne && TextRules::isBlank(r.campi.last()))
            r.campi.removeLast();
        // With 5 columns, a row of 7 fields whose last is blank comes down to 6 and is refused. A
        // shorter row is kept, and valore() gives empty texts for what it lacks.
        if (r.campi.size() > colonne) {
            tabella.problemi << erroreRiga(r.riga, QStringLiteral("la riga ha %1 campi, l'intestazione %2.")
                                                       .arg(r.campi.size())
                                                       .arg(colonne));
            continue;
        }
        tabella.righe.append({r.riga, r.campi});
    }
    return tabella;
}

TabellaCsv leggiTabellaFile(const QString &path)
{
    TabellaCsv tabella;
    QByteArray bytes;
    RegularFile::Kind tipo = RegularFile::Kind::Regular;
    QString motivo;
    if (RegularFile::read(path, kMassimiByte, &bytes, &tipo, &motivo))
        return leggiTabella(bytes);
    const QString prefisso = QStringLiteral("Il file non pu\u00F2 essere letto: ");
    switch (tipo) {
    case RegularFile::Kind::Folder:
        tabella.errore = prefisso + QStringLiteral("\u00E8 una cartella, non un file.");
        break;
    case RegularFile::Kind::Device:
        tabella.errore = prefisso + QStringLiteral("\u00E8 un dispositivo, non un file.");
        break;
    case RegularFile::Kind::Pipe:
        tabella.errore = prefisso + QStringLiteral("\u00E8 una pipe con nome (FIFO), non un file.");
        break;
    case RegularFile::Kind::Other:
        tabella.errore = prefisso + QStringLiteral("non \u00E8 un file di testo.");
        break;
    // tipo alone does not explain these two, so the reason read() gave is shown.
    case RegularFile::Kind::Regular:
    case RegularFile::Kind::Missing:
        tabella.errore = prefisso + motivo;
        break;
    }
    return tabella;
}

namespace {
Esito esitoDa(const TabellaCsv &tabella)
{
    Esito esito;
    if (!tabella.errore.isEmpty()) {
        esito.errore = tabella.errore;
        return esito;
    }
    const ColonneFile::Proposta proposta = ColonneFile::automatica(tabella.intestazione);
    QStringList problemi = proposta.note;
    // A repeated column leaves its field unrecognised, so the notes are tested first; otherwise
    // "Dipendente;Dipendente" would be told it has no header.
    if (problemi.isEmpty() && !proposta.riconosciuta) {
        esito.errore = QStringLiteral("Il file non ha una riga di intestazione: la prima riga deve nominare le "
                                      "colonne Dipendente, Via, Citt\u00E0, Cellulare, Beneficiario.");
        return esito;
    }
    if (problemi.isEmpty() && proposta.scelta[ColonneFile::Dipendente].tipo == ColonneFile::Fonte::Nessuna)
        problemi << erroreRiga(1, QStringLiteral("manca la colonna \"Dipendente\"."));
    // Refused rows are not in righe, so an empty list means no employees only when
    // tabella.problemi is empty too.
    if (problemi.isEmpty() && tabella.righe.isEmpty() && tabella.problemi.isEmpty())
        problemi << messaggioNessunDipendente();
    problemi << tabella.problemi;
    // One bad row refuses the whole file, so no partial list reaches the caller.
    if (!problemi.isEmpty()) {
        esito.errore = problemi.join(QLatin1Char('\n'));
        return esito;
    }
    // Only the rows are taken: a repeated employee is no error here and doppi is dropped.
    esito.righe = ColonneFile::applica(tabella, proposta.scelta).righe;
    return esito;
}
}

Esito leggi(const QByteArray &bytes)
{
    return esitoDa(leggiTabella(bytes));
}

Esito leggiFile(const QString &path)
{
    return esitoDa(leggiTabellaFile(path));
}
}
