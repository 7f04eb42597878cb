// The picture loading path on any bytes: a stored logo read by LogoStore, and
// the JPEG, BMP and PNG decoders a picked logo goes through. The first byte
// picks the path.
#include "archive/LogoStore.h"
#include "platform/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {
QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (!folder().isValid())
        std::abort();
    ProgramFolder::setOverride(folder().path());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), int(size - 1));
    static const char *const formats[] = {"jpg", "bmp", "png"};
    const int path = data[0] % 4;
    if (path == 3) {
        QFile file(LogoStore::fileFor(QStringLiteral("Fuzz"), QStringLiteral("1")));
        QDir().mkpath(LogoStore::folder());
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            std::abort();
        file.close();
        QImage image;
        if (LogoStore::load(QStringLiteral("Fuzz"), QStringLiteral("1"), &image) && image.isNull())
            std::abort();
        return 0;
    }
    const QImage image = LogoStore::decode(bytes, formats[path]);
    if (!image.isNull())
        LogoStore::flattenOnWhite(image);
    return 0;
}
