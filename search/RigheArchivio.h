#pragma once
#include "platform/BlockCache.h"

#include <QString>

// Where the lines of a list window come from: each is built when it is
// wanted, from the record at its position (from 1), so that a long list
// holds no text.
class FonteRighe
{
public:
    virtual ~FonteRighe() = default;
    // An empty line when the record cannot be read any more.
    virtual QString riga(int posizione) = 0;
};

// The lines of the records of an archive file, read through a small cache.
class RigheArchivio : public FonteRighe
{
public:
    explicit RigheArchivio(const QString &path);
    QString riga(int posizione) override;

private:
    BlockCache m_cache;
};
