#pragma once
#include <QImage>
#include <QString>

// A picture the user picks as a logo, read as an archive will keep it.
namespace LogoScelto {

// Why a picked picture cannot be used.
enum class Problema { Nessuno, Illeggibile, TroppoGrande, NonImmagine };

// The largest picture file a logo is made from, in bytes.
qint64 massimoFile();

// The decoder follows the file's extension; *noto is false when no decoder
// exists for it. A file that cannot be read or decoded gives a null image
// and says why in *problema. A large picture comes scaled down to the
// logo's largest size; transparent parts are laid on white, as the stored
// JPEG will have them.
QImage leggi(const QString &path, bool *noto, Problema *problema = nullptr);

}
