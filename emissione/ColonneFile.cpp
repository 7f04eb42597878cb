/*
 * Ties the columns of an employee file to the five employee fields and turns its rows into
 * employees. proponi looks for a remembered choice whose signature matches the header and
 * otherwise falls back on automatica, which goes by the column names. The resulting Scelta can be
 * tested with mancante, stored with ricorda and handed to applica, which reads each row through
 * valore and gathers repeated names. scritta and letta are the two halves of one text format, and
 * chiaviDa and proponi share one set of keys, so both sides must change together.
 */
#include "emissione/ColonneFile.h"

#include "archive/ArchivioSchede.h"
#include "text/IniProfile.h"
#include "text/TextRules.h"

#include <QCryptographicHash>
#include <QHash>

#include <algorithm>
#include <functional>

namespace {

const QString kSezione = QStringLiteral("Colonne File");
const QString kChiaviCampi[ColonneFile::NumeroCampi] = {QStringLiteral("Dipendente"), QStringLiteral("Via"),
                                                        QStringLiteral("Citta"), QStringLiteral("Cellulare"),
                                                        QStringLiteral("Beneficiario")};

// A header name as compared: accents off, lower case, every run of
// characters other than letters and digits one blank ("Cell." = "cell").
QString chiave(const QString &nome)
{
    const QString scomposto = nome.normalized(QString::NormalizationForm_D);
    QString out;
    for (const QChar c : scomposto) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        out += c.isLetterOrNumber() ? c.toLower() : QLatin1Char(' ');
    }
    return out.simplified();
}

// The names each field is known by, the program's own first; an earlier
// name wins over a later one when a file has both.
const QStringList &nomiNoti(int campo)
{
    // Lists in the order of Campo. Each name must be spelled as chiave() returns it, lower case,
    // without accents and with single blanks, or it can never match a header.
    static const QStringList nomi[ColonneFile::NumeroCampi] = {
        {QStringLiteral("dipendente"), QStringLiteral("nominativo"), QStringLiteral("cognome e nome"),
         QStringLiteral("cognome nome"), QStringLiteral("nome e cognome"), QStringLiteral("nome cognome"),
         QStringLiteral("nominativo dipendente"), QStringLiteral("dipendenti"), QStringLiteral("lavoratore")},
        {QStringLiteral("via"), QStringLiteral("indirizzo"), QStringLiteral("indirizzo di residenza"),
         QStringLiteral("indirizzo residenza"), QStringLiteral("residenza"), QStringLiteral("domicilio")},
        {QStringLiteral("citta"), QStringLiteral("comune"), QStringLiteral("localita"),
         QStringLiteral("comune di residenza"), QStringLiteral("citta di residenza"),
         QStringLiteral("comune residenza")},
        {QStringLiteral("cellulare"), QStringLiteral("cell"), QStringLiteral("telefono cellulare"),
         QStringLiteral("telefono"), QStringLiteral("tel"), QStringLiteral("numero di telefono"),
         QStringLiteral("recapito telefonico"), QStringLiteral("mobile")},
        {QStringLiteral("beneficiario"), QStringLiteral("ragione sociale"), QStringLiteral("ditta"),
         QStringLiteral("azienda"), QStringLiteral("societa"), QStringLiteral("datore di lavoro")}};
    return nomi[campo];
}

// The column whose name is the earliest of nomi, -1 when none; *rango is
// that name's place, *ripetuta the second column of the same name.
int colonnaPer(const QStringList &chiavi, const QStringList &nomi, int *rango, int *ripetuta)
{
    // Starting the rank one past the last name lets the first known column win. For
    // "Nominativo;Dipendente;Nominativo" column 0 sets rank 1, column 1 takes over with rank 0,
    // and column 2 is passed over as worse, so the result is 1 with no repetition.
    int migliore = -1;
    *rango = int(nomi.size());
    *ripetuta = -1;
    for (int c = 0; c < chiavi.size(); ++c) {
        const int r = int(nomi.indexOf(chiavi.at(c)));
        if (r < 0 || r > *rango)
            continue;
        if (r == *rango) {
            if (*ripetuta < 0)
                *ripetuta = c;
            continue;
        }
        migliore = c;
        *rango = r;
        *ripetuta = -1;
    }
    return migliore;
}

// Identifies a header by its compared names in their order: case, accents and punctuation may
// change without losing the remembered choice, while moving or renaming columns gives another
// signature.
QString firma(const QStringList &intestazione)
{
    QStringList chiavi;
    for (const QString &n : intestazione)
        chiavi << chiave(n);
    // chiave() turns U+001F into a blank, so the separator cannot occur in a name, and the two
    // columns "a" and "b" differ from the one column "a b".
    return QString::fromLatin1(
        QCryptographicHash::hash(chiavi.join(QChar(0x1F)).toUtf8(), QCryptographicHash::Sha1).toHex());
}

// Columns are written from 1 although Fonte counts from 0: daColonna(0) gives "colonna:1" and
// unite(0, 1) gives "unite:1+2". letta() takes the 1 off again.
QString scritta(const ColonneFile::Fonte &f)
{
    switch (f.tipo) {
    case ColonneFile::Fonte::Colonna:
        return QStringLiteral("colonna:%1").arg(f.colonna + 1);
    case ColonneFile::Fonte::Unite:
        return QStringLiteral("unite:%1+%2").arg(f.colonna + 1).arg(f.seconda + 1);
    case ColonneFile::Fonte::Testo:
        return QStringLiteral("testo:") + TextRules::trimmed(f.testo);
    case ColonneFile::Fonte::Nessuna:
        break;
    }
    return QStringLiteral("nessuna");
}

// A remembered source, or false when the text is not one for this header.
bool letta(const QString &testo, int colonne, ColonneFile::Fonte *f)
{
    // Back to a column from 0, refused outside the header: with 3 columns "3" gives 2, while "0",
    // "4" and text that is no number fail.
    auto numero = [colonne](const QString &t, int *c) {
        bool ok = false;
        *c = t.toInt(&ok) - 1;
        return ok && *c >= 0 && *c < colonne;
    };
    if (testo == QLatin1String("nessuna")) {
        *f = ColonneFile::Fonte();
        return true;
    }
    if (testo.startsWith(QLatin1String("testo:"))) {
        *f = ColonneFile::Fonte::daTesto(testo.mid(6));
        return true;
    }
    int a = -1;
    int b = -1;
    if (testo.startsWith(QLatin1String("colonna:")) && numero(testo.mid(8), &a)) {
        *f = ColonneFile::Fonte::daColonna(a);
        return true;
    }
    const QStringList parti = testo.mid(6).split(QLatin1Char('+'));
    if (testo.startsWith(QLatin1String("unite:")) && parti.size() == 2 && numero(parti.at(0), &a)
        && numero(parti.at(1), &b)) {
        *f = ColonneFile::Fonte::unite(a, b);
        return true;
    }
    return false;
}

// Needs at least one row, since takeLast() on an empty list is not allowed; applica() calls it for
// groups of two or more. Rows 2, 5, 9 give "2, 5 e 9".
QString elencoRighe(const QList<int> &righe)
{
    QStringList numeri;
    for (int r : righe)
        numeri << QString::number(r);
    const QString ultimo = numeri.takeLast();
    return numeri.join(QStringLiteral(", ")) + QStringLiteral(" e ") + ultimo;
}
}

namespace ColonneFile {

QString nomeCampo(int campo)
{
    static const QString nomi[NumeroCampi] = {QStringLiteral("Dipendente"), QStringLiteral("Via"),
                                              QStringLiteral("Citt\u00E0"), QStringLiteral("Cellulare"),
                                              QStringLiteral("Beneficiario")};
    return nomi[campo];
}

Proposta automatica(const QStringList &intestazione)
{
    Proposta p;
    QStringList chiavi;
    for (const QString &n : intestazione)
        chiavi << chiave(n);
    bool esatte = true;
    for (int campo = 0; campo < NumeroCampi; ++campo) {
        int rango = 0;
        int ripetuta = -1;
        const int c = colonnaPer(chiavi, nomiNoti(campo), &rango, &ripetuta);
        if (ripetuta >= 0) {
            // Which of the two is meant is the user's to say.
            p.note << QStringLiteral("Riga 1 del file: la colonna \"%1\" \u00E8 ripetuta.")
                          .arg(TextRules::trimmed(intestazione.at(ripetuta)));
            continue;
        }
        if (c < 0)
            continue;
        p.scelta[campo] = Fonte::daColonna(c);
        // Rank 0 is the program's own name. A field that is not found does not clear esatte, so a
        // file without Via can still count as exact.
        esatte = esatte && rango == 0;
    }
    // A payroll file names surname and first name apart.
    if (p.scelta[Dipendente].tipo == Fonte::Nessuna && p.note.isEmpty()) {
        int rango = 0;
        int ripetuta = -1;
        const int cognome = colonnaPer(chiavi, {QStringLiteral("cognome"), QStringLiteral("cognome dipendente")},
                                       &rango, &ripetuta);
        const int nome = colonnaPer(chiavi, {QStringLiteral("nome"), QStringLiteral("nome dipendente")}, &rango,
                                    &ripetuta);
        // "Cognome;Nome" gives unite(0, 1), the surname first whatever the order in the file. A
        // surname alone serves as the name; a first name alone leaves Dipendente without a source.
        if (cognome >= 0 && nome >= 0)
            p.scelta[Dipendente] = Fonte::unite(cognome, nome);
        else if (cognome >= 0)
            p.scelta[Dipendente] = Fonte::daColonna(cognome);
        esatte = false;
    }
    for (const Fonte &f : p.scelta)
        p.riconosciuta = p.riconosciuta || f.tipo != Fonte::Nessuna;
    // The header "Dipendente;Beneficiario" passes without confirmation, as both fields are plain
    // columns under their own names; "Nominativo;Beneficiario" does not, its first name having
    // rank 1.
    p.daConfermare = !esatte || !p.note.isEmpty() || p.scelta[Dipendente].tipo != Fonte::Colonna
                     || p.scelta[Beneficiario].tipo != Fonte::Colonna;
    return p;
}

namespace {
Proposta proponi(const QStringList &intestazione, const std::function<QString(const QString &)> &ricordo)
{
    // The sources are column numbers, which mean something only for the header they were chosen
    // on, so the signature is compared before any is read.
    if (ricordo(QStringLiteral("Intestazione")) == firma(intestazione)) {
        Proposta p;
        bool valida = true;
        // One unreadable source ends the loop and discards the others with it, so a choice is
        // never a mix of remembered and guessed fields.
        for (int campo = 0; campo < NumeroCampi && valida; ++campo)
            valida = letta(ricordo(kChiaviCampi[campo]), int(intestazione.size()), &p.scelta[campo]);
        if (valida) {
            // daConfermare keeps its default of true, so a remembered choice is still marked for
            // confirmation.
            p.ricordata = p.riconosciuta = true;
            return p;
        }
    }
    return automatica(intestazione);
}

QList<QPair<QString, QString>> chiaviDa(const QStringList &intestazione, const Scelta &scelta)
{
    // The signature travels with the sources in one list: stored beside the sources of another
    // header it would make proponi() read the wrong columns.
    QList<QPair<QString, QString>> chiavi{qMakePair(QStringLiteral("Intestazione"), firma(intestazione))};
    for (int campo = 0; campo < NumeroCampi; ++campo)
        chiavi << qMakePair(kChiaviCampi[campo], scritta(scelta[campo]));
    return chiavi;
}
}

Proposta proponi(const QStringList &intestazione, const QString &fileIni)
{
    return proponi(intestazione, [&](const QString &chiave) { return IniProfile::readString(fileIni, kSezione, chiave); });
}

Proposta proponi(const QStringList &intestazione, ArchivioSchede &archivio)
{
    return proponi(intestazione, [&](const QString &chiave) { return archivio.impostazione(kSezione, chiave); });
}

void ricorda(const QString &fileIni, const QStringList &intestazione, const Scelta &scelta)
{
    IniProfile::writeStrings(fileIni, kSezione, chiaviDa(intestazione, scelta));
}

void ricorda(ArchivioSchede &archivio, const QStringList &intestazione, const Scelta &scelta)
{
    archivio.scriviImpostazioni(kSezione, chiaviDa(intestazione, scelta));
}

QString nomeColonna(const QStringList &intestazione, int colonna)
{
    const QString nome = TextRules::trimmed(intestazione.value(colonna));
    return nome.isEmpty() ? QStringLiteral("Colonna %1").arg(colonna + 1) : nome;
}

QString valore(const Fonte &fonte, const QStringList &campi)
{
    switch (fonte.tipo) {
    case Fonte::Colonna:
        // A row may have fewer fields than the header; value() then gives an empty text where at()
        // would be out of range.
        return TextRules::trimmed(campi.value(fonte.colonna));
    case Fonte::Unite: {
        QStringList parti;
        for (const int c : {fonte.colonna, fonte.seconda}) {
            const QString p = TextRules::trimmed(campi.value(c));
            // A blank half is left out before joining, so "Rossi" with an empty first name gives
            // "Rossi" and no trailing blank.
            if (!p.isEmpty())
                parti << p;
        }
        return parti.join(QLatin1Char(' '));
    }
    case Fonte::Testo:
        return TextRules::trimmed(fonte.testo);
    case Fonte::Nessuna:
        break;
    }
    return QString();
}

QString mancante(const Scelta &scelta)
{
    const Fonte &dipendente = scelta[Dipendente];
    // One text for every row would give all rows the same employee, so Testo is refused here
    // though Beneficiario allows it.
    if (dipendente.tipo != Fonte::Colonna && dipendente.tipo != Fonte::Unite)
        return QStringLiteral("Scegliere la colonna del Dipendente.");
    const Fonte &beneficiario = scelta[Beneficiario];
    if (beneficiario.tipo == Fonte::Nessuna
        || (beneficiario.tipo == Fonte::Testo && TextRules::isBlank(beneficiario.testo)))
        return QStringLiteral("Scegliere da dove prendere il Beneficiario: una colonna del file o un testo uguale "
                              "per tutti (per esempio il nome della ditta).");
    return QString();
}

Esito applica(const TabellaCsv &tabella, const Scelta &scelta)
{
    Esito esito;
    // gruppoDi holds the place of a name in gruppi and in nomi, which grow together and must stay
    // in step.
    QHash<QString, int> gruppoDi;
    QList<QList<int>> gruppi;
    QStringList nomi;
    for (const TabellaCsv::Riga &r : tabella.righe) {
        RigaDipendente d;
        d.riga = r.riga;
        d.dipendente = valore(scelta[Dipendente], r.campi);
        d.via = valore(scelta[Via], r.campi);
        d.citta = valore(scelta[Citta], r.campi);
        d.cellulare = valore(scelta[Cellulare], r.campi);
        d.beneficiario = valore(scelta[Beneficiario], r.campi);
        esito.righe.append(d);
        // The same name told apart by case or blanks only is the same person.
        const QString k = d.dipendente.simplified().toCaseFolded();
        if (k.isEmpty())
            continue;
        const auto g = gruppoDi.constFind(k);
        if (g == gruppoDi.constEnd()) {
            gruppoDi.insert(k, int(gruppi.size()));
            gruppi.append(QList<int>{d.riga});
            nomi << d.dipendente;
        } else {
            gruppi[*g].append(d.riga);
            esito.righeRipetute.append(d.riga);
        }
    }
    // Both texts go in by a single arg() call, since a second call would also replace a "%2" that
    // came in with the name.
    for (int g = 0; g < gruppi.size(); ++g)
        if (gruppi.at(g).size() > 1)
            esito.doppi << QStringLiteral("%1: righe %2").arg(nomi.at(g), elencoRighe(gruppi.at(g)));
    std::sort(esito.righeRipetute.begin(), esito.righeRipetute.end());
    return esito;
}

QString messaggioRipetuti(const Esito &esito)
{
    // 18 repeated names give 15 lines and "... e altri 3.".
    QStringList doppi = esito.doppi.mid(0, 15);
    if (esito.doppi.size() > 15)
        doppi << QStringLiteral("... e altri %1.").arg(esito.doppi.size() - 15);
    return QStringLiteral("Lo stesso dipendente compare pi\u00F9 volte nel file:\r\n\r\n")
           + doppi.join(QStringLiteral("\r\n"))
           + QStringLiteral("\r\n\r\nLe righe ripetute sono state lasciate senza segno: segnarle solo se quei "
                            "buoni vanno emessi davvero.");
}

QString messaggioNonRicordata(const QString &fileIni)
{
    return QStringLiteral("Attenzione: la scelta delle colonne non pu\u00F2 essere ricordata per la prossima volta "
                          "(il file %1 non pu\u00F2 essere scritto).")
        .arg(fileIni);
}
}
