#pragma once
// The small integer results every operation of the engine and the game returns.

namespace KES {

constexpr int RESULT_OK = 1;
constexpr int RESULT_NOTHING = 0;
constexpr int RESULT_FAILED = -1;
constexpr int RESULT_NO_HANDLER = -108;   // no handler or entry installed
constexpr int RESULT_STOP = -109;         // handled, stop, or the loop is not running
constexpr int RESULT_SKIPPED = -110;      // frame skipped after a reset, group already loaded
constexpr int RESULT_LOAD_FAILED = -112;  // loading or initialisation failed
constexpr int RESULT_FINISHED = -113;     // finished; also the exit code of ended threads

constexpr int APP_EXIT_OK = 100500;
constexpr int APP_EXIT_FAILED = -100500;

// Thread exit code read while the thread still runs.
constexpr int STILL_ACTIVE = 259;

}  // namespace KES
