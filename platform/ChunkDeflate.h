#pragma once

// One raw deflate stream made in pieces on threads of their own: each piece
// is deflated by itself, primed with the 32 KB before it, and ended by a
// sync flush (the last one by the stream's end), so that the pieces joined
// in order are one stream any inflater reads; the pieces' CRCs, joined, are
// the stream's. A sheet of a million rows is 800 MB of XML: at zlib's
// fastest level one core took 3.5 s over it.
//
// Not in the Windows build, whose zlib is inside the DLLs of the libraries
// that use it (ZipDeflateLevel has no hook into its zip there).
#ifndef _WIN32

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class ChunkDeflate
{
public:
    // Takes the deflated bytes in order, on the thread that calls write()
    // and finish(); false stops the stream.
    using Sink = std::function<bool(const char *bytes, size_t size)>;

    // level as zlib's (-1 its default, 1 fastest to 9 smallest); threads
    // that deflate (at least 1), started with the first full piece: a
    // stream of less than a piece is deflated by finish() on its caller.
    ChunkDeflate(int level, int threads, Sink sink, size_t piece = size_t(512) << 10);
    ~ChunkDeflate();
    ChunkDeflate(const ChunkDeflate &) = delete;
    ChunkDeflate &operator=(const ChunkDeflate &) = delete;

    // Takes the next bytes of the stream; the pieces done by now go to the
    // sink. False once the sink or zlib has failed.
    bool write(const char *bytes, size_t size);
    // The stream's end: every piece to the sink, the last one ending it.
    bool finish();

    // The stream's bytes taken so far, and their CRC-32.
    uint64_t size() const { return m_size; }
    uint32_t crc() const { return m_crc; }

private:
    struct Job;
    void dispatch(bool last);
    bool drain(size_t keep);
    void run();

    const int m_level;
    const int m_threads;
    const Sink m_sink;
    const size_t m_piece;
    std::unique_ptr<Job> m_filling;
    std::vector<char> m_tail;
    uint64_t m_size = 0;
    uint32_t m_crc = 0;
    bool m_failed = false;
    bool m_finished = false;

    std::mutex m_mutex;
    std::condition_variable m_work;
    std::condition_variable m_done;
    std::deque<std::unique_ptr<Job>> m_order;
    std::deque<Job *> m_todo;
    std::vector<std::unique_ptr<Job>> m_spare;
    bool m_closing = false;
    std::vector<std::thread> m_workers;
};

#endif
