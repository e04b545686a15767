#pragma once
// Reports of a fault that may come back every frame, click or load (a script handler that fails each frame, a
// label whose font is missing): the first of each distinct text goes to the log in full, with its traceback; the
// ones after it are counted, and one line now and then says how often it came back ("repeated N times in the last
// M s", with the report's first line and the line that says where it was made), 10 s after the first, then at
// doubling spans up to 5 minutes. A report names its place in its text, so the same fault made at another place is a
// report of its own, written in full once. A fault that floods the game cannot flood
// its log, nor can a flood of ever new texts: new texts may take 256 KB of the log at once and 4 KB a second after
// that; the log says so once when they come faster, and the ones left out are counted the same way ("left out N new
// reports in the last M s"). Counting starts afresh with each log the process opens.

#include <string_view>

namespace kx::diag {

// What becomes of a report after the first of its text: counted, with a count line now and then, or passed over in
// silence (a warning said once however often its cause is met again: an attribute no reader knows, a handler table
// that does not exist, each time their window is read; the text is then a key, never written here).
enum class Repeats { Counted, Silent };

// Admits a report to the log or counts it. True for the first report of the text on the channel: the caller writes
// it. False after it: the report is counted (the count line, when one is due, is written here on that channel) or,
// when Silent, passed over. Distinct texts are remembered up to a bound; past it every new text is a first report. A
// new text past the log's share for new texts is false too, and counted as left out (not remembered: when it comes
// again it may still be written in full).
bool AdmitReport(const char* channel, std::string_view text, Repeats repeats = Repeats::Counted);
// The same, saying what became of the report: the first of its text, one after it, or a new text left out for want of
// room in the log, which is not remembered (a caller that keeps what it asked must ask again later, or the report is
// never made).
enum class Admission { First, Again, LeftOut };
Admission AdmitReportAs(const char* channel, std::string_view text, Repeats repeats = Repeats::Counted);

// True when a report that is new by its nature (a slip of a file, named at its line) still fits the log's share for
// new texts, which the caller then writes; false past it, counted as left out as above. Nothing is remembered.
bool HasRoomForNewReport(std::string_view text);

// Writes the counts that no line has told yet (the game is ending).
void FlushRepeatedReports();

} // namespace kx::diag
