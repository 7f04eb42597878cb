#pragma once
#include <QString>

#include <memory>

class LetturaArchivio;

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

// The lines of the records of an archive, through a reader the list keeps
// (ArchivioSchede::lettura).
class RigheArchivio : public FonteRighe
{
public:
    explicit RigheArchivio(std::unique_ptr<LetturaArchivio> lettura);
    ~RigheArchivio() override;
    QString riga(int posizione) override;

private:
    std::unique_ptr<LetturaArchivio> m_lettura;
};
