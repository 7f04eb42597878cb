#pragma once
#include <QString>

// What the program prepares in its folder when it starts. An update unpacks
// a new folder over the old one: it must not bring a password file, or the
// user's password would go back to the initial one. The installation
// therefore supplies the initial password under another name, and the
// program makes its password file from it only when there is none.
namespace PrimoAvvio {
inline const QString kPasswordFornita = QStringLiteral("unins000.iniziale");

// Copies the supplied password file to the password file when the folder
// has none. False, with the reason, when it could not; true when there was
// nothing to do.
bool preparaPassword(QString *error);
}
