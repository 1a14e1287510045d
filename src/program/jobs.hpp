// Answers in the order the numbers came, factorised on several threads.
//
// The main thread reads the numbers, adds each one here, and writes the
// answers; the worker threads only factorise, each number into its own
// slot of a ring.  Answers are written on the main thread, strictly in the
// order the numbers were added, as soon as each is ready and every earlier
// one is written.  So the bytes written are exactly those that one thread
// writes, whatever the timing.
//
// The ring holds a fixed number of slots, slots_per_thread for each
// thread up to max_slots in all: when it is full, add() first writes the
// oldest answer, waiting for it if need be.  Memory is bounded, whatever
// the input.
//
// With one job there are no threads at all: add() factorises and writes at
// once, as if this room were not there.  With more, numbers below 2^20,
// which the table takes apart in tens of nanoseconds, are still factorised
// on the main thread: handing them over would cost more than doing them.
// And the main thread, rather than sleep while it waits for an answer,
// takes work of its own from the ring.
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
    // thread, everything at once).
    answers(unsigned jobs, writer write);
    ~answers();
    answers(const answers&) = delete;
    answers& operator=(const answers&) = delete;

    // Queues `number`, then writes whatever answers are ready in order.
    void add(std::uint64_t number);

    // Writes every answer still owed, in order, waiting for each.  Called
    // before fenjie waits for input, so that nobody waits for an answer
    // that is already known, and at the end.
    void write_all();

private:
    struct slot {
        std::uint64_t number;
        factorization f;
        // Index + 1 of the number whose answer the slot holds, once it is
        // done.
        std::atomic<std::uint64_t> ready;
    };

    // About half a kilobyte a slot: at most 35 MB in flight, 4 MB on 8 threads.
    static constexpr std::size_t slots_per_thread = 1024;
    static constexpr std::size_t max_slots = std::size_t{1} << 16;

    void work();
    bool work_once(std::uint64_t most);  // one run of at most `most`; false if none was there
    void publish();
    void write_next();   // the oldest answer, waiting for it
    void write_ready();  // the answers already done, in order

    writer write_;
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
