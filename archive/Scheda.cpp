/*
 * Maps a voucher between its Unicode fields and a fixed record of 1055 bytes. Two tables give the
 * place and room of each field; both directions go through them, and every stored field is read
 * through campo, which points into the record without copying.
 */
#include "archive/Scheda.h"

#include "text/Cp1252.h"
#include "text/TextRules.h"

#include <cstring>

namespace {
const int kCapacity[TScheda::FieldCount] = {50, 120, 50, 15, 20, 15, 50, 50, 50, 120, 250, 250, 2};
// Each offset is the previous one plus its length byte and capacity: 0 + 1 + 50 = 51, then 51 + 1
// + 120 = 172. The last field ends at 1052 + 1 + 2 = 1055, which is kSize.
const int kOffset[TScheda::FieldCount] = {0, 51, 172, 223, 239, 260, 276, 327, 378, 429, 550, 801, 1052};
}

int TScheda::capacity(int field) { return kCapacity[field]; }
int TScheda::offset(int field) { return kOffset[field]; }

// The result points into record, so it must not outlive it.
CampoRecord TScheda::campo(const char *record, int field)
{
    // The cast to unsigned keeps a length such as 250 from turning negative where char is signed.
    const char *slot = record + kOffset[field];
    return {slot + 1, qMin(int(static_cast<unsigned char>(slot[0])), kCapacity[field])};
}

CampoRecord CampoRecord::senzaSpazi() const
{
    int begin = 0;
    int end = lunghezza;
    TextRules::trimBounds(testo, &begin, &end);
    return {testo + begin, end - begin};
}

QString CampoRecord::decodificato() const { return Cp1252::decode(testo, lunghezza); }

bool CampoRecord::operator==(const char *altro) const
{
    return qstrlen(altro) == uint(lunghezza) && std::memcmp(testo, altro, size_t(lunghezza)) == 0;
}

void TScheda::encodeInto(char *record) const
{
    // encode passes an uninitialised buffer, so this clearing decides the unused bytes.
    std::memset(record, 0, kSize);
    for (int f = 0; f < FieldCount; ++f) {
        // Converted before it is cut, so that a character beyond 16 bits
        // counts as the one byte it becomes; no control character is stored.
        const QByteArray bytes = Cp1252::encode(TextRules::blankControls(fields[f])).left(kCapacity[f]);
        const int length = qMin(int(bytes.size()), kCapacity[f]);
        char *slot = record + kOffset[f];
        slot[0] = char(length);
        std::memcpy(slot + 1, bytes.constData(), size_t(length));
    }
}

QByteArray TScheda::encode() const
{
    QByteArray record(kSize, Qt::Uninitialized);
    encodeInto(record.data());
    return record;
}

TScheda TScheda::decode(const char *record)
{
    TScheda s;
    for (int f = 0; f < FieldCount; ++f)
        s.fields[f] = campo(record, f).decodificato();
    return s;
}

bool TScheda::operator==(const TScheda &other) const
{
    for (int f = 0; f < FieldCount; ++f)
        if (fields[f] != other.fields[f])
            return false;
    return true;
}
