#pragma once
#include <QString>
#include <QStringList>

#include <memory>

// What one measurement works on.
struct Contesto
{
    QString cartella;  // the program folder (logos, the spreadsheet file)
    QString archivio;  // the .eur file
    QString nome;      // its archive name
    QString db;        // the SQLite file with the same records
    int schede = 0;    // records in both
};

// One pass of an operation. What it returns is kept alive until the clock
// has stopped (a list window keeps its lines while it is open), then dropped.
struct Risultato
{
    int righe = 0;                   // lines or rows the operation produced
    std::shared_ptr<void> trattenuto; // the operation's result, still held
    double ms = -1;                  // when set, the wait the operation timed itself
};

struct Misura
{
    const char *nome;
    // Cheap operations are timed over many passes and given per pass.
    bool singola;
    Risultato (*esegui)(const Contesto &);
    // Undoes what the passes changed (appended records), if anything.
    void (*ripristina)(const Contesto &);
    // Done once before the passes, outside the figures (the windows).
    void (*prepara)(const Contesto &) = nullptr;
};

const Misura *trovaMisura(const QString &nome);
// Sets up what a measurement's passes need and is not part of their time
// (the index a window builds when it opens).
void preparaMisura(const Misura &misura, const Contesto &c);
QStringList nomiMisure();
// The two substring filters of the search, as typed.
QString filtroDipendente();
QString filtroCitta();
