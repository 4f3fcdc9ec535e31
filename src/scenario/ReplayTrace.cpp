#include "ReplayTrace.h"

#include "watch/TraceWriter.h"

void writeTrace(std::ostream& out, const Replay& replay)
{
    TraceWriter trace(out);
    trace.bars(replay.bars);
    for (const Replay::Line& line : replay.lines)
        trace.line(line);
    for (const Replay::ErrorBox& box : replay.errorBoxes)
        trace.errorBox(box);
    for (const QueueItem& item : replay.queueItems)
        trace.queueItem(item);
    for (const QueueLength& length : replay.queueLengths)
        trace.queueLength(length);
    trace.close();
}
