#include "core/db/CallBound.h"

#include "core/db/DriverHandle.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <sys/socket.h>
#include <thread>

namespace tiravo {

namespace {

using Clock = std::chrono::steady_clock;

// One helper thread for the program. A call arms it with its socket and
// deadline; the helper sleeps until the earliest deadline it knows of and,
// waking, shuts the socket down only if the same call is still running.
class Watchdog
{
public:
    ~Watchdog()
    {
        {
            const std::lock_guard lock(mutex_);
            ending_ = true;
        }
        wake_.notify_one();
        if (thread_.joinable())
            thread_.join();
    }

    void arm(int socket, int boundMs)
    {
        std::unique_lock lock(mutex_);
        if (!thread_.joinable())
            thread_ = std::thread([this] { run(); });
        socket_ = socket;
        deadline_ = Clock::now() + std::chrono::milliseconds(boundMs);
        ++call_;
        armed_ = true;
        tripped_ = false;
        // A helper that sleeps until an earlier deadline wakes by itself and
        // finds the new call; one that sleeps longer, or without a deadline,
        // is woken.
        if (idle_ || deadline_ < sleepsUntil_) {
            lock.unlock();
            wake_.notify_one();
        }
    }

    bool disarm()
    {
        const std::lock_guard lock(mutex_);
        armed_ = false;
        return tripped_;
    }

    bool tripped()
    {
        const std::lock_guard lock(mutex_);
        return tripped_;
    }

private:
    void run()
    {
        std::unique_lock lock(mutex_);
        while (!ending_) {
            if (!armed_) {
                idle_ = true;
                wake_.wait(lock);
                idle_ = false;
                continue;
            }
            const unsigned long call = call_;
            const Clock::time_point deadline = deadline_;
            sleepsUntil_ = deadline;
            wake_.wait_until(lock, deadline);
            sleepsUntil_ = Clock::time_point::max();
            if (ending_ || !armed_ || call_ != call || Clock::now() < deadline)
                continue;
            ::shutdown(socket_, SHUT_RDWR);
            tripped_ = true;
            armed_ = false;
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::thread thread_;
    int socket_ = -1;
    Clock::time_point deadline_;
    Clock::time_point sleepsUntil_ = Clock::time_point::max();
    unsigned long call_ = 0;
    bool armed_ = false;
    bool idle_ = false;
    bool tripped_ = false;
    bool ending_ = false;
};

Watchdog& watchdog()
{
    static Watchdog instance;
    return instance;
}

int depth = 0;

} // namespace

CallBound::CallBound(const QSqlDatabase& db, int boundMs)
{
    if (depth++ > 0)
        return;
    const int socket = ConnectionSocket(db);
    if (socket < 0)
        return;
    watched_ = true;
    watchdog().arm(socket, boundMs);
}

CallBound::~CallBound()
{
    --depth;
    if (watched_)
        watchdog().disarm();
}

bool CallBound::tripped() const
{
    return watched_ && watchdog().tripped();
}

} // namespace tiravo
