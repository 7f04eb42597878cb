#pragma once
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QRandomGenerator>

// A picture whose JPEG is just over bytes long: small enough to sit whole in
// a file's write buffer, so that only the final flush meets the full disk.
inline QImage noiseOver(int bytes)
{
    for (int side = 16;; side += 4) {
        QImage image(side, side, QImage::Format_RGB32);
        QRandomGenerator rng(7);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                image.setPixel(x, y, rng.generate() | 0xFF000000u);
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter(&buffer, "jpg").write(image);
        if (jpeg.size() > bytes)
            return image;
    }
}
