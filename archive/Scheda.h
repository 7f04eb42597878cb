#pragma once
#include <QByteArray>
#include <QString>

// A field as a record's slot holds it: the Windows-1252 bytes after the
// length byte, as many as that byte says but never more than the slot holds.
struct CampoRecord
{
    const char *testo = nullptr;
    int lunghezza = 0;

    // Without what trimming cuts around it (TextRules::trimmed's rule).
    CampoRecord senzaSpazi() const;
    QByteArray bytes() const { return QByteArray(testo, lunghezza); }
    QString decodificato() const;
    bool operator==(const char *altro) const;
};

// One voucher record: thirteen text fields, stored in 1055 bytes as a length
// byte and a fixed slot of Windows-1252 text per field.
struct TScheda
{
    enum Field {
        Dipendente, Via, Citta, Cellulare, Numero, InizioValidita, FineValidita,
        Beneficiario, Valore, Luogo, Condizioni, Note, Incassato, FieldCount
    };

    static constexpr int kSize = 1055;
    static int capacity(int field);
    static int offset(int field);
    // The one reading of a stored field: record holds kSize bytes.
    static CampoRecord campo(const char *record, int field);

    QString fields[FieldCount];

    QString &operator[](int field) { return fields[field]; }
    const QString &operator[](int field) const { return fields[field]; }

    // Fills the whole record; bytes after a field's text are zero.
    QByteArray encode() const;
    void encodeInto(char *record) const;
    // Text as stored, untrimmed. A length byte beyond the slot's capacity reads
    // as the capacity. record must hold kSize bytes.
    static TScheda decode(const char *record);
    static TScheda decode(const QByteArray &record) { return decode(record.constData()); }

    bool operator==(const TScheda &other) const;
    bool operator!=(const TScheda &other) const { return !(*this == other); }
};

// The texts stored in Incassato.
inline QString incassatoSi() { return QStringLiteral("S\u00EC"); }
inline QString incassatoNo() { return QStringLiteral("No"); }
