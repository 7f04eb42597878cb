#pragma once
#include <QString>

// The blocks of a large file are freed when its last name goes, inside the
// call that removes or replaces that name: replacing a spreadsheet of a
// million rows (1.5 GB) waited 0.6 s for it. A file held here keeps a second
// name in the system's temporary folder until a thread of its own removes
// it, so that the call that replaces the first name returns at once.
namespace HeldFile {

// Gives the file at path a second name in the temporary folder and returns
// it; an empty text when there is no file or the system cannot (another
// disk, no hard links): nothing has changed then. Names a program ended
// before removing are removed on the way (see dropLater).
QString hold(const QString &path);
// Removes the second name on a thread of its own (nothing for an empty
// text).
void dropLater(const QString &held);
// Waits until every name handed to dropLater is gone.
void waitForAll();

}
