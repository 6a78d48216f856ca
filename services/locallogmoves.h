#pragma once
// The local database's log moved into the database by a worker of its own
// while a long run of writes goes on on the main thread: the main thread's
// commits then only append to the log, and the move each would have made
// once the log reached its page count (the engine's automatic checkpoint) is
// made on the worker, through a connection of its own, without waiting for
// anyone. A writer that commits again and again in slices waits between two
// slices for the move it made due (whenSettled), from the event loop, so the
// log is moved whole between its commits and begun afresh by the next one:
// it stays as long as the page count and one slice. Sales and other writers
// on the main thread go on meanwhile.
//
// Made, asked and ended on the main thread. Never waits: its end hands the
// last move to the worker and returns; the worker makes it and ends, and
// the program's stop (a registered worker) makes it too. What a reader sees
// is the same whichever connection moves the log.

#include <functional>
#include <memory>

namespace platform {
class LocalDatabase;
class LocalLogHandOff;
}

namespace services {

class LocalLogMoves {
public:
    // Hands db's moves off the calling thread's connection; when no worker
    // can be started or another hand-off is in force, the connection keeps
    // moving its own log (handing() is false).
    explicit LocalLogMoves(platform::LocalDatabase& db);
    ~LocalLogMoves();
    LocalLogMoves(const LocalLogMoves&) = delete;
    LocalLogMoves& operator=(const LocalLogMoves&) = delete;

    bool handing() const;
    // Runs `then` from the event loop once no move is due or under way (at
    // once when none is).
    void whenSettled(std::function<void()> then);

    // Moves made by these workers in the process, and the frames they
    // moved: tests watch them rise.
    static int movesMade();
    static long long framesMoved();

    struct Shared;

private:
    std::shared_ptr<Shared> shared_;
    std::unique_ptr<platform::LocalLogHandOff> handOff_;
};

} // namespace services
