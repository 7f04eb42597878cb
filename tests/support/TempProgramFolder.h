#pragma once
#include "platform/ProgramFolder.h"

#include <QString>
#include <QTemporaryDir>

// A program folder of the test's own, removed afterwards.
class TempProgramFolder
{
public:
    TempProgramFolder()
    {
        ProgramFolder::setOverride(m_dir.path());
        m_path = ProgramFolder::path();
    }
    // Only its own: a folder made before this one ends (a fixture replaced
    // by the next) must not take the new one's place away.
    ~TempProgramFolder()
    {
        if (ProgramFolder::path() == m_path)
            ProgramFolder::setOverride(QString());
    }

    // The folder with its trailing separator, as the program joins names to it.
    QString path() const { return ProgramFolder::path(); }
    QString file(const QString &name) const { return path() + name; }

private:
    QTemporaryDir m_dir;
    QString m_path;
};
