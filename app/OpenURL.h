#pragma once
#include <QString>
#include <QUrl>

// The program's one way to have the desktop open a web address, a mail link
// or a file. Nothing is run through a shell.
class TMisc
{
public:
    // One pair of enclosing double quotes is removed; a text that begins with
    // mailto:, http: or https: opens as a link, anything else as a local file.
    static void Open(const QString &sCommand);
    // What Open hands to the desktop.
    static QUrl target(const QString &sCommand);
};
