#pragma once
#include <QString>

// Lets the fault tests make one named file step fail, to prove that every
// failure ends in its message and damages nothing. Disarmed in the product:
// the check is a single flag test.
namespace FaultInjection {
// Points used by the program.
inline constexpr const char *ArchiveOpen = "archive.open";
inline constexpr const char *ArchiveSize = "archive.size";
inline constexpr const char *ArchiveRead = "archive.read";
inline constexpr const char *ArchiveWrite = "archive.write";
inline constexpr const char *ArchiveClose = "archive.close";
inline constexpr const char *IniWrite = "ini.write";
inline constexpr const char *LogoWrite = "logo.write";
inline constexpr const char *ExportWrite = "export.write";

// The point fails on its (skip + 1)-th pass and every pass after it.
void arm(const QString &point, int skip = 0);
// The process ends at the point at once, as a kill would: nothing after it
// runs, no destructor, no buffer flushed. For a second process of a test.
void armExit(const QString &point, int skip = 0);
void disarm();
bool fails(const char *point);
}
