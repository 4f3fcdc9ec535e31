#include "QueueSummary.h"

#include <algorithm>
#include <cstdio>
#include <span>

#include "StateColours.h"

namespace {

// "1 click", "2 clicks", or, ahead of the quit request among other input, "2 messages".
std::string ahead(std::span<const QueueItem* const> input)
{
    const bool clicks = std::all_of(input.begin(), input.end(), [](const QueueItem* item) {
        return item->name.ends_with(" click");
    });
    const std::string count = std::to_string(input.size());
    if (clicks)
        return count + (input.size() == 1 ? " click" : " clicks");
    return count + (input.size() == 1 ? " message" : " messages");
}

} // namespace

std::string describeQueue(const std::vector<const QueueItem*>& waiting, SteadyTime now)
{
    if (waiting.empty())
        return {};
    const std::span<const QueueItem* const> items(waiting);
    std::string text = "In the queue: ";
    std::size_t input = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const QueueItem& item = *items[i];
        if (i > 0)
            text += "; ";
        text += item.name;
        switch (item.kind) {
        case QueueItem::Kind::Input:
            ++input;
            break;
        case QueueItem::Kind::Quit:
            if (input > 0)
                text += " waiting behind " + ahead(items.first(input));
            break;
        case QueueItem::Kind::Tick:
            if (shadeOf(item, now) == QueueShade::Held)
                text += " held: the stack is low";
            break;
        }
    }
    return text + ".";
}

std::string laneName(const QueueItem& item, bool stillWaiting, SteadyTime now)
{
    if (!stillWaiting || item.kind != QueueItem::Kind::Tick)
        return item.name;
    if (shadeOf(item, now) == QueueShade::Held)
        return item.name + ", held";
    char ago[32];
    std::snprintf(ago, sizeof ago, "%.1f s",
                  std::chrono::duration<double>(now - item.since).count());
    return item.name + ", due " + ago + " ago";
}
