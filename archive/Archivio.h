#pragma once
#include "archive/Scheda.h"

#include <QFile>
#include <QString>

// One archive file of fixed-size records. Every user action opens the file,
// works on it and closes it; any failing step throws IoError.
class TArchivio
{
public:
    static constexpr const char *kExtension = ".eur";

    TArchivio() = default;
    ~TArchivio();
    TArchivio(const TArchivio &) = delete;
    TArchivio &operator=(const TArchivio &) = delete;

    // Path of the archive named name in the program folder.
    static QString pathFor(const QString &name);
    // Creates <program folder><name>.eur as an empty file.
    static void Crea(const QString &name);
    // Deletes the .eur file alone; companion files stay.
    static void Elimina(const QString &path);

    // Opens for reading and writing; a missing file is created empty.
    void Apri(const QString &path);
    int NumeroSchede();
    TScheda LeggiScheda(int posizione);
    // Reads count records from posizione on in one call (for list windows).
    QByteArray LeggiBlocco(int posizione, int count);
    void ScriviScheda(int posizione, const TScheda &scheda);
    int AccodaScheda(const TScheda &scheda);
    // Appends whole encoded records (a multiple of TScheda::kSize bytes) in
    // one write; returns the position of the first. For bulk loading.
    int AccodaBlocco(const QByteArray &records);
    void Chiudi();

    bool isOpen() const { return m_file.isOpen(); }
    QString path() const { return m_file.fileName(); }

private:
    void writeAt(qint64 offset, const QByteArray &record);
    QString journalPath() const;
    void finishInterruptedOverwrite();

    QFile m_file;
};
