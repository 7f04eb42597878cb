#include "emissione/LetturaCsv.h"

#include "platform/Cp1252.h"
#include "platform/TextRules.h"

#include <QFile>
#include <QStringDecoder>

namespace {
enum Colonna { Dipendente, Via, Citta, Cellulare, Beneficiario, NumeroColonne, Altra = -1 };

// A header name as compared: accents taken off, lower case, trimmed.
QString chiave(const QString &nome)
{
    const QString scomposto = nome.normalized(QString::NormalizationForm_D);
    QString out;
    for (const QChar c : scomposto)
        if (c.category() != QChar::Mark_NonSpacing)
            out += c.toLower();
    return TextRules::trimmed(out);
}

Colonna colonnaDi(const QString &nome)
{
    static const char *const nomi[NumeroColonne] = {"dipendente", "via", "citta", "cellulare", "beneficiario"};
    const QString k = chiave(nome);
    for (int c = 0; c < NumeroColonne; ++c)
        if (k == QLatin1String(nomi[c]))
            return Colonna(c);
    return Altra;
}

QString erroreRiga(int riga, const QString &motivo)
{
    return QStringLiteral("Riga %1 del file: %2").arg(riga).arg(motivo);
}

// The text of the file, or an error: UTF-8 when every byte sequence is
// valid UTF-8, otherwise Windows-1252 unless a byte has no meaning there.
bool decodifica(const QByteArray &bytes, QString *testo, QString *errore)
{
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        *errore = QStringLiteral("Il file \u00E8 scritto in UTF-16, una codifica che non pu\u00F2 essere letta: "
                                 "salvarlo come CSV in UTF-8 o Windows-1252.");
        return false;
    }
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
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString comeUtf8 = utf8.decode(corpo);
    if (!utf8.hasError()) {
        *testo = comeUtf8;
        return true;
    }
    if (bom) {
        *errore = QStringLiteral("Il file dichiara la codifica UTF-8 ma contiene sequenze non valide: la codifica "
                                 "non pu\u00F2 essere letta.");
        return false;
    }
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

struct Record
{
    int riga = 0;
    QStringList campi;
    qsizetype lunghezza = 0;
};

// Splits the text into records; a quoted field may hold separators, quotes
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
            if (i < n && testo.at(i) == QLatin1Char('"') && TextRules::isBlank(campo)) {
                campo.clear();
                ++i;
                for (;;) {
                    if (i >= n) {
                        *errore = erroreRiga(r.riga, QStringLiteral("un campo tra virgolette non \u00E8 chiuso."));
                        return false;
                    }
                    const QChar c = testo.at(i++);
                    if (c == QLatin1Char('\n'))
                        ++riga;
                    if (c != QLatin1Char('"')) {
                        campo += c;
                    } else if (i < n && testo.at(i) == QLatin1Char('"')) {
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
            if (campo.endsWith(QLatin1Char('\r')))
                campo.chop(1);
            r.campi.append(campo);
            campo.clear();
            if (i >= n || testo.at(i) == QLatin1Char('\n')) {
                fine = true;
                if (i < n)
                    ++riga;
            }
            ++i;
        }
        r.lunghezza = qMin(i, n) - inizio;
        records->append(r);
        if (records->size() > LetturaCsv::kMassimoRighe + 1) {
            *errore = erroreRiga(r.riga, QStringLiteral("il file ha pi\u00F9 di %1 righe di dipendenti.")
                                             .arg(LetturaCsv::kMassimoRighe));
            return false;
        }
    }
    return true;
}

bool vuoto(const Record &r)
{
    for (const QString &c : r.campi)
        if (!TextRules::isBlank(c))
            return false;
    return true;
}

// The separator is the one of ";", tab and "," the header holds most of.
QChar separatoreDi(const QString &testo)
{
    QString intestazione = testo.section(QLatin1Char('\n'), 0, 0);
    const QChar candidati[] = {QLatin1Char(';'), QLatin1Char('\t'), QLatin1Char(',')};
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

Esito leggi(const QByteArray &bytes)
{
    Esito esito;
    if (bytes.size() > kMassimiByte) {
        esito.errore = QStringLiteral("Il file \u00E8 troppo grande per un elenco di dipendenti (pi\u00F9 di %1 MB).")
                           .arg(kMassimiByte / (1024 * 1024));
        return esito;
    }
    QString testo;
    if (!decodifica(bytes, &testo, &esito.errore))
        return esito;
    if (TextRules::isBlank(testo)) {
        esito.errore = QStringLiteral("Il file \u00E8 vuoto.");
        return esito;
    }
    QList<Record> records;
    if (!dividi(testo, separatoreDi(testo), &records, &esito.errore))
        return esito;
    // Blank lines after the last row are left by many editors.
    while (!records.isEmpty() && vuoto(records.last()))
        records.removeLast();

    const Record &intestazione = records.first();
    int posizione[NumeroColonne] = {-1, -1, -1, -1, -1};
    bool qualcuna = false;
    for (int i = 0; i < intestazione.campi.size(); ++i) {
        const Colonna c = colonnaDi(intestazione.campi.at(i));
        if (c == Altra)
            continue;
        if (posizione[c] >= 0) {
            esito.errore = erroreRiga(1, QStringLiteral("la colonna \"%1\" \u00E8 ripetuta.")
                                             .arg(TextRules::trimmed(intestazione.campi.at(i))));
            return esito;
        }
        posizione[c] = i;
        qualcuna = true;
    }
    if (!qualcuna) {
        esito.errore = QStringLiteral("Il file non ha una riga di intestazione: la prima riga deve nominare le "
                                      "colonne Dipendente, Via, Citt\u00E0, Cellulare, Beneficiario.");
        return esito;
    }
    if (posizione[Dipendente] < 0) {
        esito.errore = erroreRiga(1, QStringLiteral("manca la colonna \"Dipendente\"."));
        return esito;
    }
    if (records.size() < 2) {
        esito.errore = QStringLiteral("Il file non contiene nessun dipendente dopo la riga di intestazione.");
        return esito;
    }
    // Rows are handed over only when the whole file is read.
    QList<RigaDipendente> righe;
    for (int k = 1; k < records.size(); ++k) {
        const Record &r = records.at(k);
        if (r.lunghezza > kMassimaLunghezzaRiga) {
            esito.errore = erroreRiga(r.riga, QStringLiteral("la riga \u00E8 troppo lunga (pi\u00F9 di %1 caratteri).")
                                                  .arg(kMassimaLunghezzaRiga));
            return esito;
        }
        if (vuoto(r)) {
            esito.errore = erroreRiga(r.riga, QStringLiteral("la riga \u00E8 vuota."));
            return esito;
        }
        if (r.campi.size() > intestazione.campi.size()) {
            esito.errore = erroreRiga(r.riga, QStringLiteral("la riga ha %1 campi, l'intestazione %2.")
                                                  .arg(r.campi.size())
                                                  .arg(intestazione.campi.size()));
            return esito;
        }
        auto campo = [&](Colonna c) {
            const int p = posizione[c];
            return p >= 0 && p < r.campi.size() ? TextRules::trimmed(r.campi.at(p)) : QString();
        };
        RigaDipendente d;
        d.riga = r.riga;
        d.dipendente = campo(Dipendente);
        d.via = campo(Via);
        d.citta = campo(Citta);
        d.cellulare = campo(Cellulare);
        d.beneficiario = campo(Beneficiario);
        righe.append(d);
    }
    esito.righe = righe;
    return esito;
}

Esito leggiFile(const QString &path)
{
    Esito esito;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        esito.errore = QStringLiteral("Il file non pu\u00F2 essere letto: %1").arg(file.errorString());
        return esito;
    }
    // One byte more than the limit is enough to know it is passed.
    const QByteArray bytes = file.read(kMassimiByte + 1);
    if (file.error() != QFileDevice::NoError) {
        esito.errore = QStringLiteral("Il file non pu\u00F2 essere letto: %1").arg(file.errorString());
        return esito;
    }
    return leggi(bytes);
}
}
