#pragma once

// The deflate level of the zips libxlsxwriter writes. The library always
// asks minizip for zlib's default level (6); on a sheet of a million rows that
// level took longer than everything else of the export, while level 1 packs
// the repetitive XML nearly as tightly (about 10 % of its size instead of 8).
// On Linux the library takes minizip from the system and the program's own
// definition of the one call that opens an entry stands in front of it and
// forwards it with the level set; the Windows build links minizip into the
// library's DLL, which keeps its level.
namespace ZipDeflateLevel {

// While one lives, the entries the library opens are deflated at level
// (1 fastest to 9 smallest). Not for use from two threads at once.
class Scope
{
public:
    explicit Scope(int level);
    ~Scope();
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;

private:
    int m_previous;
};

// The level the entries opened now get: -1 when the library's own.
int current();

// While one lives, each entry the library deflates is deflated in pieces on
// threads (ChunkDeflate), threads of them or, with 0, as many as the cores
// this process may use, and handed to minizip ready made: the library's
// thread only reads its part and hands it over. The same bytes inflate,
// whichever the number of threads. Linux only, as the level. Not for use
// from two threads at once.
class InPieces
{
public:
    explicit InPieces(int threads = 0);
    ~InPieces();
    InPieces(const InPieces &) = delete;
    InPieces &operator=(const InPieces &) = delete;

private:
    int m_previous;
};

// The threads an entry opened now is deflated on: 0 when minizip deflates
// it on the library's thread.
int pieceThreads();

// While one lives, every temporary file the library makes (the rows, each
// part before it is zipped) moves a quarter of a megabyte per call to the
// system instead of a few kilobytes, and its writes are made on a thread of
// its own: a sheet of a million rows goes through two of them, 800 MB each
// way. Reads and seeks wait for the writes; once one has failed, every call
// on the stream fails. The buffers are freed with the scope, which must
// outlive the workbook. Linux only, as the level. Not for use from two
// threads.
class LargeBuffers
{
public:
    LargeBuffers();
    ~LargeBuffers();
    LargeBuffers(const LargeBuffers &) = delete;
    LargeBuffers &operator=(const LargeBuffers &) = delete;
};

// Sees what the library hands minizip for each entry, as it goes in: the
// entry's name, its bytes in order, its end. Only where the level can be
// set (not the Windows build), so a watcher that saw no entry learnt
// nothing.
class EntryWatcher
{
public:
    virtual ~EntryWatcher() = default;
    virtual void opened(const char *name) = 0;
    virtual void data(const char *bytes, unsigned size) = 0;
    virtual void closed() = 0;
};

// While one lives, entries are shown to watcher. Not for use from two
// threads at once.
class Watch
{
public:
    explicit Watch(EntryWatcher *watcher);
    ~Watch();
    Watch(const Watch &) = delete;
    Watch &operator=(const Watch &) = delete;

private:
    EntryWatcher *m_previous;
};

}
