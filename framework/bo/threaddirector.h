#pragma once
// The director of the persistence companions that name none, on the calling
// thread: "GLOBAL", unless a worker named its own for the time of a
// TThreadDirector, so that every object the worker loads and saves
// (subjects and parts included) goes through the worker's director.
//
// Threads: each thread has its own.

#include <QString>

namespace framework::bo {

QString ThreadDirectorCode();

class TThreadDirector {
public:
    explicit TThreadDirector(const QString& code);
    ~TThreadDirector();
    TThreadDirector(const TThreadDirector&) = delete;
    TThreadDirector& operator=(const TThreadDirector&) = delete;

private:
    QString previous_;
};

} // namespace framework::bo
