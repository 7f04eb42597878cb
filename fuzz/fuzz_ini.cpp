// The settings-file reader on any bytes, read as the program reads them
// (Windows-1252). A key written into the text must then read back.
#include "text/Cp1252.h"
#include "text/IniProfile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString content = Cp1252::decode(reinterpret_cast<const char *>(data), int(size));
    const QString section = QStringLiteral("Dati Buono");
    for (const char *key : {"Inizio", "Scadenza", "Valore", "Luogo", "Condizioni"}) {
        const QString value = IniProfile::lookup(content, section, QLatin1String(key));
        if (value.size() > IniProfile::kMaxValueLength)
            std::abort();
    }
    IniProfile::lookup(content, QStringLiteral("Accesso"), QStringLiteral("Valore"));

    const QString written = IniProfile::applyWrites(content, section, {{QStringLiteral("Valore"), QStringLiteral("7,50")}});
    if (IniProfile::lookup(written, section, QStringLiteral("Valore")) != QStringLiteral("7,50"))
        std::abort();
    return 0;
}
