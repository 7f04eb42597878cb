#pragma once
#include <QString>
#include <QValidator>

// What an archive name may hold. The name is joined directly to the program
// folder, so it must never carry a path separator or be a parent reference.
namespace NomeArchivio {
// The longest name the create window accepts.
constexpr int kLunghezzaMassima = 250;
// The 13 characters a name may not hold.
QString caratteriRifiutati();
// Those, and the control characters (codes below 32 and 127) that a file
// name would hide from the user.
bool rifiutato(QChar c);
// Why a trimmed, non-empty name cannot become an archive file, or an empty
// text when nothing in the name itself stands in the way.
QString motivoNonValido(const QString &nome);
// The warning for a name too long to leave room for the names of its
// companion files (journal, defaults, logos up to the highest position) in
// folder, or an empty text when it fits.
QString avvisoTroppoLungo(const QString &nome, const QString &folder);
}

// Drops the refused characters from whatever reaches the edit: typing,
// pasting, dropping, input methods and setText alike.
class NomeArchivioValidator : public QValidator
{
    Q_OBJECT
public:
    using QValidator::QValidator;
    State validate(QString &input, int &pos) const override;
};
