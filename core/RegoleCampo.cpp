#include "core/RegoleCampo.h"

#include "archive/Scheda.h"

#include "text/TextRules.h"
#include "core/Valore.h"

#include <algorithm>

namespace {

// The first n characters of text, a surrogate pair never split.
QString primiCaratteri(const QString &text, int n)
{
    int i = 0;
    for (int kept = 0; kept < n && i < text.size(); ++kept)
        i += (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) ? 2 : 1;
    return text.left(i);
}

// The inserted text as the field takes it. In an amount a full stop is the
// decimal comma while the field has no comma and no other full stop; more
// full stops are left for the reading of the value to judge.
QString filtra(GenereCampo genere, const QString &pezzo, const QString &resto)
{
    switch (genere) {
    case GenereCampo::Testo:
        return TextRules::blankControls(pezzo);
    case GenereCampo::Cifre:
        return soloAmmessi(pezzo, false);
    case GenereCampo::Importo: {
        QString out;
        for (const QChar c : pezzo)
            if (carattereAmmesso(c, true) || c == QLatin1Char('.'))
                out += c;
        if (!resto.contains(QLatin1Char(',')) && !out.contains(QLatin1Char(','))
            && out.count(QLatin1Char('.')) + resto.count(QLatin1Char('.')) == 1)
            out.replace(QLatin1Char('.'), QLatin1Char(','));
        return out;
    }
    }
    return pezzo;
}

int spazio(const RegolaCampo &regola, const QString &prima, const QString &resto)
{
    return std::max(0, std::max(regola.limite, caratteri(prima)) - caratteri(resto));
}

}

int caratteri(const QString &text)
{
    int n = 0;
    for (int i = 0; i < text.size(); ++i, ++n)
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
    return n;
}

QString testoDigitato(const RegolaCampo &regola, const QString &testo, int inizio, int fine, const QString &tasto)
{
    const QString resto = testo.left(inizio) + testo.mid(fine);
    QString pezzo;
    if (regola.genere == GenereCampo::Importo && tasto == QLatin1String("."))
        // Typed, a full stop is the comma or nothing.
        pezzo = resto.contains(QLatin1Char(',')) ? QString() : QStringLiteral(",");
    else
        pezzo = filtra(regola.genere, tasto, resto);
    if (caratteri(pezzo) > spazio(regola, testo, resto))
        return QString();
    return pezzo;
}

TestoCampo testoInserito(const RegolaCampo &regola, const QString &prima, const QString &dopo, int cursore)
{
    // Common head and tail; the edit leaves the cursor after the insertion,
    // which settles where the tail starts among repeated characters.
    const int minimo = int(std::min(prima.size(), dopo.size()));
    int coda = 0;
    const int codaCursore = int(dopo.size()) - cursore;
    if (codaCursore >= 0 && codaCursore <= minimo && prima.endsWith(QStringView(dopo).right(codaCursore)))
        coda = codaCursore;
    else
        while (coda < minimo && prima.at(prima.size() - 1 - coda) == dopo.at(dopo.size() - 1 - coda))
            ++coda;
    int testa = 0;
    while (testa < minimo - coda && prima.at(testa) == dopo.at(testa))
        ++testa;
    const QString pezzo = dopo.mid(testa, dopo.size() - coda - testa);
    if (pezzo.isEmpty())
        return {dopo, cursore};
    const QString inizio = dopo.left(testa);
    const QString fine = dopo.right(coda);
    const QString resto = inizio + fine;
    const QString tenuto = primiCaratteri(filtra(regola.genere, pezzo, resto), spazio(regola, prima, resto));
    return {inizio + tenuto + fine, int(inizio.size() + tenuto.size())};
}

RegolaCampo regolaDelCampo(int campo)
{
    switch (campo) {
    case TScheda::Cellulare:
        return {GenereCampo::Cifre, 15};
    case TScheda::Valore:
        return {GenereCampo::Importo, 15};
    case TScheda::Numero:
        return {GenereCampo::Testo, 20};
    case TScheda::InizioValidita:
    case TScheda::FineValidita:
        return {GenereCampo::Testo, 10};
    case TScheda::Via:
    case TScheda::Luogo:
        return {GenereCampo::Testo, 120};
    case TScheda::Condizioni:
    case TScheda::Note:
        return {GenereCampo::Testo, 250};
    default: // Dipendente, Citta, Beneficiario
        return {GenereCampo::Testo, 50};
    }
}
