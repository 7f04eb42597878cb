/*
 * Turns a password into hexadecimal digits and back with a running 16-bit key. Each byte is XORed
 * with the key's high byte, and the scrambled byte then feeds the next key. Both directions see
 * the same scrambled bytes, so with equal starting keys they step through the same key sequence.
 */
#include "password/Crypt.h"

#include "program/BuildSettings.h"

namespace {

// Any of 0-9, A-F, a-f, or -1.
int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

// The largest product plus addend, 65535 * 65535 + 65535, still fits in 32 bits, so nothing is
// lost before the cut.
inline std::uint16_t nextKey(std::uint16_t key, std::uint8_t scrambled, const ScrambleKeys &keys)
{
    // Unsigned arithmetic, cut back to 16 bits: the key works modulo 65536.
    return std::uint16_t((std::uint32_t(std::uint16_t(key + scrambled)) * keys.mult + keys.add) & 0xFFFFu);
}

}

ScrambleKeys ScrambleKeys::program()
{
    // The checks make sure that the casts below cannot silently shorten a configured value.
    static_assert(VELMORA_SCRAMBLE_START >= 0 && VELMORA_SCRAMBLE_START <= 0xFFFF, "start key is 16 bits");
    static_assert(VELMORA_SCRAMBLE_MULT >= 0 && VELMORA_SCRAMBLE_MULT <= 0xFFFF, "multiplier is 16 bits");
    static_assert(VELMORA_SCRAMBLE_ADD >= 0 && VELMORA_SCRAMBLE_ADD <= 0xFFFF, "addend is 16 bits");
    return {std::uint16_t(VELMORA_SCRAMBLE_START), std::uint16_t(VELMORA_SCRAMBLE_MULT),
            std::uint16_t(VELMORA_SCRAMBLE_ADD)};
}

QString CodificaPassword(const QString &plain, const ScrambleKeys &keys)
{
    static const char digits[] = "0123456789ABCDEF";
    QString out;
    out.reserve(plain.size() * 2);
    std::uint16_t key = keys.start;
    for (QChar ch : plain) {
        const std::uint8_t b = std::uint8_t(ch.unicode() & 0xFF);
        // With a key of 0x1234, 'A' (0x41) becomes 0x41 ^ 0x12 = 0x53 and is written as "53".
        const std::uint8_t c = std::uint8_t(b ^ (key >> 8));
        out += QLatin1Char(digits[c >> 4]);
        out += QLatin1Char(digits[c & 0x0F]);
        key = nextKey(key, c, keys);
    }
    return out;
}

QString DecodificaPassword(const QString &hex, const ScrambleKeys &keys)
{
    // Integer division drops an odd last digit: "4A7" gives one pair.
    const int pairs = int(hex.size() / 2);
    // Every pair is read before anything is unscrambled: one bad pair fails the whole value.
    QByteArray scrambled(pairs, '\0');
    for (int i = 0; i < pairs; ++i) {
        const int high = hexDigit(hex.at(2 * i));
        const int low = hexDigit(hex.at(2 * i + 1));
        if (high < 0 || low < 0)
            throw ConversionError(QStringLiteral("'%1' non è un valore esadecimale valido.")
                                      .arg(hex.mid(2 * i, 2)));
        scrambled[i] = char(high * 16 + low);
    }
    QString out;
    out.reserve(pairs);
    std::uint16_t key = keys.start;
    for (int i = 0; i < pairs; ++i) {
        const std::uint8_t c = std::uint8_t(scrambled.at(i));
        out += QChar(char16_t(c ^ (key >> 8)));
        // Fed with the scrambled byte c, not the plain one, to match CodificaPassword.
        key = nextKey(key, c, keys);
    }
    return out;
}
