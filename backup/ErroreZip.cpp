/*
 * Turns a libzip error into an Italian sentence to show: testo prefers a system error carried
 * inside it and else groups the zip codes into a few causes, and testoCodice sends a bare code
 * down the same path.
 */
#include "backup/ErroreZip.h"

#include "platform/Errors.h"

#include <zip.h>

namespace ErroreZip {

QString testo(zip_error_t *error)
{
    const int sys = zip_error_code_system(error);
    if (zip_error_system_type(error) == ZIP_ET_SYS && sys > 0)
        return SystemErrors::text(sys);
    switch (zip_error_code_zip(error)) {
    case ZIP_ER_NOZIP:
        return QStringLiteral("Il file non \u00E8 un archivio zip.");
    case ZIP_ER_INCONS:
    case ZIP_ER_CRC:
    case ZIP_ER_EOF:
    case ZIP_ER_COMPNOTSUPP:
    case ZIP_ER_ENCRNOTSUPP:
        return QStringLiteral("Il file zip \u00E8 danneggiato o incompleto.");
    case ZIP_ER_MEMORY:
        return QStringLiteral("Memoria insufficiente.");
    case ZIP_ER_NOENT:
        return QStringLiteral("Il file non esiste.");
    case ZIP_ER_OPEN:
    case ZIP_ER_READ:
        return QStringLiteral("Lettura del file non riuscita.");
    default:
        return QStringLiteral("Scrittura o lettura del file zip non riuscita.");
    }
}

QString testoCodice(int code)
{
    // For codes that carry a system error libzip takes errno here, so testoCodice has to run
    // before anything else changes errno.
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    const QString text = testo(&e);
    zip_error_fini(&e);
    return text;
}

}
