/*
 * Turns the operating system's last error into an Italian sentence. lastCode() picks errno or
 * GetLastError(), text() maps a list of codes to fixed sentences, and lastText() joins the two. On
 * Windows a code outside the list is looked up among the system's Italian messages; on either
 * platform a code left without a sentence is given by its number.
 */
#include "platform/Errors.h"

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <cstring>
#endif

namespace SystemErrors {

int lastCode()
{
#ifdef Q_OS_WIN
    return int(GetLastError());
#else
    return errno;
#endif
}

// The code must come from the platform the program runs on: 5 is ERROR_ACCESS_DENIED on Windows
// but EIO on Linux, so it reads as a denied permission on one and a disk error on the other.
QString text(int code)
{
#ifdef Q_OS_WIN
    switch (code) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return QStringLiteral("Spazio insufficiente sul disco.");
    case ERROR_ACCESS_DENIED:
        return QStringLiteral("Permesso negato: non si possiedono i privilegi necessari.");
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return QStringLiteral("Il file \u00E8 in uso da parte di un altro programma.");
    case ERROR_FILENAME_EXCED_RANGE:
        return QStringLiteral("Il nome del file \u00E8 troppo lungo.");
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return QStringLiteral("Il file esiste gi\u00E0.");
    case ERROR_WRITE_PROTECT:
        return QStringLiteral("Il disco \u00E8 protetto da scrittura.");
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return QStringLiteral("Il file o la cartella non esiste.");
    case ERROR_DIRECTORY:
        return QStringLiteral("Il nome indica una cartella, non un file.");
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
        return QStringLiteral("Il nome del file non \u00E8 valido.");
    case ERROR_FILE_TOO_LARGE:
        return QStringLiteral("Il file supera la dimensione massima consentita.");
    case ERROR_CANT_RESOLVE_FILENAME:
        return QStringLiteral("Il nome indica un collegamento che non porta a un file.");
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
    case ERROR_CRC:
    case ERROR_IO_DEVICE:
        return QStringLiteral("Errore di lettura o scrittura sul disco.");
    case ERROR_TOO_MANY_OPEN_FILES:
        return QStringLiteral("Troppi file aperti.");
    default:
        break;
    }
    // Anything else in the system's own words when it has them in Italian.
    wchar_t *buffer = nullptr;
    // ALLOCATE_BUFFER makes the call allocate the text and store its address in buffer, hence the
    // cast. IGNORE_INSERTS leaves marks such as %1 as they are, since no arguments are passed to
    // fill them.
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM
                                            | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, DWORD(code), MAKELANGID(LANG_ITALIAN, SUBLANG_ITALIAN),
                                        reinterpret_cast<wchar_t *>(&buffer), 0, nullptr);
    // A length of 0 means the call found no text, as when the system has no Italian messages. The
    // text is copied before the buffer is freed, and trimmed because system messages end in a line
    // break.
    QString system = length ? QString::fromWCharArray(buffer, int(length)).trimmed() : QString();
    LocalFree(buffer);
    if (!system.isEmpty())
        return system;
    return QStringLiteral("Errore di sistema n. %1.").arg(code);
#else
    switch (code) {
    case ENOSPC:
#ifdef EDQUOT
    // A used-up quota reads as a full disk; the guard is for systems that do not define the code.
    case EDQUOT:
#endif
        return QStringLiteral("Spazio insufficiente sul disco.");
    case EFBIG:
        return QStringLiteral("Il file supera la dimensione massima consentita.");
    case EACCES:
    case EPERM:
        return QStringLiteral("Permesso negato: non si possiedono i privilegi necessari.");
    case ENAMETOOLONG:
        return QStringLiteral("Il nome del file \u00E8 troppo lungo.");
    case EEXIST:
        return QStringLiteral("Il file esiste gi\u00E0.");
    case EROFS:
        return QStringLiteral("Il disco \u00E8 protetto da scrittura.");
    case ENOENT:
        return QStringLiteral("Il file o la cartella non esiste.");
    case EISDIR:
        return QStringLiteral("Il nome indica una cartella, non un file.");
    case ENOTDIR:
        return QStringLiteral("Una parte del percorso non \u00E8 una cartella.");
    case ELOOP:
        return QStringLiteral("Il nome indica un collegamento che non porta a un file.");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("Il file \u00E8 in uso da parte di un altro programma.");
    case EIO:
        return QStringLiteral("Errore di lettura o scrittura sul disco.");
    case EINVAL:
        return QStringLiteral("Il nome del file non \u00E8 valido.");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("Troppi file aperti.");
    default:
        // Code 9999 gives "Errore di sistema n. 9999."
        return QStringLiteral("Errore di sistema n. %1.").arg(code);
    }
#endif
}

// The code is read before text() runs, whose own calls could change it.
QString lastText() { return text(lastCode()); }

}
