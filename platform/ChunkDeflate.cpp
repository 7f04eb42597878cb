/*
 * Turns a byte stream into one raw deflate stream, cut into pieces that several threads deflate at
 * once. The calling thread fills a piece, queues it and hands the results to the sink in stream
 * order, whatever order the workers finish in. A queued piece is in two queues: m_order owns it
 * and keeps the order, m_todo only points at it for the next free worker. The mutex guards the
 * queues and the done and closing flags, while a piece's buffers are used unlocked, by one thread
 * at a time.
 */
#include "platform/ChunkDeflate.h"

#ifndef _WIN32

#include <algorithm>
#include <cstring>

#include <zlib.h>

namespace {

// What deflate may refer back to: the piece before primes the next.
constexpr size_t kWindow = 32 * 1024;

}

// Belongs to the calling thread while it is filled, to one worker from queueing until done is set
// under the mutex, then to the caller again. Jobs are reused, so out may be longer than the
// result: outSize says how much of it counts.
struct ChunkDeflate::Job
{
    std::vector<char> in;
    std::vector<char> dictionary;
    std::vector<char> out;
    size_t outSize = 0;
    uint32_t crc = 0;
    bool last = false;
    bool done = false;
    bool ok = false;
};

namespace {

// One deflater, reset for each piece.
class Deflater
{
public:
    explicit Deflater(int level)
    {
        // Negative window bits give raw deflate, with no header or trailer, so that the pieces can
        // simply be joined.
        m_ready = deflateInit2(&m_stream, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~Deflater()
    {
        if (m_ready)
            deflateEnd(&m_stream);
    }
    Deflater(const Deflater &) = delete;
    Deflater &operator=(const Deflater &) = delete;

    bool deflatePiece(const std::vector<char> &in, const std::vector<char> &dictionary, bool last,
                      std::vector<char> &out, size_t *outSize)
    {
        // The reset drops the last piece's history but keeps the level; the dictionary has to be
        // set after it and before any input.
        if (!m_ready || deflateReset(&m_stream) != Z_OK)
            return false;
        if (!dictionary.empty()
            && deflateSetDictionary(&m_stream, reinterpret_cast<const Bytef *>(dictionary.data()),
                                    uInt(dictionary.size()))
                   != Z_OK)
            return false;
        // Room for text that packs to a quarter, which the XML does well
        // within; more as needed, up to the worst case.
        const size_t room = in.size() / 4 + 4096;
        // For a piece of 524288 bytes room is 135168; a reused buffer that is larger keeps its
        // size.
        if (out.size() < room)
            out.resize(room);
        m_stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.data()));
        m_stream.avail_in = uInt(in.size());
        size_t written = 0;
        for (;;) {
            m_stream.next_out = reinterpret_cast<Bytef *>(out.data() + written);
            m_stream.avail_out = uInt(out.size() - written);
            const int result = deflate(&m_stream, last ? Z_FINISH : Z_SYNC_FLUSH);
            written = out.size() - m_stream.avail_out;
            // The last piece is complete at Z_STREAM_END. A sync flush is complete only when zlib
            // leaves output space over, so a buffer filled to its last byte means another round.
            if (last ? result == Z_STREAM_END : (result == Z_OK && m_stream.avail_out > 0))
                break;
            if (result != Z_OK && result != Z_BUF_ERROR)
                return false;
            out.resize(std::max(out.size() * 2, size_t(deflateBound(&m_stream, uLong(in.size())) + 64)));
        }
        *outSize = written;
        return true;
    }

private:
    z_stream m_stream = {};
    bool m_ready = false;
};

}

ChunkDeflate::ChunkDeflate(int level, int threads, Sink sink, size_t piece)
    : m_level(level), m_threads(std::max(1, threads)), m_sink(std::move(sink)), m_piece(std::max<size_t>(piece, 1))
{
}

// Pieces still queued, as after a failure, are deflated before the workers exit but reach no sink.
// The jobs must outlive the join, since the workers hold plain pointers to them.
ChunkDeflate::~ChunkDeflate()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_closing = true;
    }
    m_work.notify_all();
    for (std::thread &worker : m_workers)
        worker.join();
}

bool ChunkDeflate::write(const char *bytes, size_t size)
{
    if (m_failed || m_finished)
        return false;
    while (size > 0) {
        if (!m_filling) {
            const std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_spare.empty()) {
                m_filling = std::move(m_spare.back());
                m_spare.pop_back();
            } else {
                m_filling = std::make_unique<Job>();
                m_filling->in.reserve(m_piece);
            }
        }
        std::vector<char> &in = m_filling->in;
        const size_t take = std::min(size, m_piece - in.size());
        in.insert(in.end(), bytes, bytes + take);
        bytes += take;
        size -= take;
        m_size += take;
        if (in.size() == m_piece) {
            dispatch(false);
            // A piece per thread and one more in the air: the threads do
            // not wait for bytes (reading a piece is quicker than
            // deflating it), and the memory stays a few megabytes.
            if (!drain(size_t(m_threads + 1)))
                return false;
        }
    }
    return !m_failed;
}

bool ChunkDeflate::finish()
{
    if (m_failed || m_finished)
        return false;
    m_finished = true;
    // Nothing is pending when the stream is empty or its length is a multiple of m_piece; an empty
    // last job then still carries the stream's end.
    if (!m_filling)
        m_filling = std::make_unique<Job>();
    if (m_workers.empty() && m_order.empty()) {
        // The whole stream is one piece: deflated here, no thread started.
        Job &job = *m_filling;
        Deflater deflater(m_level);
        job.crc = uint32_t(crc32(0, reinterpret_cast<const Bytef *>(job.in.data()), uInt(job.in.size())));
        if (!deflater.deflatePiece(job.in, m_tail, true, job.out, &job.outSize) || !m_sink(job.out.data(), job.outSize)) {
            m_failed = true;
            return false;
        }
        m_crc = job.crc;
        m_filling.reset();
        return true;
    }
    dispatch(true);
    return drain(0);
}

void ChunkDeflate::dispatch(bool last)
{
    std::unique_ptr<Job> job = std::move(m_filling);
    job->last = last;
    job->done = false;
    job->ok = false;
    // The piece takes the tail of the one before as its dictionary, and m_tail gets the job's old
    // buffer to refill. Both must happen before the job is queued, when a worker may start on it.
    job->dictionary.swap(m_tail);
    // The next piece's priming: this one's end (a full piece; the last
    // one primes nothing).
    const size_t keep = std::min(kWindow, job->in.size());
    m_tail.assign(job->in.end() - std::ptrdiff_t(keep), job->in.end());
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_todo.push_back(job.get());
        m_order.push_back(std::move(job));
        if (int(m_workers.size()) < m_threads)
            m_workers.emplace_back([this] { run(); });
    }
    m_work.notify_one();
}

bool ChunkDeflate::drain(size_t keep)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        // The pieces done at the front go out in order; while more than
        // keep are in the air, the oldest is waited for.
        while (!m_order.empty() && m_order.front()->done) {
            std::unique_ptr<Job> job = std::move(m_order.front());
            m_order.pop_front();
            // The sink runs unlocked so that the workers can go on meanwhile; only the calling
            // thread adds to or removes from m_order.
            lock.unlock();
            const bool ok = job->ok && m_sink(job->out.data(), job->outSize);
            // Needs the length of the piece's input, so it comes before in is cleared.
            m_crc = uint32_t(crc32_combine(m_crc, job->crc, z_off_t(job->in.size())));
            job->in.clear();
            job->dictionary.clear();
            lock.lock();
            if (!ok) {
                m_failed = true;
                return false;
            }
            m_spare.push_back(std::move(job));
        }
        if (m_order.size() <= keep)
            return true;
        m_done.wait(lock, [this] { return m_order.front()->done; });
    }
}

void ChunkDeflate::run()
{
    Deflater deflater(m_level);
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_work.wait(lock, [this] { return m_closing || !m_todo.empty(); });
        // An empty queue after the wait means closing. Testing m_todo and not m_closing lets the
        // queued pieces finish first.
        if (m_todo.empty())
            return;
        Job *job = m_todo.front();
        m_todo.pop_front();
        lock.unlock();
        job->crc = uint32_t(crc32(0, reinterpret_cast<const Bytef *>(job->in.data()), uInt(job->in.size())));
        job->ok = deflater.deflatePiece(job->in, job->dictionary, job->last, job->out, &job->outSize);
        lock.lock();
        job->done = true;
        m_done.notify_all();
    }
}

#endif
