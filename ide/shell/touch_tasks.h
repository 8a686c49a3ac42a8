// TouchNoticeTasks: runs the library notice task (core/touch_notice.h) on worker threads after
// a project is opened, one after the other (they share the project's check file). A task only
// reads the copies it is handed; its message, when it has one, is handed to the user-interface
// thread through the receiver's event queue and shown there.
// The destructor waits up to kExitWait for tasks still fetching; a task that outlives it ends by
// itself and shows nothing.
#pragma once

#include <QObject>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "ide/shell/core/touch_notice.h"

namespace qx {

class TouchNoticeTasks {
public:
    static constexpr std::chrono::seconds kExitWait{10};
    using Show = std::function<void(const std::string& message)>;  // runs on the receiver's thread

    TouchNoticeTasks(QObject* receiver, Show show);
    ~TouchNoticeTasks();
    TouchNoticeTasks(const TouchNoticeTasks&) = delete;
    TouchNoticeTasks& operator=(const TouchNoticeTasks&) = delete;

    void Start(TouchTask task, TouchFetch fetch);
    // True when no task is running any more (waits at most `limit`).
    bool WaitAll(std::chrono::milliseconds limit);

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};

}  // namespace qx
