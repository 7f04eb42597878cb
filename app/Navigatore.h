#pragma once
#include <QString>

// How the page windows move from one to the next. Each is handed this
// (PageWindow::navigatore) and knows no other page window; PageWindows
// answers it.
class Navigatore
{
public:
    virtual ~Navigatore() = default;

    // The password window, emptied, with the keyboard in it.
    virtual void mostraAccesso() = 0;
    virtual void mostraAvvio() = 0;
    virtual void mostraApriArchivio() = 0;
    virtual void mostraCreaArchivio() = 0;
    virtual void mostraCambiaPassword() = 0;
    // The workstation on the archive nome of the store in use, as the list
    // picked it.
    virtual void apriPostazione(const QString &nome) = 0;
    // Ends the event loop; the program exits.
    virtual void terminaProgramma() = 0;
    virtual bool programmaTerminato() const = 0;
};
