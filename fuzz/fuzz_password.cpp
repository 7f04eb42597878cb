// The password unscrambler on any stored value: it either refuses the value
// or gives text that scrambles back to the same digits.
#include "password/Crypt.h"
#include "text/Cp1252.h"
#include "text/TextRules.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString hex = Cp1252::decode(reinterpret_cast<const char *>(data), int(size));
    QString plain;
    try {
        plain = DecodificaPassword(hex);
    } catch (const ConversionError &) {
        return 0;
    }
    if (plain.size() != hex.size() / 2)
        std::abort();
    const QString again = CodificaPassword(plain);
    if (again != TextRules::upperAscii(hex.left(plain.size() * 2)))
        std::abort();
    return 0;
}
