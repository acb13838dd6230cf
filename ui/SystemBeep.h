// The beep that answers a refused click.
#pragma once

namespace divavadi {

// The system's default beep: MessageBeep with type 0 on Windows, the window system's bell elsewhere.
void systemBeep();

}  // namespace divavadi
