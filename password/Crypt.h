#pragma once
#include "platform/Errors.h"

#include <QString>
#include <cstdint>

// The reversible scrambler that keeps the access password out of sight in the
// password file: one byte per character, XORed with the high byte of a 16-bit
// running key, written as two upper-case hexadecimal digits.

// A stored value that is not hexadecimal text.
class ConversionError : public VelmoraError
{
public:
    using VelmoraError::VelmoraError;
};

struct ScrambleKeys {
    std::uint16_t start;
    std::uint16_t mult;
    std::uint16_t add;
    // The values this program is built with; the installation's password
    // file is made with the same.
    static ScrambleKeys program();
};

// Takes the low 8 bits of every character; never fails.
QString CodificaPassword(const QString &plain, const ScrambleKeys &keys = ScrambleKeys::program());
// Accepts upper- and lower-case digits and ignores a last single digit;
// throws ConversionError when a pair is not a hexadecimal number.
QString DecodificaPassword(const QString &hex, const ScrambleKeys &keys = ScrambleKeys::program());
