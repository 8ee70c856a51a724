#pragma once

#include <pthread.h>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "image/listing_chunks.h"
#include "image/listing_scanner.h"

class ListingReader;

// Reads a listing file chunk by chunk: the scanner reads the chunk's lines, then the reader
// stores them, chunk after chunk in the file's order. Scanning takes most of the time and
// needs nothing from the lines before but the data column; so, once the data column is
// fixed, worker threads read and scan the chunks ahead while this thread stores. Without
// workers each chunk is read and scanned just before it is stored, and nothing is read ahead.
class ListingPipeline {
public:
    // At most this many workers: beyond it, storing is what takes the time.
    static constexpr unsigned kMaxWorkers = 5;

    // The workers worth starting for the file: none for a small file, and none for a pipe
    // or device, whose reader must not be kept waiting for lines ahead of the symbol table.
    static unsigned workers_for(std::FILE* file);

    // Starts up to workers threads; as many as the system grants.
    ListingPipeline(std::FILE* file, ListingReader& reader, unsigned workers);
    ~ListingPipeline();
    ListingPipeline(const ListingPipeline&) = delete;
    ListingPipeline& operator=(const ListingPipeline&) = delete;

    // Reads the file to its end or to the symbol table section. False when reading failed;
    // the chunks before the failure are stored.
    bool run();

private:
    enum class SlotState {
        kFree,
        kBusy,    // a thread reads and scans the chunk
        kScanned, // to be stored
    };
    struct Slot {
        ChunkBuffer buffer;
        std::string_view chunk;
        ScannedLines lines;
        std::size_t scanned_to = 0; // the chunk's pieces up to here are in lines
        SlotState state = SlotState::kFree;
    };
    using Lock = std::unique_lock<std::mutex>;

    static void* work(void* pipeline);
    void work_until_stopped();
    bool may_read_next(bool for_worker) const;
    void read_and_scan(Lock& lock, ListingScanner& scanner);
    bool store(Slot& slot);
    Slot& slot_of(std::uint64_t sequence) { return *slots_[sequence % slots_.size()]; }
    void stop_workers();

    ChunkReader chunks_;
    ListingReader& reader_;
    ListingScanner scanner_; // this thread's, which fixes the data column
    std::vector<std::unique_ptr<Slot>> slots_;
    std::vector<pthread_t> workers_;

    // Guarded by mutex_:
    std::mutex mutex_;
    std::condition_variable work_possible_;
    std::condition_variable chunk_scanned_;
    ListingScanner worker_scanner_; // a copy for the workers, made once the data column is fixed
    bool workers_may_read_ = false; // from then on
    bool reading_ = false;          // a thread reads a chunk (chunks are read one after another)
    std::uint64_t chunks_read_ = 0;
    std::uint64_t chunks_stored_ = 0;
    bool input_ended_ = false;
    bool read_failed_ = false;
    bool stopping_ = false;
};
