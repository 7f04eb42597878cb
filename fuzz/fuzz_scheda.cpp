// The record decoder on any 1055 bytes: it must stay inside the record, and
// what it reads must write back and read again unchanged.
#include "archive/Scheda.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < std::size_t(TScheda::kSize))
        return 0;
    // An exact copy, so that a read past the record is caught.
    std::unique_ptr<char[]> record(new char[TScheda::kSize]);
    std::memcpy(record.get(), data, TScheda::kSize);
    const TScheda first = TScheda::decode(record.get());
    for (int f = 0; f < TScheda::FieldCount; ++f)
        if (first[f].size() > TScheda::capacity(f))
            std::abort();
    const QByteArray encoded = first.encode();
    if (encoded.size() != TScheda::kSize)
        std::abort();
    std::memcpy(record.get(), encoded.constData(), TScheda::kSize);
    if (TScheda::decode(record.get()) != first)
        std::abort();
    return 0;
}
