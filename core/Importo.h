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
    // The largest amount a stored value stands for: fifteen digits before
    // the comma, the most the card's field keeps (see delValore).
    static constexpr qint64 massimoCentesimi = 99999999999999900LL;

    constexpr Importo() = default;
    static constexpr Importo daCentesimi(qint64 centesimi) { return Importo(centesimi); }

    // The amount a voucher's stored Valore stands for, or nullopt when it
    // stands for none: the one reading behind every total, summary, typed
    // export, cashing and printed figure. A stored value is worth what the
    // card's value field keeps of it, since the card is where values are
    // made and a card saved unchanged must not change a total:
    // - the field's syntax (scomponi): digits, a decimal comma, full stops
    //   between groups of three digits ("1.234,56" -> 1234,56), a lone full
    //   stop as the comma, as the field turns a typed one ("1.000" -> 1,00);
    //   leading zeros are nothing ("0001" -> 1,00); blanks around are no part;
    // - more than two decimals round half up to the cent ("7,255" -> 7,26);
    // - no sign: the field takes none, and a voucher worth "-5" would lower
    //   a sum to pay without a word. "-5", "+2": nullopt;
    // - at most fifteen significant digits (the card writes values with
    //   fifteen, so "1234567890123" is 1.234.567.890.123,00 as the card
    //   saves it; with more the card would change the figure): nullopt;
    // - blank, letters, blanks inside, a euro sign: nullopt.
    static std::optional<Importo> delValore(const QString &text);

    // Reads an amount in the field's syntax with an optional sign and at
    // most twelve digits before the comma, rounding as delValore. Not for
    // money: verification codes were made with this reading and keep it,
    // and the program reads back its own printed figures with it.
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
