#include "search/RigaElenco.h"

#include "core/Importo.h"
#include "text/Cp1252.h"
#include "text/TextRules.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>

namespace {

bool cifra(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// "0,50", "7,50", "1234,50": the card's own form, which shows the amount as
// it reads. Most stored values are in it.
bool formaCampo(const QChar *v, int n)
{
    if (n < 4 || n > 15 || v[n - 3] != QLatin1Char(',') || !cifra(v[n - 2]) || !cifra(v[n - 1]))
        return false;
    if (v[0] == QLatin1Char('0') && n != 4)
        return false;
    for (int i = 0; i < n - 3; ++i)
        if (!cifra(v[i]))
            return false;
    return true;
}

// The stored value (trimmed, n characters at v) turned in place into what
// the line shows: the amount the totals count for it (Importo::delValore),
// in the card's form, so that "1.000" shows as the 1,00 it is counted as;
// a value that counts for nothing says so before its text. Returns the
// length; v holds room for kMassimoValoreMostrato more characters.
int valoreMostrato(QChar *v, int n)
{
    if (n == 0 || formaCampo(v, n))
        return n;
    if (const std::optional<Importo> importo = Importo::delValore(QString(v, n))) {
        const QString t = importo->testoCampo();
        std::copy(t.begin(), t.end(), v);
        return int(t.size());
    }
    // The words first: a long text is cut where the printed line ends.
    std::copy_backward(v, v + n, v + n + kNonLeggibile.size());
    std::copy(kNonLeggibile.begin(), kNonLeggibile.end(), v);
    return n + int(kNonLeggibile.size());
}

// The one builder of the line. testo(campo, massimo, out) writes at most
// massimo characters of the trimmed field into out and returns how many.
// out must hold kInizioValoreRiga characters and the value.
template <typename Testo>
int componiRiga(QChar *out, Testo testo)
{
    QChar *p = out;
    for (const ColonnaRiga &c : kColonneRiga) {
        p = std::copy(c.etichetta.begin(), c.etichetta.end(), p);
        const int n = testo(c.campo, c.larghezza, p);
        std::fill(p + n, p + c.larghezza, QLatin1Char(' '));
        p += c.larghezza;
    }
    p = std::copy(kEtichettaValore.begin(), kEtichettaValore.end(), p);
    p += valoreMostrato(p, testo(TScheda::Valore, std::numeric_limits<int>::max(), p));
    return int(p - out);
}

// A stored field's bytes, trimmed by the rule of TextRules::trimmed, without
// decoding them.
CampoRecord campoRecord(const char *record, int f) { return TScheda::campo(record, f).senzaSpazi(); }

}

QString RigaElenco(const TScheda &scheda)
{
    const int valore = int(TextRules::trimmed(QStringView(scheda[TScheda::Valore])).size());
    QString line(kInizioValoreRiga + valore + kMassimoValoreMostrato, Qt::Uninitialized);
    const int length = componiRiga(line.data(), [&scheda](int f, int massimo, QChar *out) {
        const QStringView text = TextRules::trimmed(QStringView(scheda[f]));
        const int n = int(qMin(text.size(), qsizetype(massimo)));
        std::copy(text.begin(), text.begin() + n, out);
        return n;
    });
    line.truncate(length);
    return line;
}

int RigaElencoInto(const char *record, QChar *out)
{
    // Built in place from the bytes, without allocating.
    return componiRiga(out, [record](int f, int massimo, QChar *into) {
        const CampoRecord c = campoRecord(record, f);
        const int n = qMin(c.lunghezza, massimo);
        Cp1252::decodeInto(c.testo, n, into);
        return n;
    });
}

void InizioRigaElenco(const char *record, unsigned char *out, int n)
{
    Q_ASSERT(n >= 0 && n <= kLarghezzaColonne);
    // The line of empty fields (labels and blanks), and where each column
    // starts in it, made once: a record's line is that with its fields in.
    struct Modello
    {
        unsigned char vuota[kLarghezzaColonne];
        int inizio[std::size(kColonneRiga)];
    };
    static const Modello modello = [] {
        Modello m;
        unsigned char *p = m.vuota;
        for (size_t i = 0; i < std::size(kColonneRiga); ++i) {
            const ColonnaRiga &c = kColonneRiga[i];
            const QByteArray etichetta = Cp1252::encode(c.etichetta.toString());
            p = std::copy(etichetta.cbegin(), etichetta.cend(), p);
            m.inizio[i] = int(p - m.vuota);
            p = std::fill_n(p, c.larghezza, static_cast<unsigned char>(' '));
        }
        return m;
    }();
    std::memcpy(out, modello.vuota, size_t(n));
    for (size_t i = 0; i < std::size(kColonneRiga) && modello.inizio[i] < n; ++i) {
        const CampoRecord campo = campoRecord(record, kColonneRiga[i].campo);
        const int k = qMin(qMin(campo.lunghezza, kColonneRiga[i].larghezza), n - modello.inizio[i]);
        std::memcpy(out + modello.inizio[i], campo.testo, size_t(k));
    }
}

QString RigaElencoDaRecord(const char *record)
{
    QChar line[kRigaElencoMax];
    return QString(line, RigaElencoInto(record, line));
}
