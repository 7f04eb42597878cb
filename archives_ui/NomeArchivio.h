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
bool rifiutato(QChar c);
// text without the refused characters.
QString senzaRifiutati(const QString &text);
// Why a trimmed, non-empty name cannot become an archive file, or an empty
// text when nothing in the name itself stands in the way.
QString motivoNonValido(const QString &nome);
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
