#pragma once
#include <QString>
#include <QtGlobal>
#include <optional>

// A sum of money in exact euro cents. Values on the card are text ("1234,50");
// totals are added here in whole cents, so that a thousand vouchers of 0,10
// make exactly 100,00.
class Importo
{
public:
    // The largest value read from a card: twelve digits before the comma.
    // A million of them still add up inside 64 bits.
    static constexpr qint64 massimoCentesimi = 99999999999999LL;

    constexpr Importo() = default;
    static constexpr Importo daCentesimi(qint64 centesimi) { return Importo(centesimi); }

    // Reads a value as the card's field takes it: optional sign, digits, a
    // decimal comma, full stops between groups of three digits ("1.234,5"),
    // or a lone full stop as the comma ("7.5"). More than two decimals round
    // half up ("7,255" -> 7,26). Blank, anything else, or more than twelve
    // digits before the comma: nullopt.
    static std::optional<Importo> leggi(const QString &text);

    // A value text taken apart by the syntax above, the one rule the card's
    // value field reads by too: the sign, the digits before the comma (full
    // stops between their groups of three, checked) and those after it.
    // Blank or not in that syntax: nullopt. The views point into text.
    struct Parti
    {
        bool negativo = false;
        QStringView intero;
        QStringView decimali;
    };
    static std::optional<Parti> scomponi(QStringView text);

    constexpr qint64 centesimi() const { return m_centesimi; }
    // "1234,50": the form the card's value field keeps.
    QString testoCampo() const;
    // "€ 1.234,50": the form totals are shown and printed in.
    QString testoEuro() const;

    // a + b into *out; false (and *out untouched) when the sum leaves 64 bits.
    static bool somma(Importo a, Importo b, Importo *out);

    constexpr Importo operator+(Importo o) const { return Importo(m_centesimi + o.m_centesimi); }
    constexpr Importo operator-(Importo o) const { return Importo(m_centesimi - o.m_centesimi); }
    Importo &operator+=(Importo o) { m_centesimi += o.m_centesimi; return *this; }
    Importo &operator-=(Importo o) { m_centesimi -= o.m_centesimi; return *this; }
    constexpr bool operator==(Importo o) const { return m_centesimi == o.m_centesimi; }
    constexpr bool operator!=(Importo o) const { return m_centesimi != o.m_centesimi; }
    constexpr bool operator<(Importo o) const { return m_centesimi < o.m_centesimi; }
    constexpr bool operator<=(Importo o) const { return m_centesimi <= o.m_centesimi; }
    constexpr bool operator>(Importo o) const { return m_centesimi > o.m_centesimi; }
    constexpr bool operator>=(Importo o) const { return m_centesimi >= o.m_centesimi; }

private:
    constexpr explicit Importo(qint64 centesimi) : m_centesimi(centesimi) {}
    qint64 m_centesimi = 0;
};
