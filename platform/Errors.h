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
