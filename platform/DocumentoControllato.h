#pragma once
#include <QIODevice>
#include <QString>
#include <functional>

// A document the program writes for the user (a PDF). The PDF writer checks
// none of its writes, and closing a file forgets a write that failed before
// the last flush: a full disk would leave a cut file that looks written. The
// document is produced onto a device that checks every write (the first
// that fails fails the rest), into a new file beside path that replaces it
// only when whole; a failure or a cancel leaves the file of before as it was.
namespace DocumentoControllato {

enum class Esito { Scritto, Annullato, Fallito };

// produce writes the document onto the device it is handed and returns
// false when the user cancelled; it may throw, and nothing is left behind.
// On Fallito, *errore says why, in the user's words.
Esito scrivi(const QString &path, const std::function<bool(QIODevice &)> &produce, QString *errore);

}
