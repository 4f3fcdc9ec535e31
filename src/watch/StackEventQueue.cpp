#include "StackEventQueue.h"

#include <type_traits>

void StackEventQueue::drainInto(StackSink& sink)
{
    for (const auto& event : events_) {
        std::visit(
            [&](const auto& item) {
                using Item = std::decay_t<decltype(item)>;
                if constexpr (std::is_same_v<Item, StackBar>)
                    sink.barEnded(item);
                else if constexpr (std::is_same_v<Item, LogLine>)
                    sink.lineAdded(item);
                else if constexpr (std::is_same_v<Item, ErrorBoxShown>)
                    sink.errorBoxShown(item);
                else if constexpr (std::is_same_v<Item, QueueItem>)
                    sink.queueItemEnded(item);
                else
                    sink.queueLengthChanged(item);
            },
            event);
    }
    events_.clear(); // keeps its room: a steady run allocates nothing more here
}
