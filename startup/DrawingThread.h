// The thread Qt's drawing hands large fills to, made at start-up and kept.
#pragma once

namespace divavadi {

// Once the application object and the windows exist, before any is drawn. Qt's raster engine splits large
// fills and image conversions into tasks for QThreadPool::globalInstance() and waits for them; when
// the pool cannot start a thread (the address space or the user's processes at their limit), Qt 6.4
// loses the task and the window waits for it for ever. The pool is given one thread now, which it
// keeps for the process's life, so that no drawing ever needs a new one. When even that thread
// cannot be started, one line on stderr says so and the game goes on as Qt has it.
void keepOneDrawingThread();

}  // namespace divavadi
