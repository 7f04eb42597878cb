#pragma once
#include "archive/Scheda.h"

#include <QString>

#include <cstdint>
#include <random>

// Realistic voucher records: Italian names, streets, cities, mobile numbers,
// validity dates, values, and about four in ten vouchers already cashed.
// The same seed always gives the same records.
class Generatore
{
public:
    explicit Generatore(std::uint32_t seed) : m_rng(seed) {}
    // The record at position posizione (1-based).
    TScheda scheda(int posizione);

private:
    int pick(int n) { return int(m_rng() % std::uint32_t(n)); }
    QString persona();

    std::mt19937 m_rng;
};

// Writes count generated records to the archive at path (created or emptied
// first) through TArchivio in blocks, and the same records into a SQLite
// table at dbPath. Returns false with a message on failure.
struct TempiGenerazione
{
    double archivioMs = 0;
    double sqliteMs = 0;
};
bool generaArchivio(const QString &path, const QString &dbPath, int count, TempiGenerazione *tempi,
                    QString *error);

// The SQLite table's columns, in record field order.
extern const char *const kColonneSql[TScheda::FieldCount];
