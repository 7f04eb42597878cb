#include "search/RigaElenco.h"

#include "platform/Cp1252.h"
#include "platform/TextRules.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>

namespace {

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
    p += testo(TScheda::Valore, std::numeric_limits<int>::max(), p);
    return int(p - out);
}

// A stored field's bytes, trimmed by the rule of TextRules::trimmed, without
// decoding them.
struct Campo
{
    const char *bytes;
    int length;
};

Campo campoRecord(const char *record, int f)
{
    const char *slot = record + TScheda::offset(f);
    int begin = 0;
    int end = qMin(int(static_cast<unsigned char>(slot[0])), TScheda::capacity(f));
    while (begin < end && TextRules::cutWhenTrimmed(static_cast<unsigned char>(slot[1 + begin])))
        ++begin;
    while (end > begin && TextRules::cutWhenTrimmed(static_cast<unsigned char>(slot[end])))
        --end;
    return Campo{slot + 1 + begin, end - begin};
}

}

QString RigaElenco(const TScheda &scheda)
{
    const int valore = int(TextRules::trimmed(QStringView(scheda[TScheda::Valore])).size());
    QString line(kInizioValoreRiga + valore, Qt::Uninitialized);
    const int length = componiRiga(line.data(), [&scheda](int f, int massimo, QChar *out) {
        const QStringView text = TextRules::trimmed(QStringView(scheda[f]));
        const int n = int(qMin(text.size(), qsizetype(massimo)));
        std::copy(text.begin(), text.begin() + n, out);
        return n;
    });
    Q_ASSERT(length == line.size());
    return line;
}

int RigaElencoInto(const char *record, QChar *out)
{
    // Built in place from the bytes, without allocating.
    return componiRiga(out, [record](int f, int massimo, QChar *into) {
        const Campo c = campoRecord(record, f);
        const int n = qMin(c.length, massimo);
        Cp1252::decodeInto(c.bytes, n, into);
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
        const Campo campo = campoRecord(record, kColonneRiga[i].campo);
        const int k = qMin(qMin(campo.length, kColonneRiga[i].larghezza), n - modello.inizio[i]);
        std::memcpy(out + modello.inizio[i], campo.bytes, size_t(k));
    }
}

QString RigaElencoDaRecord(const char *record)
{
    QChar line[kRigaElencoMax];
    return QString(line, RigaElencoInto(record, line));
}
