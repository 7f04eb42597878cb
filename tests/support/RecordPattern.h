#pragma once
#include <QString>

// A note that can only be read back whole if its record was written whole:
// it repeats the writer's tag and the record's number up to the field's end.
inline QString notePattern(const QString &tag, int number)
{
    const QString unit = tag + QLatin1Char(':') + QString::number(number) + QLatin1Char(';');
    return unit.repeated(250 / unit.size() + 1).left(250);
}
