#pragma once
#include <QString>

typedef struct zip_error zip_error_t;

// A libzip failure in the program's language: the system's reason when the
// failure was the system's (a full disk, a size limit), else a short text.
namespace ErroreZip {
QString testo(zip_error_t *error);
QString testoCodice(int code);
}
