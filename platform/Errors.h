#pragma once
#include <QString>
#include <stdexcept>

// A failure of a file step or of any other operation, with a text for the user.
class VelmoraError : public std::runtime_error
{
public:
    explicit VelmoraError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

class IoError : public VelmoraError
{
public:
    using VelmoraError::VelmoraError;
};

// Texts of the operating system's failures in the program's language, so
// that an Italian message box never quotes an English system text.
namespace SystemErrors {
// The code of the last failing system call of this thread (errno, or
// GetLastError on Windows). Read it right after the call.
int lastCode();
// One sentence for a code, e.g. "Spazio insufficiente sul disco.".
QString text(int code);
// text(lastCode()).
QString lastText();
}
