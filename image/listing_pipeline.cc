#include "image/listing_pipeline.h"

#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <thread>

#include "image/listing_reader.h"

#ifdef __linux__
#include <sched.h>
#endif

namespace {

// Smaller files are read before threads would have started.
constexpr off_t kSmallestFileForWorkers = 8 * static_cast<off_t>(ChunkBuffer::kBlockSize);
// A worker's stack: scanning calls no deeper than a few functions.
constexpr std::size_t kWorkerStackSize = 256 * 1024;
// Chunks read ahead per worker, so that workers rarely wait for one another.
constexpr std::size_t kSlotsPerWorker = 2;

unsigned usable_processors()
{
#ifdef __linux__
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
        return static_cast<unsigned>(CPU_COUNT(&allowed));
#endif
    return std::thread::hardware_concurrency();
}

} // namespace

unsigned ListingPipeline::workers_for(std::FILE* file)
{
    struct stat status {};
    if (fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < kSmallestFileForWorkers)
        return 0;
    const unsigned processors = usable_processors();
    return processors > 1 ? std::min(processors - 1, kMaxWorkers) : 0;
}

ListingPipeline::ListingPipeline(std::FILE* file, ListingReader& reader, unsigned workers)
    : chunks_(file, ListingScanner::kPieceLimit), reader_(reader)
{
    const std::size_t slots = workers == 0 ? 1 : kSlotsPerWorker * workers + 2;
    for (std::size_t i = 0; i < slots; ++i)
        slots_.push_back(std::make_unique<Slot>());
    if (workers == 0)
        return;

    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return;
    pthread_attr_setstacksize(&attributes, kWorkerStackSize);
    workers_.reserve(workers);
    // Signals stay with this thread, which handles them; the workers start with all held.
    sigset_t all_signals;
    sigset_t old_mask;
    sigfillset(&all_signals);
    pthread_sigmask(SIG_SETMASK, &all_signals, &old_mask);
    for (unsigned i = 0; i < workers; ++i) {
        pthread_t worker;
        if (pthread_create(&worker, &attributes, &ListingPipeline::work, this) != 0)
            break; // fewer workers, or none: this thread scans more itself then
        workers_.push_back(worker);
    }
    pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
    pthread_attr_destroy(&attributes);
}

ListingPipeline::~ListingPipeline() { stop_workers(); }

void ListingPipeline::stop_workers()
{
    {
        const Lock lock(mutex_);
        stopping_ = true;
    }
    work_possible_.notify_all();
    for (const pthread_t worker : workers_)
        pthread_join(worker, nullptr);
    workers_.clear();
}

void* ListingPipeline::work(void* pipeline)
{
    static_cast<ListingPipeline*>(pipeline)->work_until_stopped();
    return nullptr;
}

// A worker's loop: reads and scans the next chunk whenever a slot is free for it.
void ListingPipeline::work_until_stopped()
{
    Lock lock(mutex_);
    for (;;) {
        work_possible_.wait(lock, [&] { return stopping_ || may_read_next(true); });
        if (stopping_)
            return;
        ListingScanner scanner = worker_scanner_;
        read_and_scan(lock, scanner);
    }
}

// Whether the next chunk may be read now: chunks are read one at a time, in order, into a
// free slot; workers read only once the data column is fixed.
bool ListingPipeline::may_read_next(bool for_worker) const
{
    return !reading_ && !input_ended_ && chunks_read_ - chunks_stored_ < slots_.size() &&
           (workers_may_read_ || !for_worker);
}

// Reads the next chunk into its slot and scans it, with the lock held on entry and exit
// but not while reading or scanning. The chunk is read by the thread that scans it, so
// that its bytes are in that processor's cache.
void ListingPipeline::read_and_scan(Lock& lock, ListingScanner& scanner)
{
    Slot& slot = slot_of(chunks_read_);
    slot.state = SlotState::kBusy;
    reading_ = true;
    lock.unlock();
    const ChunkReader::Result result = chunks_.read(slot.buffer, slot.chunk);
    lock.lock();
    reading_ = false;
    if (result != ChunkReader::Result::kChunk) {
        input_ended_ = true;
        read_failed_ = result == ChunkReader::Result::kFailed;
        slot.state = SlotState::kFree;
        chunk_scanned_.notify_one();
        return;
    }
    ++chunks_read_;
    work_possible_.notify_one();
    lock.unlock();
    slot.lines.clear();
    slot.scanned_to = scanner.scan_chunk(slot.chunk, 0, slot.lines);
    lock.lock();
    slot.state = SlotState::kScanned;
    chunk_scanned_.notify_one();
}

// Stores the chunk's scanned lines, scanning here the lines its batch had no room for.
// False at the symbol table.
bool ListingPipeline::store(Slot& slot)
{
    for (;;) {
        if (!reader_.read(slot.lines))
            return false;
        if (slot.scanned_to >= slot.chunk.size())
            return true;
        slot.lines.clear();
        slot.scanned_to = scanner_.scan_chunk(slot.chunk, slot.scanned_to, slot.lines);
    }
}

bool ListingPipeline::run()
{
    Lock lock(mutex_);
    for (;;) {
        if (!workers_may_read_ && scanner_.data_column() != 0 && !workers_.empty()) {
            worker_scanner_ = scanner_;
            workers_may_read_ = true;
            work_possible_.notify_all();
        }
        // Until the next chunk in order is scanned, this thread reads and scans too.
        Slot& next = slot_of(chunks_stored_);
        while (next.state != SlotState::kScanned) {
            if (input_ended_ && chunks_read_ == chunks_stored_)
                return !read_failed_;
            if (may_read_next(false))
                read_and_scan(lock, scanner_);
            else
                chunk_scanned_.wait(lock);
        }
        lock.unlock();
        const bool more = store(next);
        lock.lock();
        next.state = SlotState::kFree;
        ++chunks_stored_;
        work_possible_.notify_one();
        if (!more)
            return true;
    }
}
