/*
 * Turns the summary and the expiring list into texts: headings, rows, totals and notices. Rows and
 * headings are matched by position, eight columns for the summary and six for the expiring
 * vouchers, and the width lists follow the same order. The total lines and the notice first check
 * that the reading was complete and give no figures otherwise. righeAColonne then sets finished
 * rows in fixed-width lines for paper.
 */
#include "riepilogo/TabellaRiepilogo.h"

#include "core/RegoleScheda.h"

namespace TabellaRiepilogo {

// The order is shared with celle, celleTotale and larghezzeRiepilogo, and with the column numbers
// the window gives to the .xlsx export (2, 4, 6 for counts, 3, 5, 7 for amounts). A column added
// or moved here must be changed there too.
QStringList intestazioni()
{
    return {QStringLiteral("Luogo"), QStringLiteral("Mese"), QStringLiteral("Emessi"),
            QStringLiteral("Valore emesso"), QStringLiteral("Incassati"), QStringLiteral("Valore incassato"),
            QStringLiteral("Da incassare"), QStringLiteral("Valore da incassare")};
}

namespace {

// Fills columns 2 to 7, each count followed by its value.
QStringList conteggi(const Conteggi &c)
{
    return {QString::number(c.emessi), c.valoreEmessi.totale().testoEuro(),
            QString::number(c.incassati), c.valoreIncassati.totale().testoEuro(),
            QString::number(c.daIncassare), c.valoreDaIncassare.totale().testoEuro()};
}

}

QStringList celle(const RigaRiepilogo &riga)
{
    return QStringList{riga.luogo, testoMese(riga.anno, riga.mese)} + conteggi(riga.conteggi);
}

QStringList celleTotale(const Conteggi &totale)
{
    // The empty text takes the month's place, so that the figures stay under their headings.
    return QStringList{QStringLiteral("Totale"), QString()} + conteggi(totale);
}

QVector<QStringList> righe(const Riepilogo &r)
{
    QVector<QStringList> out;
    for (const RigaRiepilogo &riga : r.righe)
        out.append(celle(riga));
    out.append(celleTotale(r.totale));
    return out;
}

QStringList intestazioniScadenze()
{
    return {QStringLiteral("Buono n."), QStringLiteral("Dipendente"), QStringLiteral("Beneficiario"),
            QStringLiteral("Luogo"), QStringLiteral("Fine validit\u00E0"), QStringLiteral("Valore")};
}

// The end date comes from b and not from the record, so it is shown even when scheda could not be
// read and is blank.
QStringList celleScadenza(const BuonoInScadenza &b, const TScheda &scheda)
{
    auto campo = [&scheda](int f) { return scheda[f].trimmed(); };
    return {campo(TScheda::Numero), campo(TScheda::Dipendente), campo(TScheda::Beneficiario),
            campo(TScheda::Luogo), b.fine.toString(QStringLiteral("dd/MM/yyyy")), campo(TScheda::Valore)};
}

QStringList righeTotaleScadenze(const Scadenze &s, int giorni)
{
    // An interrupted reading gives the access message and returns here, before any count or sum is
    // written.
    if (!s.valore.completo())
        return RegoleScheda::righeMessaggioAccesso()
               << QStringLiteral("Scaduti o in scadenza entro %1 giorni: ").arg(giorni)
                      + TotaleValori::testoNonDisponibile();
    const int n = int(s.buoni.size());
    QStringList out{QStringLiteral("Scaduti o in scadenza entro %1 giorni: %2 %3 per un valore di %4")
                        .arg(giorni)
                        .arg(n)
                        .arg(n == 1 ? QStringLiteral("buono") : QStringLiteral("buoni"))
                        .arg(s.valore.totale().testoEuro())};
    if (s.valore.nonLeggibili())
        out.append(s.valore.testoNonLeggibili());
    // Singular and plural are separate sentences; with no invalid dates, neither line is added.
    if (s.dateNonValide == 1)
        out.append(QStringLiteral("1 buono non incassato senza una data di fine validit\u00E0 valida"));
    else if (s.dateNonValide > 1)
        out.append(QStringLiteral("%1 buoni non incassati senza una data di fine validit\u00E0 valida")
                       .arg(s.dateNonValide));
    return out;
}

QString avvisoScadenze(const Scadenze &s, int giorni)
{
    const int n = int(s.buoni.size());
    if (n == 0 || !s.valore.completo())
        return QString();
    const QString testo = n == 1 ? QStringLiteral("Attenzione: 1 buono non incassato scaduto o in scadenza "
                                                  "entro %2 giorni, per un valore di %3.")
                                 : QStringLiteral("Attenzione: %1 buoni non incassati scaduti o in scadenza "
                                                  "entro %2 giorni, per un valore di %3.");
    // arg replaces the lowest-numbered marker left. The plural text has %1, which takes n first;
    // the singular one starts at %2, so giorni goes there directly and the value into %3. Passing
    // n to the singular text would put 1 in the place of the days.
    return (n == 1 ? testo : testo.arg(n)).arg(giorni).arg(s.valore.totale().testoEuro());
}

// The issued sum is the one to ask, because each record's value is added to it, whether cashed or
// not.
QString nonLeggibili(const Conteggi &totale) { return totale.valoreEmessi.testoNonLeggibili(); }

QStringList righeDaIncassare(const Riepilogo &r)
{
    // A total of part of the archive would look like a real one, so no amount is given.
    if (!r.completo)
        return RegoleScheda::righeMessaggioAccesso()
               << QStringLiteral("Da incassare: ") + TotaleValori::testoNonDisponibile();
    QStringList out{QStringLiteral("Da incassare: %1 buoni per un valore di %2")
                        .arg(r.totale.daIncassare)
                        .arg(r.totale.valoreDaIncassare.totale().testoEuro())};
    const QString altri = nonLeggibili(r.totale);
    if (!altri.isEmpty())
        out.append(altri);
    return out;
}

QStringList righeAColonne(const QStringList &intestazioni, const QVector<QStringList> &righe,
                          const QVector<int> &larghezze)
{
    auto linea = [&](const QStringList &celle) {
        QString out;
        // Stops at the shorter of the two lists: a cell without a width is left out.
        for (int i = 0; i < celle.size() && i < larghezze.size(); ++i) {
            const int w = qAbs(larghezze.at(i));
            QString cella = celle.at(i);
            // Cut to w - 1 characters plus the ellipsis, so the column keeps its width: with 10, a
            // text of 12 characters keeps its first 9.
            if (cella.size() > w)
                cella = cella.left(w - 1) + QChar(0x2026);
            out += larghezze.at(i) < 0 ? cella.rightJustified(w) : cella.leftJustified(w);
            out += QStringLiteral("  ");
        }
        // Removes the last gap and the padding of empty cells at the end of the line.
        while (out.endsWith(QLatin1Char(' ')))
            out.chop(1);
        return out;
    };
    QStringList out{linea(intestazioni)};
    for (const QStringList &r : righe)
        out.append(linea(r));
    return out;
}

// The widths add up to 134 and the seven gaps of two blanks to 14, so a line has at most 148
// characters. The negative ones are the counts and amounts.
QVector<int> larghezzeRiepilogo() { return {40, 10, -8, -18, -9, -18, -12, -19}; }
// One width for each heading of intestazioniScadenze; lines have at most 138 characters, gaps
// included.
QVector<int> larghezzeScadenze() { return {12, 30, 30, 30, 14, -12}; }

}
