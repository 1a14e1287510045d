// Answers in the order the numbers came, factorised in batches and, with
// --jobs, on several threads.
//
// The engine works faster on several numbers at once (factorize_many: side
// by side in vector lanes), so numbers are handed to it together whenever
// several are at hand: many arguments, or input that is already read.  A
// batch changes nothing that is written, nor when: the answers still come
// in order, and every answer owed is written before fenjie waits for input
// (write_all(), which the console calls through its wait hook).  So a
// person at the keyboard, or a program that sends a number and waits for
// its answer, gets each answer as before, one number at a time.
//
// With one job there are no threads at all: add() holds the numbers, up to
// a batch, and factorises them together when the batch is full or when
// write_all() is called.  A number below 2^20, which the table takes apart
// in tens of nanoseconds, is factorised and written at once when nothing is
// held; behind held numbers it joins their batch, to keep its place.
//
// With more jobs, the main thread reads the numbers, adds each one here,
// and writes the answers; the worker threads only factorise, each run of
// numbers they take with one call, into the numbers' own slots of a ring.
// Answers are written on the main thread, strictly in the order the
// numbers were added, as soon as each is ready and every earlier one is
// written.  So the bytes written are exactly those that one thread writes,
// whatever the timing.
//
// The ring holds a fixed number of slots, slots_per_thread for each
// thread up to max_slots in all: when it is full, add() first writes the
// oldest answer, waiting for it if need be.  Memory is bounded, whatever
// the input.
//
// Numbers below 2^20 are factorised on the main thread even then: handing
// them to a worker would cost more than doing them.  And the main thread,
// rather than sleep while it waits for an answer, takes work of its own
// from the ring.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <fenjie/factorize.hpp>

namespace fenjie {

class answers {
public:
    // Called on the main thread for each answer, in order.
    using writer = void (*)(std::uint64_t number, const factorization& f);

    // `jobs` threads, the main one included (0: one per core; 1: no other
    // thread, the numbers held here in batches).
    answers(unsigned jobs, writer write);
    ~answers();
    answers(const answers&) = delete;
    answers& operator=(const answers&) = delete;

    // Queues `number`, then writes whatever answers are ready in order.
    void add(std::uint64_t number);

    // Writes every answer still owed, in order, factorising what is held
    // and waiting for the workers.  Called before fenjie waits for input,
    // so that nobody waits for an answer that could be known, before a
    // message (which must come after the answers before it), and at the
    // end.
    void write_all();

private:
    // With one job, the most numbers held for one factorize_many call:
    // the engine's own batch, so that the last few numbers of a size
    // share its lanes less often (256 beat 64 on balanced products of 36
    // to 52 bits: bench/compare --sweep, the two code paths), few enough
    // that their answers (128 KB) stay in cache until written.
    static constexpr std::size_t one_thread_batch = 256;

    struct slot {
        std::uint64_t number;
        factorization f;
        // Index + 1 of the number whose answer the slot holds, once it is
        // done.
        std::atomic<std::uint64_t> ready;
    };

    // With one job: the numbers held until they are factorised together,
    // and their answers.
    struct held_numbers {
        std::uint64_t number[one_thread_batch];
        factorization f[one_thread_batch];
    };

    // About half a kilobyte a slot: at most 35 MB in flight, 4 MB on 8 threads.
    static constexpr std::size_t slots_per_thread = 1024;
    static constexpr std::size_t max_slots = std::size_t{1} << 16;

    void write_held();  // one job: factorises what is held and writes it
    void work();
    bool work_once(std::uint64_t most);  // one run of at most `most`; false if none was there
    void publish();
    void write_next();   // the oldest answer, waiting for it
    void write_ready();  // the answers already done, in order

    writer write_;
    std::unique_ptr<held_numbers> held_;  // one job only
    std::size_t held_count_ = 0;
    std::size_t mask_ = 0;  // ring size - 1 (a power of two)
    std::unique_ptr<slot[]> ring_;
    std::uint64_t added_ = 0;                  // main thread: numbers added
    std::uint64_t written_ = 0;                // main thread: answers written
    std::atomic<std::uint64_t> published_{0};  // numbers the workers may take
    std::atomic<std::uint64_t> claimed_{0};    // numbers taken by a worker
    std::mutex idle_mutex_;                    // workers sleep on idle_ for work
    std::condition_variable idle_;
    bool stopping_ = false;  // under idle_mutex_
    std::mutex done_mutex_;  // the main thread sleeps on done_ for an answer
    std::condition_variable done_;
    // The index of the answer the main thread sleeps for, or none.
    static constexpr std::uint64_t none = ~std::uint64_t{0};
    std::atomic<std::uint64_t> waiting_for_{none};
    unsigned threads_ = 0;
    std::vector<std::thread> workers_;
};

}  // namespace fenjie
