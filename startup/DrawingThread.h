// The threads start-up needs: the one Qt's drawing hands large fills to, kept; none at all, one line.
#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace divavadi {

// Exit code when the game cannot start the threads it needs.
inline constexpr int NoThreadExitCode = 1;

// Before the application object: the drawing pool of later Qt versions (QT_NO_GUI_THREADPOOL) is
// switched off, which makes their drawing serial, unless the user has set it. Qt reads it once, at
// the first fill it could split.
void switchOffQtsDrawingPool();

// Once the application object and the windows exist, before any is drawn. Qt's raster engine splits
// large fills and image conversions into tasks for a thread pool and waits for them; when the pool
// cannot start a thread (the address space or the user's processes at their limit), Qt 6.4 loses the
// task and the window waits for it for ever. Its pool, QThreadPool::globalInstance(), is given one
// thread with a small stack now, which it keeps for the process's life, so that no drawing ever needs
// a new one. False, after sayNoThread(), when not even that one thread can be started.
bool keepOneDrawingThread();

// One line on stderr: the game cannot start its threads, and why.
void sayNoThread(const QString& why);

// For Qt's message that a QThread could not be started, why; for any other, nothing. What Qt wanted
// the thread for never happens then: its accessibility bus waits for the thread for ever, its pool
// loses the task.
std::optional<QString> threadStartFailure(QtMsgType type, const QString& text);

// sayNoThread(why), and the process's end with NoThreadExitCode.
[[noreturn]] void endForNoThread(const QString& why);

// For the rest of the process, once the application object exists: a QThread that Qt cannot start
// ends the game with sayNoThread() and NoThreadExitCode, instead of a window that waits for ever.
void endWhenNoThreadStarts();

}  // namespace divavadi
