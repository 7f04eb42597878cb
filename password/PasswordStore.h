#pragma once
#include <QString>

// The access password, kept scrambled in the password file of the program
// folder (an INI file in spite of its name).
namespace PasswordStore {
inline const QString kFileName = QStringLiteral("unins000.dll");
inline const QString kSection = QStringLiteral("Accesso");
inline const QString kKey = QStringLiteral("Valore");
// The longest password the store gives back unchanged; characters must not
// go beyond U+00FF either.
constexpr int kMaxLength = 255;

QString filePath();

// The stored password unscrambled and trimmed; "" when the file, section or
// key is missing. Throws ConversionError for a value that is not hex text.
QString LeggiPasswordFrom(const QString &path);
// Scrambles and writes the password; the file is replaced atomically, so a
// failure leaves the old one in force. Throws IoError.
void ScriviPasswordTo(const QString &path, const QString &plain);

// The form a typed password is compared and kept in: a-z upper-cased,
// blanks and control characters cut from both ends.
QString normalised(const QString &typed);

// Whether the store can give this password back unchanged, and if not why.
enum class Limit { Ok, TooLong, BeyondLatin1 };
Limit checkLimits(const QString &password);
}

QString LeggiPassword();
void ScriviPassword(const QString &plain);
